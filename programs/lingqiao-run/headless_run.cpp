#include "headless_run.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/startup.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "device_run.h"
#include "line_checks.h"
#include "program_host.h"
#include "run_devices.h"
#include "run_display.h"
#include "run_summary.h"
#include "script_file.h"

namespace lingqiao {
namespace {

// How long a stop waits for the device threads to come out of the adb operation they are in
// (a capture or a connection can take seconds) before the process ends without them.
constexpr auto kStopGrace = std::chrono::milliseconds(300);

// What the device threads share with the main thread; kept alive by every thread, so a
// thread let go after a stop never touches freed memory.
struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
};

// A name that is no command passes in silence, as the interpreter has it; said once, before
// the run, with the line's number.
void TellAboutUnknownCommands(const std::string& script, bool strict, RunDisplay& display) {
  for (const UnknownCommand& unknown : FindUnknownCommands(script)) {
    // "第1行在“(”前没有命令名", "第1行的“X”不是已知的命令".
    const bool nothingWritten = unknown.name.empty() && unknown.written.empty();
    display.Warning("警告：第" + std::to_string(unknown.lineNumber) + "行" + (nothingWritten ? "在" : "的") +
                    UnknownCommandProblem(unknown) +
                    (strict ? "：运行到该行时出错（--strict）"
                            : "：该行什么也不做就通过（加 --strict 使这样的行出错）"));
  }
}

void TellAboutScript(const PreparedScript& script, RunDisplay& display) {
  if (script.convertedFromUtf8) {
    display.Warning(
        "注意：脚本文件是 UTF-8 编码，已先转换为 GBK 再执行（脚本文件本应是 GBK；按 GBK "
        "读取时命令名都对不上，每一行都会无声通过）。");
  } else if (script.hadByteOrderMark) {
    display.Warning("注意：已去掉脚本文件开头的 UTF-8 字节顺序标记。");
  }
  if (script.lineEndsConverted) {
    display.Warning("注意：脚本文件有不是 CR LF 的行尾（只用 LF 或 CR 换行），已按 CR LF 处理，"
                    "与主窗口打开该文件时一样：每一行都单独执行。");
  }
}

// The adb program to run: --adb's, else the one beside the program, else one on PATH or in
// the Android SDK. Where none is found, `missingLine` says so for the summary.
struct AdbProgram {
  std::string path;
  std::string missingLine;
};

AdbProgram ChooseAdbProgram(const RunOptions& options, RunDisplay& display) {
  AdbProgram adb;
  if (!options.adbPath.empty()) {
    adb.path = AbsolutePath(options.adbPath);
    return adb;
  }
  const AdbChoice choice = ChooseAdb(DefaultAdbPath(), SystemAdbLookup());
  const std::string line = AdbChoiceLine(choice, DefaultAdbPath());
  if (choice.where == AdbChoice::Where::kNowhere) {
    adb.missingLine = line;
  } else if (!line.empty()) {
    display.Warning(line);
  }
  adb.path = choice.path;
  return adb;
}

std::vector<std::shared_ptr<DeviceRun>> MakeSessions(const Devices& devices, const RunOptions& options,
                                                   const std::string& adbPath, RunDisplay& display) {
  std::vector<std::shared_ptr<DeviceRun>> runs;
  for (size_t i = 0; i < devices.addresses.size(); ++i) {
    auto run = std::make_shared<DeviceRun>(display, static_cast<int>(i), devices.addresses[i]);
    run->found = devices.FoundAt(devices.addresses[i]);
    if (options.dryRun) {
      MakeDryRunClient(*run, adbPath, display, static_cast<int>(i));
    } else {
      MakeClient(*run);
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

// One thread per device that is still to run. The server is started once, by whichever
// device comes first; the rest wait for it and then connect and run side by side. What the
// threads use is kept alive by them: a thread let go after a stop may still be inside an
// operation when the run returns.
struct DeviceThreads {
  std::shared_ptr<Progress> progress = std::make_shared<Progress>();
  std::vector<std::thread> threads;
};

DeviceThreads StartDeviceThreads(const std::vector<std::shared_ptr<DeviceRun>>& runs, const std::string& scriptText,
                                 const RunOptions& options, const std::string& adbPath,
                                 const std::shared_ptr<RunDisplay>& display, StopFlag& stop, int readyWaitMs) {
  DeviceThreads started;
  auto serverStart = std::make_shared<SharedAdbStart>(adbPath);
  auto text = std::make_shared<const std::string>(scriptText);
  auto lines = std::make_shared<const std::vector<std::string>>(SplitText(scriptText, "\r\n"));
  auto options_ = std::make_shared<const RunOptions>(options);
  const bool several = runs.size() > 1;
  const std::shared_ptr<Progress>& progress = started.progress;
  for (const auto& s : runs) {
    if (s->state != DeviceRun::State::kPending) continue;
    {
      std::lock_guard<std::mutex> lock(progress->mutex);
      ++progress->running;
    }
    s->began = std::chrono::steady_clock::now();
    s->beganAt = std::chrono::system_clock::now();
    started.threads.emplace_back([s, text, lines, progress, display, serverStart, options_, several, readyWaitMs,
                                  &stop] {
      try {
        const RunContext context{*options_, *lines, several, *serverStart, stop, *display, readyWaitMs};
        RunDevice(*s, *text, context);
      } catch (...) {
        s->state = DeviceRun::State::kRan;
        s->outcome.end = RunOutcome::End::kFailed;
      }
      s->ended = std::chrono::steady_clock::now();
      std::lock_guard<std::mutex> lock(progress->mutex);
      s->done = true;
      --progress->running;
      progress->changed.notify_all();
    });
  }
  return started;
}

// Until every device thread has ended or the stop flag is up. True when stopped.
bool WaitForDevices(Progress& progress, const StopFlag& stop) {
  std::unique_lock<std::mutex> lock(progress.mutex);
  while (progress.running > 0 && !stop.load()) {
    progress.changed.wait_for(lock, std::chrono::milliseconds(50));
  }
  return stop.load();
}

// After a stop: the threads get a moment to come out of their adb operations; those that do
// not are let go, and the process must end under them.
HeadlessResult EndAfterStop(DeviceThreads& started, const std::vector<std::shared_ptr<DeviceRun>>& runs,
                            const RunOptions& options, std::chrono::steady_clock::time_point began,
                            RunDisplay& display) {
  // Every console ends now, with the adb commands it runs: none of the lines queued there may
  // run after the program (starting a server again, say), and the threads waiting on them come
  // out. The adb server is not the consoles' and runs on.
  for (const auto& s : runs) s->adb->EndConsole();
  Progress& progress = *started.progress;
  std::unique_lock<std::mutex> lock(progress.mutex);
  const bool ended = progress.changed.wait_for(lock, kStopGrace, [&] { return progress.running == 0; });
  std::vector<bool> finished;
  for (const auto& s : runs) finished.push_back(s->done);
  lock.unlock();
  if (!ended) {
    for (std::thread& t : started.threads) t.detach();
    // The clients are never destroyed now (the process ends under the threads' feet), so
    // their folders of pulled files go here, as they would with the clients.
    for (const auto& s : runs) {
      const std::string folder = s->adb->PullFolder();
      if (!folder.empty()) RemoveFolder(folder);
    }
    display.Warning(StoppedText() + "：所有运行已结束，ADB服务仍在运行。");
    WriteReport(runs, finished, options, SecondsSince(began), display);
    return {StopExitCode(), true};
  }
  for (std::thread& t : started.threads) t.join();
  SummarizeStop(runs, display);
  WriteReport(runs, finished, options, SecondsSince(began), display);
  return {StopExitCode(), false};
}

}  // namespace

HeadlessResult RunHeadless(const RunOptions& options, TextSink& sink, StopFlag& stop, const EmulatorSearch& search,
                           int readyWaitMs) {
  const auto began = std::chrono::steady_clock::now();
  const Devices devices = ChooseDevices(options, search);
  if (devices.addresses.empty()) return NothingFound(options, sink, began);  // --device auto only
  auto display = std::make_shared<RunDisplay>(sink, devices.addresses);
  TellAboutFound(devices, *display);
  if (!IsReadableFile(options.script)) return UnreadableScript(options, devices.addresses, began, *display);

  const PreparedScript script = PrepareScript(ReadWholeFile(options.script));
  TellAboutScript(script, *display);
  TellAboutUnknownCommands(script.text, options.strict, *display);
  const AdbProgram adb = ChooseAdbProgram(options, *display);
  const std::vector<std::shared_ptr<DeviceRun>> runs = MakeSessions(devices, options, adb.path, *display);

  DeviceThreads started = StartDeviceThreads(runs, script.text, options, adb.path, display, stop, readyWaitMs);
  if (WaitForDevices(*started.progress, stop)) return EndAfterStop(started, runs, options, began, *display);
  for (std::thread& t : started.threads) t.join();
  const int exitCode = Summarize(runs, adb.path, adb.missingLine, *display);
  WriteReport(runs, std::vector<bool>(runs.size(), true), options, SecondsSince(began), *display);
  return {exitCode, false};
}

}  // namespace lingqiao
