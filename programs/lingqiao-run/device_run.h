// One device's run in lingqiao-run: its client over a watched console, its reporter, and the
// steps around the engine's run session (adb's start, the connection, the checks around each
// line, the wait for the console before the END line, the screenshot).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/adb_client.h"
#include "device/emulator_discovery.h"
#include "engine/reporter.h"
#include "engine/run_session.h"
#include "engine/startup.h"
#include "console_tracker.h"
#include "run_display.h"
#include "run_options.h"

namespace lingqiao {

// A device's reports go to the display, with its address where there are several; the
// closing capture is kept for --screenshot.
class DeviceReporter : public Reporter {
 public:
  DeviceReporter(RunDisplay& display, int device) : display_(display), device_(device) {}

  void AppendOutput(const std::string& line) override { display_.OutputLine(device_, line); }
  void ShowStatus(const std::string& text) override { display_.Status(device_, text); }
  void ShowRunState(const std::string& text) override { display_.RunState(device_, text); }
  void RefreshThumbnail(AdbClient& adb) override {
    std::string picture = adb.CaptureScreen(captureTimeoutMs_);
    std::lock_guard<std::mutex> lock(mutex_);
    picture_ = std::move(picture);
  }
  std::string Picture() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return picture_;
  }
  // How long a capture may take; the client's own time-out when not set.
  void SetCaptureTimeout(int ms) { captureTimeoutMs_ = ms; }

 private:
  std::optional<int> captureTimeoutMs_;
  RunDisplay& display_;
  const int device_;
  mutable std::mutex mutex_;
  std::string picture_;
};

// One device's part of the run: its client, how far it got, and how its run ended.
struct DeviceRun {
  enum class State { kPending, kAdbFailed, kNotConnected, kRan, kStopped };

  DeviceRun(RunDisplay& display, int index, std::string addr)
      : address(std::move(addr)), reporter(display, index) {}

  std::string address;
  std::optional<FoundEmulator> found;  // how --device auto found it; none for a given address
  DeviceReporter reporter;
  std::unique_ptr<AdbClient> adb;
  ConsoleTracker* console = nullptr;  // adb's console, owned by adb
  State state = State::kPending;
  RunOutcome outcome;
  // Why the failing line failed, where the runner's own checks failed it (GBK); else empty.
  std::string reason;
  // The console had not carried out everything the run wrote when its time ran out.
  bool consoleUnfinished = false;
  // Set before the device's thread starts.
  std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
  std::chrono::system_clock::time_point beganAt = std::chrono::system_clock::now();
  // Set by the thread before it marks itself done (under Progress::mutex).
  std::chrono::steady_clock::time_point ended;
  bool done = false;
};

// The real interpreter, watched.
void MakeClient(DeviceRun& run);
// A client over the recording console and the clock that does not wait. The server start
// only sets adb's names here: the console runs nothing, and its lines are not shown, since a
// dry run starts no server. The tracker refuses the same lines as in a real run, so that the
// dry run shows what would be sent.
void MakeDryRunClient(DeviceRun& run, const std::string& adbPath, RunDisplay& display, int device);

// What every device's run shares.
struct RunContext {
  const RunOptions& options;
  const std::vector<std::string>& lines;  // the script's lines, as the runner splits them
  bool several;
  SharedAdbStart& serverStart;
  StopFlag& stop;
  RunDisplay& display;
  int readyWaitMs;
};

// adb's start (unless a dry run), the connection, and the script through a run session; the
// screenshot when one was asked for.
void RunDevice(DeviceRun& run, const std::string& script, const RunContext& ctx);

}  // namespace lingqiao
