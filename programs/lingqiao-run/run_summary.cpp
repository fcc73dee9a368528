/*
 * Turns each device's finished run into the end-of-run texts, the exit code and the JUnit report.
 * Summarize walks every DeviceRun once: it collects a note for each device that did not run or
 * failed, and it raises the exit code as it goes. SummarizeStop replaces that summary when a run
 * was cut short. WriteReport builds one JUnitSuite per device through SuiteOf and writes the XML
 * only when a report file was named. NothingFound and UnreadableScript handle runs that cannot
 * start, and they still write a report that says why.
 */
#include "run_summary.h"

#include "engine/startup.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "exit_codes.h"
#include "line_checks.h"
#include "program_host.h"

namespace lingqiao {
namespace {

// "第N行代码运行出错：" and the line, and the runner's reason where it has one.
std::string FailureMessage(const DeviceRun& s) {
  // A console still busy with the connection has no script line to name.
  if (s.outcome.lineNumber == 0) return "控制台未执行完（" + QuotedReason(s.reason) + "）";
  std::string message = "第" + std::to_string(s.outcome.lineNumber) + "行代码运行出错：" +
                        QuotedLine(s.outcome.lineText);
  // The runner's reason is added in full-width parentheses only when it has one.
  if (!s.reason.empty()) message += "（" + QuotedReason(s.reason) + "）";
  return message;
}

// The report's view of one device. A device whose thread had not ended (let go after a stop)
// is read only for what was fixed before the thread began.
JUnitSuite SuiteOf(const DeviceRun& s, bool finished, const RunOptions& options,
                   const RunDisplay& display, int device) {
  JUnitSuite suite;
  suite.address = s.address;
  suite.script = FileNameOf(options.script);
  suite.log = display.DeviceLog(device);
  // Only devices from the automatic search have s.found set, so only they carry these properties.
  // An empty brand is written as "-".
  if (s.found) {
    suite.properties = {{"device", "auto"},
                        {"emulator", s.found->brand.empty() ? "-" : s.found->brand},
                        {"found-by", EmulatorSourceText(s.found->sources)}};
  }
  suite.began = s.beganAt;
  // An unfinished thread has no end time yet, so its elapsed time is measured up to now.
  suite.seconds = SecondsSince(s.began, finished ? s.ended : std::chrono::steady_clock::now());
  using Result = JUnitSuite::Result;
  // Returning before the switch means state, outcome and reason are never read while a thread that
  // was let go may still be changing them.
  if (!finished) {
    suite.result = Result::kSkipped;
    suite.message = StoppedText() + "：未运行完";
    return suite;
  }
  switch (s.state) {
    case DeviceRun::State::kAdbFailed:
      suite.result = Result::kError;
      suite.type = "adb";
      suite.message = "ADB服务未能开启，未运行";
      suite.detail = "ADB开启失败：" + s.adb->GetAdbPath();
      break;
    case DeviceRun::State::kNotConnected:
      suite.result = Result::kError;
      suite.type = "connection";
      suite.message = "连接失败，未运行";
      suite.detail = "连接模拟器端口：" + s.address + " 失败";
      break;
    case DeviceRun::State::kRan:
      // A kRan device whose outcome is not kFailed leaves the suite's result as it was set when
      // the suite was built.
      if (s.outcome.end == RunOutcome::End::kFailed) {
        const std::string number = std::to_string(s.outcome.lineNumber);
        suite.result = Result::kFailed;
        // The failure type is "console" when the console had not finished its work, and "line"
        // otherwise.
        suite.type = s.consoleUnfinished ? "console" : "line";
        suite.message = FailureMessage(s);
        // The detail has the form "script:line: text", with the script's full path, for example
        // "dir/demo.txt:12: ...". The reason, when there is one, goes on a line of its own.
        suite.detail = options.script + ":" + number + ": " + QuotedLine(s.outcome.lineText, 1000);
        if (!s.reason.empty()) suite.detail += "\n" + s.reason;
      }
      break;
    case DeviceRun::State::kStopped:
      suite.result = Result::kSkipped;
      suite.message = StoppedText();
      // A line number of 0 means the device stopped before any script line, so no line is named.
      if (s.outcome.lineNumber > 0) {
        suite.message += "：停在第" + std::to_string(s.outcome.lineNumber) + "行：" + QuotedLine(s.outcome.lineText);
      }
      break;
    case DeviceRun::State::kPending:
      suite.result = Result::kSkipped;
      suite.message = "未运行";
      break;
  }
  return suite;
}

}  // namespace

// The exit code only gets worse. kExitCannotRun replaces any code, and kExitFailed replaces only
// kExitAllRan. Devices in the order [NotConnected, AdbFailed] give Failed and then CannotRun. The
// order [AdbFailed, NotConnected] keeps CannotRun.
int Summarize(const std::vector<std::shared_ptr<DeviceRun>>& runs, const std::string& adbPath,
              const std::string& noAdbLine, RunDisplay& display) {
  int exitCode = kExitAllRan;
  std::vector<std::string> notes;
  for (const auto& s : runs) {
    switch (s->state) {
      case DeviceRun::State::kAdbFailed:
        exitCode = kExitCannotRun;
        notes.push_back(s->address + "：ADB服务未能开启，未运行");
        break;
      case DeviceRun::State::kNotConnected:
        if (exitCode == kExitAllRan) exitCode = kExitFailed;
        notes.push_back(s->address + "：连接失败，未运行");
        break;
      case DeviceRun::State::kRan:
        if (s->outcome.end == RunOutcome::End::kFailed) {
          if (exitCode == kExitAllRan) exitCode = kExitFailed;
          notes.push_back(s->address + "：" + FailureMessage(*s));
        }
        break;
      // Pending and stopped devices add no note and leave the exit code alone; a stop is described
      // by SummarizeStop.
      case DeviceRun::State::kPending:
      case DeviceRun::State::kStopped:
        break;
    }
  }
  if (!notes.empty()) {
    std::string text = "运行小结：";
    for (const std::string& note : notes) text += "\n  " + note;
    display.Warning(text);
  }
  // The adb advice is printed once after the notes, however many devices failed to start adb.
  if (exitCode == kExitCannotRun) {
    display.Warning("错误：无法运行 ADB 程序 " + adbPath +
                    "：请确认该文件存在并且可以执行，或用 --adb 指定 ADB 程序。");
    if (!noAdbLine.empty()) display.Warning(noAdbLine);
  }
  return exitCode;
}

std::string StoppedText() { return "已中断（" + StopName() + "）"; }

void SummarizeStop(const std::vector<std::shared_ptr<DeviceRun>>& runs, RunDisplay& display) {
  std::string text = StoppedText() + "：所有运行已结束，ADB服务仍在运行。";
  for (const auto& s : runs) {
    if (s->state == DeviceRun::State::kStopped && s->outcome.lineNumber > 0) {
      text += "\n  " + s->address + "：停在第" + std::to_string(s->outcome.lineNumber) +
              "行：" + QuotedLine(s->outcome.lineText);
    } else if (s->state == DeviceRun::State::kPending || s->state == DeviceRun::State::kStopped) {
      text += "\n  " + s->address + "：未运行完";
    }
  }
  display.Warning(text);
}

// Returns the elapsed time as fractional seconds. For example, 1500 ms gives 1.5.
double SecondsSince(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void WriteReport(const std::vector<JUnitSuite>& suites, const RunOptions& options, double seconds,
                 RunDisplay& display) {
  // Without --junit nothing is written and nothing is said.
  if (options.junit.empty()) return;
  if (!WriteWholeFile(options.junit, JUnitXml(suites, seconds))) {
    display.Warning("警告：无法写入 JUnit 报告 " + options.junit);
  }
}

// finished needs an entry for each run. The index i also serves as the device number for the
// display's log.
void WriteReport(const std::vector<std::shared_ptr<DeviceRun>>& runs, const std::vector<bool>& finished,
                 const RunOptions& options, double seconds, RunDisplay& display) {
  std::vector<JUnitSuite> suites;
  for (size_t i = 0; i < runs.size(); ++i) {
    suites.push_back(SuiteOf(*runs[i], finished[i], options, display, static_cast<int>(i)));
  }
  WriteReport(suites, options, seconds, display);
}

HeadlessResult NothingFound(const RunOptions& options, TextSink& sink, std::chrono::steady_clock::time_point began) {
  const std::string message =
      "--device auto：没有找到正在运行的模拟器：请先启动模拟器，并在模拟器的设置里开启 ADB 调试（开启ADB调试）；"
      "lingqiao-run --list-emulators 列出找到的模拟器";
  // There are no addresses to show, so the display gets the single name "auto", and the report
  // holds one error suite under that name.
  RunDisplay display(sink, {std::string(kAutoDevice)});
  display.Warning("错误：" + message);
  JUnitSuite suite;
  suite.address = std::string(kAutoDevice);
  suite.script = FileNameOf(options.script);
  suite.result = JUnitSuite::Result::kError;
  suite.type = "connection";
  suite.message = message;
  // The suite's start is wall-clock time for the report, while the duration comes from the steady
  // clock passed in as began.
  suite.began = std::chrono::system_clock::now();
  suite.properties = {{"device", "auto"}};
  WriteReport({suite}, options, SecondsSince(began), display);
  return {kExitFailed, false};
}

HeadlessResult UnreadableScript(const RunOptions& options, const std::vector<std::string>& addresses,
                                std::chrono::steady_clock::time_point began, RunDisplay& display) {
  display.Warning("错误：无法读取脚本文件 " + options.script);
  std::vector<JUnitSuite> suites;
  // One error suite is written per requested address, so every device in the report carries the
  // same reason for having no result.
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

}  // namespace lingqiao
