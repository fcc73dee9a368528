// One line of the script language: a Chinese command name followed by its arguments in ASCII
// parentheses, such as 屏幕点击(100,200). The interpreter either performs the line on one
// emulator's client (execute mode) or hands back the command's call-format text (describe
// mode, for the hint box). The commands themselves are the rows of script_commands.h.
#pragma once

#include <string>
#include <string_view>

#include "engine/script_commands.h"

namespace lingqiao {

class AdbClient;

// The line that says why: "原因：" and the reason; for kArguments with the first line of the
// call format, written alike for every command ("调用格式：延时(时间)"), for kTextNotOnScreen
// with the text. Empty for kNone. The reason is quoted as QuotedReason does.
std::string LineFailureReason(const LineFailure& failure);

// A reason as every message shows it: control characters written out and a long one cut
// (QuotedText), so that a reason quoting a long script line or adb's answer reads the same,
// and as short, wherever it appears.
std::string QuotedReason(std::string_view reason);

// Execute mode (`describe` false): true when the line was performed or names no known command,
// false when it fails (no match, empty arguments, wrong number of pieces, or the command's own
// failure such as a text not on the screen). Describe mode: as DescribeScriptLine; the client
// is not used. Argument pieces reach the client exactly as written: no trimming, no quoting.
// `failure` (when given) says why an execute-mode line failed.
bool ExecuteScriptLine(AdbClient& adb, std::string_view line, std::string& callFormat,
                       bool describe, const ScriptContext& context, LineFailure* failure = nullptr);

// The same with only a stop flag: picture files are then looked for in the program's Wexil
// folder alone.
bool ExecuteScriptLine(AdbClient& adb, std::string_view line, std::string& callFormat,
                       bool describe, const StopFlag* stop = nullptr,
                       LineFailure* failure = nullptr);

}  // namespace lingqiao
