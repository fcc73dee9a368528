#include "engine/run_session.h"

#include <vector>

#include "device/adb_client.h"
#include "platform/console_text.h"
#include "engine/reporter.h"
#include "text/text_helpers.h"

namespace lingqiao {

RunSession::RunSession(AdbClient& adb, Reporter& reporter, RunSteps steps)
    : adb_(adb), reporter_(reporter), steps_(std::move(steps)) {}

bool RunSession::Stopped() const { return steps_.context.stop != nullptr && steps_.context.stop->load(); }

void RunSession::Begin() {
  begun_ = true;
  reporter_.AppendOutput("START：开始执行代码");
}

namespace {

// The run's pacing on the client for as long as the run goes.
class PacingForTheRun {
 public:
  PacingForTheRun(AdbClient& adb, Pacing pacing) : adb_(adb), before_(adb.GetPacing()) { adb_.SetPacing(pacing); }
  ~PacingForTheRun() { adb_.SetPacing(before_); }
  PacingForTheRun(const PacingForTheRun&) = delete;
  PacingForTheRun& operator=(const PacingForTheRun&) = delete;

 private:
  AdbClient& adb_;
  const Pacing before_;
};

}  // namespace

RunOutcome RunSession::Run(std::string_view scriptText, bool deviceConnected) {
  if (!begun_) Begin();
  const PacingForTheRun pacing(adb_, steps_.pacing);
  RunOutcome outcome = RunLines(scriptText, deviceConnected);
  bool capture = true;
  if (outcome.end != RunOutcome::End::kStopped && steps_.afterLines) {
    const RunSteps::AfterLines after = steps_.afterLines(outcome);
    if (after.stopped) outcome.end = RunOutcome::End::kStopped;
    capture = after.capture;
  }
  reporter_.ShowRunEnd(outcome);
  const bool stopped = outcome.end == RunOutcome::End::kStopped;
  if (stopped && !steps_.endLineAfterStop) return outcome;
  reporter_.AppendOutput("END：代码执行完毕");
  // A stopped run ends at once, without the capture's wait.
  if (!stopped && capture) reporter_.RefreshThumbnail(adb_);
  return outcome;
}

RunOutcome RunSession::RunLines(std::string_view scriptText, bool deviceConnected) {
  const std::vector<std::string> lines = SplitText(scriptText, "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (Stopped()) return {RunOutcome::End::kStopped, number, lines[i], {}};
    LineFailure failure;
    // Without a device no line runs: each would count as done while nothing reaches it.
    bool ok = false;
    if (!deviceConnected) {
      failure.kind = LineFailure::Kind::kNoDevice;
    } else {
      ok = RunLine(lines[i], number, failure);
    }
    // A stop inside a wait cuts the line short; it neither succeeded nor failed.
    if (Stopped()) return {RunOutcome::End::kStopped, number, lines[i], {}};
    if (!ok) {
      reporter_.AppendOutput("**错误：" + std::to_string(number) + "行代码运行出错");
      const std::string reason = LineFailureReason(failure);
      if (!reason.empty()) reporter_.AppendOutput(reason);
      return {RunOutcome::End::kFailed, number, lines[i], failure};
    }
    reporter_.ShowRunState("正在执行第：" + std::to_string(number) + "行代码");
  }
  reporter_.ShowRunState("代码运行完成");
  return {};
}

bool RunSession::RunLine(std::string_view line, int number, LineFailure& failure) {
  if (steps_.beforeLine && !steps_.beforeLine(line, number, failure)) return false;
  const int refusedBefore = adb_.RefusedLines();
  bool ok = ExecuteScriptLine(adb_, line, steps_.context, &failure);
  if (steps_.afterLine) ok = steps_.afterLine(ok, number, failure);
  // A command the console could not take never ran, whatever the line's own result says.
  if (ok && adb_.RefusedLines() != refusedBefore) {
    failure.kind = LineFailure::Kind::kOther;
    failure.text = "这一行的命令超过控制台每行最多 " + std::to_string(kConsoleLineLimit) +
                   " 个字符的限制（Windows 的 cmd 读不下更长的行）或含有 NUL 字节，未发送";
    return false;
  }
  return ok;
}

}  // namespace lingqiao
