// One line of the script language: a Chinese command name followed by its arguments in ASCII
// parentheses, such as 屏幕点击(100,200). The interpreter either performs the line on one
// emulator's client (execute mode) or hands back the command's call-format text (describe
// mode, for the hint box).
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace lingqiao {

class AdbClient;

// Set from another thread to end a run early; 延时 waits look at it while they wait.
using StopFlag = std::atomic<bool>;

struct ScriptCommand {
  std::string_view name;        // GBK
  std::string_view callFormat;  // GBK, lines joined by CR LF
};

// Why a line failed in execute mode, for the line that tells the user after the error line.
struct LineFailure {
  enum class Kind {
    kNone,
    kEmptyLine,         // an empty line in the middle of the script
    kNotACommand,       // no "name(arguments)" in the line
    kArguments,         // empty arguments or the wrong number of pieces
    kTextNotOnScreen,   // 点击屏幕文本 found no such text on the screen
    kNoDevice,          // no emulator connected (the runner's caller knows)
    kOther,             // a check of the caller's own; `text` says why
  };
  Kind kind = Kind::kNone;
  std::string_view callFormat;  // kArguments: the command's call-format text
  std::string text;             // kTextNotOnScreen: the text looked for; kOther: the reason
};

// The line that says why: "原因：" and the reason; for kArguments with the first line of the
// call format, for kTextNotOnScreen with the text. Empty for kNone.
std::string LineFailureReason(const LineFailure& failure);

// Group 1 is the command name (a run of CJK characters right before the first "("), group 2
// everything up to the first ")" after it.
extern const char kLinePattern[];

// The twelve commands in the order the interpreter compares names.
const std::array<ScriptCommand, 12>& ScriptCommands();

// Execute mode (`describe` false): true when the line was performed or names no known command,
// false when it fails (no match, empty arguments, wrong number of pieces, text not on screen).
// Describe mode: for a known name, `callFormat` becomes its text and the result is false; an
// unknown name gives true and a line that does not match gives false, `callFormat` untouched.
// Argument pieces reach the client exactly as written: no trimming, no quoting. `failure`
// (when given) says why an execute-mode line failed.
bool ExecuteScriptLine(AdbClient& adb, std::string_view line, std::string& callFormat,
                       bool describe, const StopFlag* stop = nullptr,
                       LineFailure* failure = nullptr);

// Sleeps through the client's clock; a negative wait is a wait of 0. With a stop flag the
// wait is cut into short slices so that a stop takes effect within one slice.
void WaitScriptDelay(AdbClient& adb, int ms, const StopFlag* stop);

}  // namespace lingqiao
