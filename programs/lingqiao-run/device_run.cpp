#include "device_run.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/console_command.h"
#include "platform/console_text.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/recording_console.h"
#include "text/text_helpers.h"
#include "line_checks.h"
#include "program_host.h"
#include "script_file.h"

namespace lingqiao {

void MakeClient(DeviceRun& run) {
  auto console = std::make_unique<ConsoleTracker>(std::make_unique<ConsoleCommand>(MakeRealClock()));
  run.console = console.get();
  run.adb = std::make_unique<AdbClient>(std::move(console), MakeRealClock());
}

void MakeDryRunClient(DeviceRun& run, const std::string& adbPath, RunDisplay& display, int device) {
  auto recording = std::make_unique<RecordingConsole>();
  RecordingConsole* lines = recording.get();
  auto console = std::make_unique<ConsoleTracker>(std::move(recording));
  run.console = console.get();
  run.adb = std::make_unique<AdbClient>(std::move(console), std::make_shared<CountingClock>(false));
  run.adb->StartServer(adbPath);
  run.adb->SetDeviceAddress(run.address);
  lines->ClearLines();
  lines->SetObserver([&display, device](const std::string& line) { display.ConsoleLine(device, line); });
}

namespace {

// Ends the line as failed for a reason of the runner's own, told at once on standard error.
bool FailLine(DeviceRun& s, const RunContext& ctx, int number, std::string reason, LineFailure& failure) {
  ctx.display.Warning("错误：" + s.address + "：第" + std::to_string(number) + "行：" + QuotedReason(reason));
  failure.kind = LineFailure::Kind::kOther;
  failure.text = reason;
  s.reason = std::move(reason);
  return false;
}

// A time as the user gave it: whole seconds as such, anything else in milliseconds.
std::string DurationText(long long ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " 秒" : std::to_string(ms) + " 毫秒";
}

// Waits until the device's console has carried out every line the run wrote: a slow device
// may still hold most of the script when the last line has been written. False after a stop.
bool WaitForConsole(DeviceRun& s, const RunContext& ctx) {
  const ConsoleTracker::Drained drained =
      s.console->Drain(std::chrono::milliseconds(ctx.options.commandTimeoutMs), ctx.stop);
  switch (drained.end) {
    case ConsoleTracker::Drained::End::kStopped:
      return false;
    case ConsoleTracker::Drained::End::kDone:
    case ConsoleTracker::Drained::End::kConsoleEnded:  // nothing more will run there
      return true;
    case ConsoleTracker::Drained::End::kTimedOut:
      break;
  }
  const int number = drained.scriptLine;
  const std::string line = "第" + std::to_string(number) + "行代码";
  const std::string where = number == 0        ? "仍在执行连接的命令"
                            : drained.lineStarted ? "仍在执行" + line + "的命令"
                                                  : "仍在执行连接的命令，" + line + "的命令尚未开始";
  const long long perLine = std::max<long long>(ctx.options.commandTimeoutMs, 1);
  s.consoleUnfinished = true;
  std::string reason = "控制台在 " + DurationText(drained.allowed.count()) + "内（--command-timeout " +
                       DurationText(perLine) + " × " + std::to_string(drained.allowed.count() / perLine) +
                       " 条命令）未执行完写入的命令：" + where + "，共有 " + std::to_string(drained.notStarted) +
                       " 条命令未开始";
  if (s.outcome.end == RunOutcome::End::kCompleted) {
    s.outcome.end = RunOutcome::End::kFailed;
    s.outcome.lineNumber = number;
    s.outcome.lineText = number > 0 && static_cast<size_t>(number) <= ctx.lines.size()
                             ? ctx.lines[static_cast<size_t>(number) - 1]
                             : std::string();
    if (number > 0) s.reporter.AppendOutput("**错误：" + std::to_string(number) + "行代码运行出错");
    s.reporter.AppendOutput("原因：" + reason);
  }
  ctx.display.Warning("错误：" + s.address + "：" + reason);
  s.reason += (s.reason.empty() ? "" : "；") + reason;
  return true;
}

// Pulled screenshots and dumps land in the temporary folder; where nothing can be written
// there (a full disk), every capture and dump comes back empty, and the user must make room.
std::string TempFolderTrouble() {
  const std::string folder = TempFolder();
  const std::string probe = MakeUniqueFolder(folder, "lingqiao-probe-");
  const bool writable = !probe.empty() && WriteWholeFile(probe + "probe", std::string(16384, '\0'));
  if (!probe.empty()) RemoveFolder(probe);
  return writable ? std::string() : "（临时文件夹 " + folder + " 无法写入，磁盘可能已满）";
}

// How long the screenshot asked for may take. The client waits 3 s for a capture, which a slow
// device needs several times over (the copy alone is a handful of exchanges with the device,
// each as slow as a tap): the wait grows with the slowest console line seen, up to what two
// lines (the capture and the copy) may take at most. A device that is quick but whose copy
// never comes (a full disk) still costs only the client's 3 s.
int ScreenshotTimeoutMs(DeviceRun& s, const RunOptions& options) {
  constexpr long long kClientCaptureMs = 3000;
  constexpr long long kLinesPerCapture = 10;
  const long long slowest = s.console->LongestLine().count();
  return static_cast<int>(std::clamp(kLinesPerCapture * slowest, kClientCaptureMs,
                                     std::max(kClientCaptureMs, 2LL * options.commandTimeoutMs)));
}

// The runner's checks before a line: a line that holds a NUL byte, or (with --strict) names
// no command, fails before anything is sent. What the line writes into the console from here
// on belongs to it.
bool CheckLine(DeviceRun& s, const RunContext& ctx, std::string_view line, int number, LineFailure& failure) {
  if (line.find('\0') != std::string_view::npos) {
    return FailLine(s, ctx, number, "该行含有 NUL 字节（写作 \\0），它会在半途截断控制台命令，未执行", failure);
  }
  if (ctx.options.strict) {
    const std::string problem = UnknownCommandProblem(line);
    if (!problem.empty()) return FailLine(s, ctx, number, problem + "（--strict）", failure);
  }
  s.console->SetScriptLine(number);
  return true;
}

// After a line: a line whose console command the interpreter could not take fails when that
// command is refused; the summary and the report say why an emulator went away.
bool CheckSent(DeviceRun& s, const RunContext& ctx, bool ok, int number, LineFailure& failure) {
  if (!ok && failure.kind == LineFailure::Kind::kDeviceGone) s.reason = failure.text;
  const ConsoleTracker::Refused refused = s.console->TakeRefused();
  if (refused.refused && !ctx.stop.load()) {
    return FailLine(s, ctx, number,
                    "写给控制台的命令有 " + std::to_string(refused.characters) + " 个字符，超过控制台每行最多 " +
                        std::to_string(kConsoleLineLimit) + " 个字符的限制（Windows 的 cmd 读不下更长的行），未发送",
                    failure);
  }
  return ok;
}

// What a device's run adds to the session's steps: the checks around each line, and the wait
// for the console before the END line.
RunSteps StepsOf(DeviceRun& s, const RunContext& ctx) {
  RunSteps steps;
  // A dry run waits for nothing.
  if (!ctx.options.dryRun) steps.pacing = ctx.options.pace;
  steps.context.stop = &ctx.stop;
  // Picture files are looked for beside the script, then in the program's Wexil folder. The
  // folder is made whole: an APK found there goes to adb, which the console runs in adb's own
  // folder.
  steps.context.scriptFolder = FolderOf(AbsolutePath(ctx.options.script));
  if (steps.context.scriptFolder.empty()) steps.context.scriptFolder = ".";
  // A dry run has no screen: the lines that would read it say what they would look for.
  // What it says quotes the line, cut as a reason is.
  if (ctx.options.dryRun) {
    steps.context.describeOnly = [&s](const std::string& what) { s.reporter.AppendOutput(QuotedReason(what)); };
  }
  steps.beforeLine = [&s, &ctx](std::string_view line, int number, LineFailure& failure) {
    return CheckLine(s, ctx, line, number, failure);
  };
  steps.afterLine = [&s, &ctx](bool ok, int number, LineFailure& failure) {
    return CheckSent(s, ctx, ok, number, failure);
  };
  steps.afterLines = [&s, &ctx](RunOutcome& outcome) {
    s.console->SetScriptLine(0);  // what is written from here on belongs to no script line
    RunSteps::AfterLines after;
    if (ctx.options.dryRun) return after;
    s.outcome = outcome;
    after.stopped = !WaitForConsole(s, ctx);
    outcome = s.outcome;
    // A capture now would only queue behind the lines still waiting.
    after.capture = !s.consoleUnfinished;
    if (!after.stopped && after.capture && !ctx.options.screenshot.empty()) {
      s.reporter.SetCaptureTimeout(ScreenshotTimeoutMs(s, ctx.options));
    }
    return after;
  };
  // An interrupted run ends where it stood, without the END line of a finished one.
  steps.endLineAfterStop = false;
  return steps;
}

}  // namespace

void RunDevice(DeviceRun& run, const std::string& script, const RunContext& ctx) {
  const RunOptions& options = ctx.options;
  StopFlag& stop = ctx.stop;
  if (!options.dryRun) {
    if (!ctx.serverStart.Start(*run.adb, run.reporter)) {
      run.state = DeviceRun::State::kAdbFailed;
      return;
    }
    if (stop.load()) {
      run.state = DeviceRun::State::kStopped;
      return;
    }
    ReadyWait wait = DefaultReadyWait([&stop] { return stop.load(); });
    wait.limitMs = ctx.readyWaitMs;
    if (!ConnectToEmulator(*run.adb, run.reporter, run.address, wait)) {
      run.state = DeviceRun::State::kNotConnected;
      return;
    }
  }
  if (stop.load()) {
    run.state = DeviceRun::State::kStopped;
    return;
  }
  run.outcome = RunSession(*run.adb, run.reporter, StepsOf(run, ctx)).Run(script);
  if (run.outcome.end == RunOutcome::End::kStopped) {
    run.state = DeviceRun::State::kStopped;
    return;
  }
  run.state = DeviceRun::State::kRan;
  const std::string path =
      options.screenshot.empty() ? std::string() : ScreenshotPathFor(options.screenshot, run.address, ctx.several);
  if (run.consoleUnfinished) {
    if (!path.empty()) ctx.display.Warning("警告：" + run.address + " 的控制台未执行完，未截图，未写入 " + path);
    return;
  }
  if (path.empty()) return;
  const std::string picture = run.reporter.Picture();
  if (picture.empty()) {
    ctx.display.Warning("警告：" + run.address + " 的截图为空，未写入 " + path + TempFolderTrouble());
  } else if (!WriteWholeFile(path, picture)) {
    ctx.display.Warning("警告：无法写入截图文件 " + path);
  }
}

}  // namespace lingqiao
