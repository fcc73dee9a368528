// A device's console as lingqiao-run watches it. The client writes a line and goes on after a
// short pause, long before a slow device has carried the line out, so at the end of a run the
// console may still hold much of the script. The tracker knows which script line wrote each
// console line, follows the interpreter's echo of each line as it starts, refuses the lines
// the interpreter cannot take, and can wait until everything written has been carried out.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "engine/script_line.h"

namespace lingqiao {

class ConsoleTracker : public Console {
 public:
  explicit ConsoleTracker(std::unique_ptr<Console> inner);

  // A line the interpreter cannot take (FitsConsoleLine) is not passed on: false, and it is
  // kept as the refused line until TakeRefused.
  bool Write(std::string_view line) override;
  std::string Read(int pauseMs = 0) override;
  bool IsRunning() override;
  bool Restart() override;
  void EndForGood() override;

  // The script line (1-based; 0 before the script) whose console lines are written from now on.
  void SetScriptLine(int number);

  struct Refused {
    bool refused = false;
    size_t characters = 0;  // as the interpreter counts them
    bool holdsNul = false;
  };
  // The first line refused since the last call, if any; forgets it.
  Refused TakeRefused();

  struct Drained {
    enum class End { kDone, kTimedOut, kStopped, kConsoleEnded };
    End end = End::kDone;
    // kTimedOut: the script line whose console line was being carried out; when that was a
    // line of the connection (0), the first script line with console lines still to start.
    int scriptLine = 0;
    bool lineStarted = false;  // some console line of scriptLine had started
    size_t notStarted = 0;     // console lines written that had not started yet
    std::chrono::milliseconds allowed{0};
  };
  // Writes a marker line and waits until the interpreter has echoed it back, which it does only
  // once every line before it has been carried out. Each console line still queued (written,
  // its echo not seen yet, and the one under way) is allowed `perLine`. An interpreter that
  // echoes no line (Wine's cmd) is taken to hold one line at most, and the marker is written
  // again while it sits quiet at its prompt (Wine's cmd drops a line written while it runs a
  // program and another line waits).
  Drained Drain(std::chrono::milliseconds perLine, const StopFlag& stop);

  // The longest a console line has taken so far, from its echo to the next prompt, as far as
  // the reads saw it: how slow the device is.
  std::chrono::milliseconds LongestLine();

 private:
  struct Written {
    std::string echo;  // the line as the interpreter echoes it (its own encoding)
    int scriptLine;
  };
  // Takes new output into account: every queued line whose echo it holds has started.
  void Follow(std::string_view output);  // with mutex_ held

  std::unique_ptr<Console> inner_;
  std::mutex mutex_;
  int scriptLine_ = 0;
  std::deque<Written> queued_;  // written, not started as far as the echoes show
  int runningLine_ = -1;        // script line of the console line that started last
  bool lineUnderWay_ = false;   // that line has not ended yet, as far as the output shows
  std::chrono::steady_clock::time_point lineStarted_;
  std::chrono::steady_clock::duration longestLine_{};
  std::string seen_;            // output not yet matched against the queue
  bool echoSeen_ = false;       // the interpreter has echoed a line
  bool atPrompt_ = false;       // the last output ended in the prompt
  std::chrono::steady_clock::time_point lastOutput_ = std::chrono::steady_clock::now();
  Refused refused_{};
  unsigned drains_ = 0;
};

}  // namespace lingqiao
