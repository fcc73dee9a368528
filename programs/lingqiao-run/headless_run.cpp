#include "headless_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/adb_client.h"
#include "platform/clock.h"
#include "platform/console_command.h"
#include "platform/console_text.h"
#include "platform/path.h"
#include "platform/file_system.h"
#include "platform/recording_console.h"
#include "engine/reporter.h"
#include "engine/script_runner.h"
#include "engine/startup.h"
#include "text/text_helpers.h"
#include "console_tracker.h"
#include "exit_codes.h"
#include "junit_report.h"
#include "line_checks.h"
#include "program_host.h"
#include "run_display.h"
#include "script_file.h"

namespace lingqiao {
namespace {

// How long a stop waits for the device threads to come out of the adb operation they are in
// (a capture or a connection can take seconds) before the process ends without them.
constexpr auto kStopGrace = std::chrono::milliseconds(300);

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

struct Session {
  enum class State { kPending, kAdbFailed, kNotConnected, kRan, kStopped };

  Session(RunDisplay& display, int index, std::string addr)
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

// What the device threads share with the main thread; kept alive by every thread, so a
// thread let go after a stop never touches freed memory.
struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
};

// The real interpreter, watched.
void MakeClient(Session& session) {
  auto console = std::make_unique<ConsoleTracker>(std::make_unique<ConsoleCommand>(MakeRealClock()));
  session.console = console.get();
  session.adb = std::make_unique<AdbClient>(std::move(console), MakeRealClock());
}

// A client over the recording console and the clock that does not wait. The server start
// only sets adb's names here: the console runs nothing, and its lines are not shown, since a
// dry run starts no server. The tracker refuses the same lines as in a real run, so that the
// dry run shows what would be sent.
void MakeDryRunClient(Session& session, const std::string& adbPath, RunDisplay& display, int device) {
  auto recording = std::make_unique<RecordingConsole>();
  RecordingConsole* lines = recording.get();
  auto console = std::make_unique<ConsoleTracker>(std::move(recording));
  session.console = console.get();
  session.adb = std::make_unique<AdbClient>(std::move(console), std::make_shared<CountingClock>(false));
  session.adb->StartServer(adbPath);
  session.adb->SetDeviceAddress(session.address);
  lines->ClearLines();
  lines->SetObserver([&display, device](const std::string& line) { display.ConsoleLine(device, line); });
}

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

// Ends the line as failed for a reason of the runner's own, told at once on standard error.
bool FailLine(Session& s, const RunContext& ctx, int number, std::string reason, LineFailure& failure) {
  ctx.display.Warning("错误：" + s.address + "：第" + std::to_string(number) + "行：" + QuotedReason(reason));
  failure.kind = LineFailure::Kind::kOther;
  failure.text = reason;
  s.reason = std::move(reason);
  return false;
}

// One line with the runner's checks around the interpreter: a line that holds a NUL byte, or
// (with --strict) names no command, fails before anything is sent; a line whose console
// command the interpreter could not take fails when that command is refused.
bool RunCheckedLine(Session& s, const RunContext& ctx, std::string_view line, int number,
                    LineFailure& failure) {
  if (line.find('\0') != std::string_view::npos) {
    return FailLine(s, ctx, number, "该行含有 NUL 字节（写作 \\0），它会在半途截断控制台命令，未执行", failure);
  }
  if (ctx.options.strict) {
    const std::string problem = UnknownCommandProblem(line);
    if (!problem.empty()) return FailLine(s, ctx, number, problem + "（--strict）", failure);
  }
  s.console->SetScriptLine(number);
  std::string callFormat;
  ScriptContext script;
  script.stop = &ctx.stop;
  // Picture files are looked for beside the script, then in the program's Wexil folder. The
  // folder is made whole: an APK found there goes to adb, which the console runs in adb's own
  // folder.
  script.scriptFolder = FolderOf(AbsolutePath(ctx.options.script));
  if (script.scriptFolder.empty()) script.scriptFolder = ".";
  // A dry run has no screen: the lines that would read it say what they would look for.
  // What it says quotes the line, cut as a reason is.
  if (ctx.options.dryRun) {
    script.describeOnly = [&s](const std::string& what) { s.reporter.AppendOutput(QuotedReason(what)); };
  }
  const bool ok = ExecuteScriptLine(*s.adb, line, callFormat, false, script, &failure);
  // The summary and the report say why, as for the runner's own reasons.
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

// A time as the user gave it: whole seconds as such, anything else in milliseconds.
std::string DurationText(long long ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " 秒" : std::to_string(ms) + " 毫秒";
}

// Waits until the device's console has carried out every line the run wrote: a slow device
// may still hold most of the script when the last line has been written. False after a stop.
bool WaitForConsole(Session& s, const RunContext& ctx) {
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
int ScreenshotTimeoutMs(Session& s, const RunOptions& options) {
  constexpr long long kClientCaptureMs = 3000;
  constexpr long long kLinesPerCapture = 10;
  const long long slowest = s.console->LongestLine().count();
  return static_cast<int>(std::clamp(kLinesPerCapture * slowest, kClientCaptureMs,
                                     std::max(kClientCaptureMs, 2LL * options.commandTimeoutMs)));
}

void RunDevice(Session& session, const std::string& script, const RunContext& ctx) {
  const RunOptions& options = ctx.options;
  StopFlag& stop = ctx.stop;
  if (!options.dryRun) {
    if (!ctx.serverStart.Start(*session.adb, session.reporter)) {
      session.state = Session::State::kAdbFailed;
      return;
    }
    if (stop.load()) {
      session.state = Session::State::kStopped;
      return;
    }
    ReadyWait wait = DefaultReadyWait([&stop] { return stop.load(); });
    wait.limitMs = ctx.readyWaitMs;
    if (!ConnectToEmulator(*session.adb, session.reporter, session.address, wait)) {
      session.state = Session::State::kNotConnected;
      return;
    }
  }
  if (stop.load()) {
    session.state = Session::State::kStopped;
    return;
  }
  // The run command's steps, with the wait for the console before the END line; an
  // interrupted run ends where it stood, without the END line of a finished one.
  session.reporter.AppendOutput("START：开始执行代码");
  session.outcome = RunScript(*session.adb, session.reporter, script, &stop, true,
                              [&](std::string_view line, int number, LineFailure& failure) {
                                return RunCheckedLine(session, ctx, line, number, failure);
                              });
  session.console->SetScriptLine(0);  // what is written from here on belongs to no script line
  if (session.outcome.end == RunOutcome::End::kStopped ||
      (!options.dryRun && !WaitForConsole(session, ctx))) {
    session.state = Session::State::kStopped;
    return;
  }
  session.state = Session::State::kRan;
  session.reporter.AppendOutput("END：代码执行完毕");
  const std::string path =
      options.screenshot.empty() ? std::string() : ScreenshotPathFor(options.screenshot, session.address, ctx.several);
  if (session.consoleUnfinished) {
    // A capture now would only queue behind the lines still waiting.
    if (!path.empty()) ctx.display.Warning("警告：" + session.address + " 的控制台未执行完，未截图，未写入 " + path);
    return;
  }
  if (!path.empty()) session.reporter.SetCaptureTimeout(ScreenshotTimeoutMs(session, options));
  session.reporter.RefreshThumbnail(*session.adb);
  if (path.empty()) return;
  const std::string picture = session.reporter.Picture();
  if (picture.empty()) {
    ctx.display.Warning("警告：" + session.address + " 的截图为空，未写入 " + path + TempFolderTrouble());
  } else if (!WriteWholeFile(path, picture)) {
    ctx.display.Warning("警告：无法写入截图文件 " + path);
  }
}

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

// "第N行代码运行出错：" and the line, and the runner's reason where it has one.
std::string FailureMessage(const Session& s) {
  // A console still busy with the connection has no script line to name.
  if (s.outcome.lineNumber == 0) return "控制台未执行完（" + QuotedReason(s.reason) + "）";
  std::string message = "第" + std::to_string(s.outcome.lineNumber) + "行代码运行出错：" +
                        QuotedLine(s.outcome.lineText);
  if (!s.reason.empty()) message += "（" + QuotedReason(s.reason) + "）";
  return message;
}

// After every device's run: what went wrong, on standard error, and the exit code.
int Summarize(const std::vector<std::shared_ptr<Session>>& sessions, const std::string& adbPath,
              const std::string& noAdbLine, RunDisplay& display) {
  int exitCode = kExitAllRan;
  std::vector<std::string> notes;
  for (const auto& s : sessions) {
    switch (s->state) {
      case Session::State::kAdbFailed:
        exitCode = kExitCannotRun;
        notes.push_back(s->address + "：ADB服务未能开启，未运行");
        break;
      case Session::State::kNotConnected:
        if (exitCode == kExitAllRan) exitCode = kExitFailed;
        notes.push_back(s->address + "：连接失败，未运行");
        break;
      case Session::State::kRan:
        if (s->outcome.end == RunOutcome::End::kFailed) {
          if (exitCode == kExitAllRan) exitCode = kExitFailed;
          notes.push_back(s->address + "：" + FailureMessage(*s));
        }
        break;
      case Session::State::kPending:
      case Session::State::kStopped:
        break;
    }
  }
  if (!notes.empty()) {
    std::string text = "运行小结：";
    for (const std::string& note : notes) text += "\n  " + note;
    display.Warning(text);
  }
  if (exitCode == kExitCannotRun) {
    display.Warning("错误：无法运行 ADB 程序 " + adbPath +
                    "：请确认该文件存在并且可以执行，或用 --adb 指定 ADB 程序。");
    if (!noAdbLine.empty()) display.Warning(noAdbLine);
  }
  return exitCode;
}

std::string StoppedText() { return "已中断（" + StopName() + "）"; }

void SummarizeStop(const std::vector<std::shared_ptr<Session>>& sessions, RunDisplay& display) {
  std::string text = StoppedText() + "：所有运行已结束，ADB服务仍在运行。";
  for (const auto& s : sessions) {
    if (s->state == Session::State::kStopped && s->outcome.lineNumber > 0) {
      text += "\n  " + s->address + "：停在第" + std::to_string(s->outcome.lineNumber) +
              "行：" + QuotedLine(s->outcome.lineText);
    } else if (s->state == Session::State::kPending || s->state == Session::State::kStopped) {
      text += "\n  " + s->address + "：未运行完";
    }
  }
  display.Warning(text);
}

double SecondsSince(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to = std::chrono::steady_clock::now()) {
  return std::chrono::duration<double>(to - from).count();
}

// The report's view of one device. A device whose thread had not ended (let go after a stop)
// is read only for what was fixed before the thread began.
JUnitSuite SuiteOf(const Session& s, bool finished, const RunOptions& options,
                   const RunDisplay& display, int device) {
  JUnitSuite suite;
  suite.address = s.address;
  suite.script = FileNameOf(options.script);
  suite.log = display.DeviceLog(device);
  if (s.found) {
    suite.properties = {{"device", "auto"},
                        {"emulator", s.found->brand.empty() ? "-" : s.found->brand},
                        {"found-by", EmulatorSourceText(s.found->sources)}};
  }
  suite.began = s.beganAt;
  suite.seconds = SecondsSince(s.began, finished ? s.ended : std::chrono::steady_clock::now());
  using Result = JUnitSuite::Result;
  if (!finished) {
    suite.result = Result::kSkipped;
    suite.message = StoppedText() + "：未运行完";
    return suite;
  }
  switch (s.state) {
    case Session::State::kAdbFailed:
      suite.result = Result::kError;
      suite.type = "adb";
      suite.message = "ADB服务未能开启，未运行";
      suite.detail = "ADB开启失败：" + s.adb->GetAdbPath();
      break;
    case Session::State::kNotConnected:
      suite.result = Result::kError;
      suite.type = "connection";
      suite.message = "连接失败，未运行";
      suite.detail = "连接模拟器端口：" + s.address + " 失败";
      break;
    case Session::State::kRan:
      if (s.outcome.end == RunOutcome::End::kFailed) {
        const std::string number = std::to_string(s.outcome.lineNumber);
        suite.result = Result::kFailed;
        suite.type = s.consoleUnfinished ? "console" : "line";
        suite.message = FailureMessage(s);
        suite.detail = options.script + ":" + number + ": " + QuotedLine(s.outcome.lineText, 1000);
        if (!s.reason.empty()) suite.detail += "\n" + s.reason;
      }
      break;
    case Session::State::kStopped:
      suite.result = Result::kSkipped;
      suite.message = StoppedText();
      if (s.outcome.lineNumber > 0) {
        suite.message += "：停在第" + std::to_string(s.outcome.lineNumber) + "行：" + QuotedLine(s.outcome.lineText);
      }
      break;
    case Session::State::kPending:
      suite.result = Result::kSkipped;
      suite.message = "未运行";
      break;
  }
  return suite;
}

// Writes the report when one was asked for; a file that cannot be written is warned about and
// leaves the exit code as it is.
void WriteReport(const std::vector<JUnitSuite>& suites, const RunOptions& options, double seconds,
                 RunDisplay& display) {
  if (options.junit.empty()) return;
  if (!WriteWholeFile(options.junit, JUnitXml(suites, seconds))) {
    display.Warning("警告：无法写入 JUnit 报告 " + options.junit);
  }
}

void WriteReport(const std::vector<std::shared_ptr<Session>>& sessions, const std::vector<bool>& finished,
                 const RunOptions& options, double seconds, RunDisplay& display) {
  std::vector<JUnitSuite> suites;
  for (size_t i = 0; i < sessions.size(); ++i) {
    suites.push_back(SuiteOf(*sessions[i], finished[i], options, display, static_cast<int>(i)));
  }
  WriteReport(suites, options, seconds, display);
}

// The addresses to run on: the given ones, with "auto" replaced by every emulator the search
// finds that adb can be told to use (an address or an emulator's serial; a phone's USB serial
// is no emulator), each once.
std::vector<std::string> ExpandAuto(const std::vector<std::string>& given, const std::vector<FoundEmulator>& found) {
  std::vector<std::string> addresses;
  const auto add = [&](const std::string& address) {
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
  };
  for (const std::string& address : given) {
    if (address != kAutoDevice) {
      add(address);
      continue;
    }
    for (const FoundEmulator& emulator : found) {
      if (DeviceAddressProblem(emulator.address).empty()) add(emulator.address);
    }
  }
  return addresses;
}

// The run of --device auto when the search found nothing: what to do about it, and a report
// that says so.
HeadlessResult NothingFound(const RunOptions& options, TextSink& sink, std::chrono::steady_clock::time_point began) {
  const std::string message =
      "--device auto：没有找到正在运行的模拟器：请先启动模拟器，并在模拟器的设置里开启 ADB 调试（开启ADB调试）；"
      "lingqiao-run --list-emulators 列出找到的模拟器";
  RunDisplay display(sink, {std::string(kAutoDevice)});
  display.Warning("错误：" + message);
  JUnitSuite suite;
  suite.address = std::string(kAutoDevice);
  suite.script = FileNameOf(options.script);
  suite.result = JUnitSuite::Result::kError;
  suite.type = "connection";
  suite.message = message;
  suite.began = std::chrono::system_clock::now();
  suite.properties = {{"device", "auto"}};
  WriteReport({suite}, options, SecondsSince(began), display);
  return {kExitFailed, false};
}

// The devices to run on: the given addresses (the default emulator's when none is given),
// with "auto" replaced by what the search found.
struct Devices {
  std::vector<std::string> addresses;
  std::vector<FoundEmulator> found;  // what --device auto found; empty without it
  bool automatic = false;

  // How --device auto found the emulator at `address`; none for a given address.
  std::optional<FoundEmulator> FoundAt(const std::string& address) const {
    for (const FoundEmulator& emulator : found) {
      if (emulator.address == address) return emulator;
    }
    return std::nullopt;
  }
};

Devices ChooseDevices(const RunOptions& options, const EmulatorSearch& search) {
  Devices devices;
  devices.addresses = options.devices;
  devices.automatic =
      std::find(options.devices.begin(), options.devices.end(), kAutoDevice) != options.devices.end();
  if (devices.automatic) {
    devices.found = FindEmulators(search);
    devices.addresses = ExpandAuto(options.devices, devices.found);
  } else if (devices.addresses.empty()) {
    devices.addresses.emplace_back(kDefaultEmulatorAddress);
  }
  return devices;
}

// With --device auto, the emulators the run goes to, before anything else.
void TellAboutFound(const Devices& devices, RunDisplay& display) {
  if (!devices.automatic) return;
  std::string list;
  int count = 0;
  for (const FoundEmulator& emulator : devices.found) {
    if (std::find(devices.addresses.begin(), devices.addresses.end(), emulator.address) == devices.addresses.end())
      continue;
    ++count;
    list += "\n  " + (emulator.brand.empty() ? std::string("-") : emulator.brand) + " " + emulator.address + "（" +
            EmulatorSourceText(emulator.sources) + "）";
  }
  display.Warning("--device auto：找到 " + std::to_string(count) + " 个模拟器，在每一个上运行：" + list);
}

// The script file cannot be read: said on standard error, and the CI server still learns why
// every device has no result.
HeadlessResult UnreadableScript(const RunOptions& options, const std::vector<std::string>& addresses,
                                std::chrono::steady_clock::time_point began, RunDisplay& display) {
  display.Warning("错误：无法读取脚本文件 " + options.script);
  std::vector<JUnitSuite> suites;
  for (const std::string& address : addresses) {
    JUnitSuite suite;
    suite.address = address;
    suite.script = FileNameOf(options.script);
    suite.result = JUnitSuite::Result::kError;
    suite.type = "script";
    suite.message = "无法读取脚本文件 " + options.script;
    suite.began = std::chrono::system_clock::now();
    suites.push_back(std::move(suite));
  }
  WriteReport(suites, options, SecondsSince(began), display);
  return {kExitCannotRun, false};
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

std::vector<std::shared_ptr<Session>> MakeSessions(const Devices& devices, const RunOptions& options,
                                                   const std::string& adbPath, RunDisplay& display) {
  std::vector<std::shared_ptr<Session>> sessions;
  for (size_t i = 0; i < devices.addresses.size(); ++i) {
    auto session = std::make_shared<Session>(display, static_cast<int>(i), devices.addresses[i]);
    session->found = devices.FoundAt(devices.addresses[i]);
    if (options.dryRun) {
      MakeDryRunClient(*session, adbPath, display, static_cast<int>(i));
    } else {
      MakeClient(*session);
    }
    sessions.push_back(std::move(session));
  }
  return sessions;
}

// One thread per device that is still to run. The server is started once, by whichever
// device comes first; the rest wait for it and then connect and run side by side. What the
// threads use is kept alive by them: a thread let go after a stop may still be inside an
// operation when the run returns.
struct DeviceThreads {
  std::shared_ptr<Progress> progress = std::make_shared<Progress>();
  std::vector<std::thread> threads;
};

DeviceThreads StartDeviceThreads(const std::vector<std::shared_ptr<Session>>& sessions, const std::string& scriptText,
                                 const RunOptions& options, const std::string& adbPath,
                                 const std::shared_ptr<RunDisplay>& display, StopFlag& stop, int readyWaitMs) {
  DeviceThreads started;
  auto serverStart = std::make_shared<SharedAdbStart>(adbPath);
  auto text = std::make_shared<const std::string>(scriptText);
  auto lines = std::make_shared<const std::vector<std::string>>(SplitText(scriptText, "\r\n"));
  auto options_ = std::make_shared<const RunOptions>(options);
  const bool several = sessions.size() > 1;
  const std::shared_ptr<Progress>& progress = started.progress;
  for (const auto& s : sessions) {
    if (s->state != Session::State::kPending) continue;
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
        s->state = Session::State::kRan;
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
HeadlessResult EndAfterStop(DeviceThreads& started, const std::vector<std::shared_ptr<Session>>& sessions,
                            const RunOptions& options, std::chrono::steady_clock::time_point began,
                            RunDisplay& display) {
  // Every console ends now, with the adb commands it runs: none of the lines queued there may
  // run after the program (starting a server again, say), and the threads waiting on them come
  // out. The adb server is not the consoles' and runs on.
  for (const auto& s : sessions) s->adb->EndConsole();
  Progress& progress = *started.progress;
  std::unique_lock<std::mutex> lock(progress.mutex);
  const bool ended = progress.changed.wait_for(lock, kStopGrace, [&] { return progress.running == 0; });
  std::vector<bool> finished;
  for (const auto& s : sessions) finished.push_back(s->done);
  lock.unlock();
  if (!ended) {
    for (std::thread& t : started.threads) t.detach();
    // The clients are never destroyed now (the process ends under the threads' feet), so
    // their folders of pulled files go here, as they would with the clients.
    for (const auto& s : sessions) {
      const std::string folder = s->adb->PullFolder();
      if (!folder.empty()) RemoveFolder(folder);
    }
    display.Warning(StoppedText() + "：所有运行已结束，ADB服务仍在运行。");
    WriteReport(sessions, finished, options, SecondsSince(began), display);
    return {StopExitCode(), true};
  }
  for (std::thread& t : started.threads) t.join();
  SummarizeStop(sessions, display);
  WriteReport(sessions, finished, options, SecondsSince(began), display);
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
  const std::vector<std::shared_ptr<Session>> sessions = MakeSessions(devices, options, adb.path, *display);

  DeviceThreads started = StartDeviceThreads(sessions, script.text, options, adb.path, display, stop, readyWaitMs);
  if (WaitForDevices(*started.progress, stop)) return EndAfterStop(started, sessions, options, began, *display);
  for (std::thread& t : started.threads) t.join();
  const int exitCode = Summarize(sessions, adb.path, adb.missingLine, *display);
  WriteReport(sessions, std::vector<bool>(sessions.size(), true), options, SecondsSince(began), *display);
  return {exitCode, false};
}

}  // namespace lingqiao
