// The command table of the script language: one row per command, in the order the interpreter
// compares names. Everything that knows about commands reads these rows: the interpreter, the
// hint box and the command tree, lingqiao-run's checks. A new command is one new row.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

class AdbClient;
struct CommandSent;

// Set from another thread to end a run early; waits look at it while they wait.
using StopFlag = std::atomic<bool>;

// Why a line failed in execute mode, for the line that tells the user after the error line.
struct LineFailure {
  enum class Kind {
    kNone,
    kEmptyLine,         // an empty line in the middle of the script
    kNotACommand,       // no "name(arguments)" in the line
    kArguments,         // empty arguments or the wrong number of pieces
    kTextNotOnScreen,   // 点击屏幕文本 found no such text on the screen
    kNoDevice,          // no emulator connected (the runner's caller knows)
    kDeviceGone,        // the emulator went away or did not get ready; `text` says so
    kOther,             // a check of the caller's own or a command's own; `text` says why
  };
  Kind kind = Kind::kNone;
  std::string_view callFormat;  // kArguments: the command's call-format text
  std::string text;             // kTextNotOnScreen: the text looked for; kOther, kDeviceGone: the reason
};

// What a line runs with besides its client: the stop flag, and the folders in which picture
// files are looked for (GBK, without a trailing separator).
struct ScriptContext {
  const StopFlag* stop = nullptr;
  // The folder of the script file; empty for a script that was never saved.
  std::string scriptFolder;
  // The program's folder, whose "Wexil" folder is the second place; empty: the running
  // program's own folder.
  std::string programFolder;
  // Set for a dry run, which has no screen to look at and no answer to read: the commands that
  // read the screen, and 安装应用, check their arguments and files, then say through it what they
  // would look for and do (GBK, one line), and succeed without asking the device anything.
  std::function<void(const std::string& what)> describeOnly;
};

// What an operation gets: its arguments as the row's rule cut them, and where to say why it
// failed. An operation that returns false without a reason fails for its arguments' form.
struct CommandCall {
  AdbClient& adb;
  const std::string& argumentText;       // everything between the parentheses
  const std::vector<std::string>& args;  // the pieces; the whole text as one for kWholeText
  const ScriptContext& context;
  LineFailure& failure;
};

using CommandOperation = bool (*)(CommandCall& call);

// An operation's result for a device command that connects first: true when it was sent;
// otherwise the line fails for the reason the client gave.
bool CommandWasSent(CommandCall& call, const CommandSent& sent);

// The arguments a command takes: the whole text between the parentheses as one argument, or
// the pieces between commas (SplitText's rules: a trailing empty piece is dropped), from
// `minPieces` to `maxPieces` of them. Pieces are passed as written: no trimming, no quoting.
struct ArgumentRule {
  static constexpr int kWholeText = 0;
  int minPieces = kWholeText;
  int maxPieces = kWholeText;
  // A command whose last four pieces may be an area (左,上,右,下): the pieces of its fullest
  // form without one, a full set as much as `maxPieces` is; 0 for the others.
  int piecesBeforeArea = 0;
};

struct ScriptCommand {
  std::string_view name;        // GBK
  std::string_view callFormat;  // GBK: "调用格式：" and the form, CR LF, the description
  ArgumentRule arguments;
  int treePosition = 0;  // the command tree lists the commands by this number
  CommandOperation operation = nullptr;

  // The second part of the call-format text: what the command does.
  std::string_view Description() const;
};

// Every command, in the order the interpreter compares names: the twelve first.
const std::vector<ScriptCommand>& ScriptCommands();

// The row for a name (compared byte for byte), or nullptr.
const ScriptCommand* FindScriptCommand(std::string_view name);

// The commands in the command tree's order.
std::vector<const ScriptCommand*> CommandTreeOrder();

// Group 1 is the command name (a run of CJK characters right before the first "("), group 2
// everything up to the first ")" after it.
extern const char kLinePattern[];

// A line taken apart by the line pattern, nothing checked beyond it.
struct ParsedLine {
  bool matched = false;  // false: no "name(arguments)" in the line
  std::string name;      // GBK, may be empty
  std::string arguments;
};

ParsedLine ParseScriptLine(std::string_view line);

// Describe mode without a device: for a known name `callFormat` becomes its text and the result
// is false; an unknown name gives true, a line that does not match false, `callFormat` untouched.
bool DescribeScriptLine(std::string_view line, std::string& callFormat);

// Sleeps through the client's clock; a negative wait is a wait of 0. With a stop flag the
// wait is cut into short slices so that a stop takes effect within one slice.
void WaitScriptDelay(AdbClient& adb, int ms, const StopFlag* stop);

}  // namespace lingqiao
