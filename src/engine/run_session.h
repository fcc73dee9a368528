// One run of a script on one device, from the START line to the closing capture: every line
// in turn (the stop, the program's checks, the line itself, whether its console commands were
// sent), the END line, the screen at the end, and how the run ended as data. The main window
// and lingqiao-run both run their scripts through it and add only what is theirs: the window
// its worker thread and panels, lingqiao-run its devices, threads, reports and terminal.
// Sessions on different clients run side by side, one thread each.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/adb_client.h"
#include "engine/script_line.h"

namespace lingqiao {

class Reporter;

struct RunOutcome {
  enum class End { kCompleted, kFailed, kStopped };
  End end = End::kCompleted;
  // The failing line, or the first line not run after a stop (1-based); 0 when completed, and
  // when a stop came after the last line.
  int lineNumber = 0;
  std::string lineText;  // that line, GBK
  LineFailure failure;   // kFailed: why the line failed
};

// What a program adds to the steps of a run. Everything is optional.
struct RunSteps {
  // The stop flag, the folders picture files are looked for in, the dry run's description.
  ScriptContext context;
  // How each adb line of the run is waited for: the fixed pauses scripts have always had, or
  // (opt-in: lingqiao-run --pace done) until the console shows the command has ended. The
  // client's own pacing comes back after the run.
  Pacing pacing = Pacing::kPauses;
  // Before a line is carried out: false fails it without sending anything (`failure` says
  // why). lingqiao-run's own checks of a line go here.
  std::function<bool(std::string_view line, int number, LineFailure& failure)> beforeLine;
  // After a line was carried out, with whether it succeeded: gives whether it counts as
  // succeeded (`failure` says why not). lingqiao-run's watch of its console goes here.
  std::function<bool(bool succeeded, int number, LineFailure& failure)> afterLine;

  // What follows the last line, before the END line.
  struct AfterLines {
    bool stopped = false;  // a stop came meanwhile: the run ends as stopped, where it stood
    bool capture = true;   // the closing capture is made
  };
  // Called after the lines unless they were stopped; may turn the outcome into a failure (a
  // console that did not finish what was written). lingqiao-run waits for its console here.
  std::function<AfterLines(RunOutcome& outcome)> afterLines;
  // A run the user stopped still says "END：代码执行完毕" (the window); lingqiao-run, whose
  // process ends with a stop, ends where it stood.
  bool endLineAfterStop = true;
};

class RunSession {
 public:
  RunSession(AdbClient& adb, Reporter& reporter, RunSteps steps = {});

  // "START：开始执行代码": the run has been asked for. The window says it as the run button is
  // pressed, before it waits for a connection under way; Run does not say it again.
  void Begin();
  // The lines, each in turn until one fails or a stop comes, then the end: the reporter learns
  // how the run ended (ShowRunEnd), the END line, and the screen as it is now (not after a
  // stop, which should end the run at once). Without `deviceConnected` the first line fails
  // for want of a device and nothing is sent. Begins first when Begin was not called.
  RunOutcome Run(std::string_view scriptText, bool deviceConnected = true);

  const ScriptContext& Context() const { return steps_.context; }

 private:
  bool Stopped() const;
  RunOutcome RunLines(std::string_view scriptText, bool deviceConnected);
  bool RunLine(std::string_view line, int number, LineFailure& failure);

  AdbClient& adb_;
  Reporter& reporter_;
  RunSteps steps_;
  bool begun_ = false;
};

}  // namespace lingqiao
