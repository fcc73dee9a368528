/*
 * Runs a script as plain command lines, one after another, reporting progress and the first
 * failure through the Reporter. Each line goes to the supplied LineRunner or to ExecuteScriptLine,
 * and a line whose command the console refused counts as failed. A run ends at the first failing
 * line, at a stop seen before or after a line, or after the last line. RunScriptCommand runs this
 * on a thread owned by the returned ScriptRun.
 */
#include "engine/script_runner.h"

#include <vector>

#include "device/adb_client.h"
#include "platform/console_text.h"
#include "engine/reporter.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

bool Stopped(const StopFlag* stop) { return stop != nullptr && stop->load(); }

}  // namespace

RunOutcome RunScript(AdbClient& adb, Reporter& reporter, std::string_view scriptText,
                     const StopFlag* stop, bool deviceConnected, const LineRunner& runLine) {
  ScriptContext context;
  context.stop = stop;
  return RunScript(adb, reporter, scriptText, context, deviceConnected, runLine);
}

RunOutcome RunScript(AdbClient& adb, Reporter& reporter, std::string_view scriptText,
                     const ScriptContext& context, bool deviceConnected, const LineRunner& runLine) {
  const StopFlag* stop = context.stop;
  const std::vector<std::string> lines = SplitText(scriptText, "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    // Checked before each line, so a stop reports the line about to run.
    if (Stopped(stop)) return {RunOutcome::End::kStopped, number, lines[i], {}};
    std::string callFormat;
    LineFailure failure;
    // Without a device no line runs: each would count as done while nothing reaches it.
    bool ok = false;
    if (!deviceConnected) {
      failure.kind = LineFailure::Kind::kNoDevice;
    } else {
      // Any refusal while this line runs moves the counter, which is how a line that reports
      // success is still caught as unsent.
      const int refusedBefore = adb.RefusedLines();
      ok = runLine ? runLine(lines[i], number, failure)
                   : ExecuteScriptLine(adb, lines[i], callFormat, false, context, &failure);
      // A command the console could not take never ran, whatever the line's own result says.
      if (ok && adb.RefusedLines() != refusedBefore) {
        ok = false;
        failure.kind = LineFailure::Kind::kOther;
        failure.text = "这一行的命令超过控制台每行最多 " + std::to_string(kConsoleLineLimit) +
                       " 个字符的限制（Windows 的 cmd 读不下更长的行）或含有 NUL 字节，未发送";
      }
    }
    // A stop inside a wait cuts the line short; it neither succeeded nor failed.
    if (Stopped(stop)) return {RunOutcome::End::kStopped, number, lines[i], {}};
    if (!ok) {
      reporter.AppendOutput("**错误：" + std::to_string(number) + "行代码运行出错");
      const std::string reason = LineFailureReason(failure);
      if (!reason.empty()) reporter.AppendOutput(reason);
      return {RunOutcome::End::kFailed, number, lines[i], failure};
    }
    reporter.ShowRunState("正在执行第：" + std::to_string(number) + "行代码");
  }
  reporter.ShowRunState("代码运行完成");
  // A default-constructed outcome stands for a run in which every line succeeded.
  return {};
}

RunOutcome RunScriptThread(AdbClient& adb, Reporter& reporter, std::string_view scriptText,
                           const StopFlag* stop, bool deviceConnected) {
  RunOutcome outcome = RunScript(adb, reporter, scriptText, stop, deviceConnected);
  reporter.AppendOutput("END：代码执行完毕");
  // END is written in every case; the thumbnail is refreshed only when the run was not stopped.
  if (!Stopped(stop)) reporter.RefreshThumbnail(adb);
  return outcome;
}

ScriptRun& ScriptRun::operator=(ScriptRun&& other) {
  if (this != &other) {
    // Assigning over a running ScriptRun detaches its thread instead of waiting. That thread still
    // writes to its own outcome, which its lambda's shared pointer keeps alive.
    if (thread_.joinable()) thread_.detach();
    thread_ = std::move(other.thread_);
    outcome_ = std::move(other.outcome_);
  }
  return *this;
}

ScriptRun::~ScriptRun() {
  if (thread_.joinable()) thread_.detach();
}

RunOutcome ScriptRun::Join() {
  if (thread_.joinable()) thread_.join();
  return outcome_ ? *outcome_ : RunOutcome{};
}

ScriptRun RunScriptCommand(AdbClient& adb, Reporter& reporter, std::string scriptText,
                           const StopFlag* stop) {
  reporter.AppendOutput("START：开始执行代码");
  ScriptRun run;
  run.outcome_ = std::make_shared<RunOutcome>();
  // adb and reporter are captured by reference, so they must outlive the thread, which may be
  // detached. The script text is moved in.
  run.thread_ = std::thread([&adb, &reporter, stop, text = std::move(scriptText),
                             outcome = run.outcome_] {
    // Nothing may escape a thread body; a run that threw counts as failed where it stood.
    try {
      *outcome = RunScriptThread(adb, reporter, text, stop);
    } catch (...) {
      // On a throw only end is set; the other fields keep their defaults because the assignment
      // never happened.
      outcome->end = RunOutcome::End::kFailed;
    }
  });
  return run;
}

}  // namespace lingqiao
