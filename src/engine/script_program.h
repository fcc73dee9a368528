// A script read whole, before any line of it runs: one statement for each line, with the blocks
// matched up, so that a run can jump from a block's opening line to its end (and back to a
// repeat's start) without looking at the text again, and so that a misplaced 结束如果 is found
// before anything is sent to the emulator. Reading is pure: text in, program out.
//
// The words of the blocks, beside the commands of script_commands.h:
//
//   word            form                                     meaning
//   如果屏幕有文本   如果屏幕有文本(文本[,最长毫秒])             the lines up to 否则 or 结束如果 run when the
//                                                            UI dump shows the text, else those after 否则
//   如果屏幕没有文本 如果屏幕没有文本(文本[,最长毫秒])           the same when it does not show it
//   如果屏幕有图片   如果屏幕有图片(图片文件[,相似度[,最长毫秒]]) the same for a picture on a capture
//   如果屏幕没有图片 如果屏幕没有图片(图片文件[,相似度[,最长毫秒]])
//   否则            否则                                     starts the lines for a condition not met
//   结束如果        结束如果                                  closes a 如果 block
//   重复            重复(次数) or 重复()                       the lines up to 结束重复, 次数 times or until
//                                                            跳出重复 (or a stop)
//   结束重复        结束重复                                  closes a 重复 block
//   跳出重复        跳出重复                                  leaves the innermost 重复
//   继续重复        继续重复                                  starts the innermost 重复's next round
//   运行脚本        运行脚本(文件名)                           runs another script file, then goes on
//   结束脚本        结束脚本                                  ends the run as done
//   脚本失败        脚本失败(原因)                             ends the run as failed, with 原因
//
// How a line is read:
// - Lines are SplitText's pieces at CR LF, exactly as the runner has always cut them: statement
//   i is line i + 1, an empty line in the middle is a line of its own (a command line that fails
//   when it is reached, as it always has).
// - Spaces and tabs may stand before anything on a line. A line whose first other character is
//   ' is a comment and does nothing.
// - A line whose text after those blanks starts with one of the words above, followed by the
//   line's end, a blank, "(" or "（", is that word's line and must have its form: a word without
//   arguments alone (blanks may follow), a word with arguments followed by "(", the arguments
//   and ")" (blanks may stand before "(" and after ")"). The arguments are everything between
//   that "(" and the line's last ")", so a reason or a file name may hold brackets.
// - Every other line is a command line and reaches the interpreter exactly as it stands, as
//   before there were blocks: a script without the words above runs as it always did.
// - Arguments split at commas as the commands' do (a trailing empty piece is dropped); a number
//   is ASCII digits with blanks around it allowed. 相似度 is 1 to 100 and may be left empty (90,
//   as for 点击屏幕图片), so that 如果屏幕有图片(按钮.png,,3000) waits 3 s at the usual
//   similarity. A text cannot hold a comma, as in 等待屏幕文本. 次数 is 0 or more (重复(0) runs
//   its lines no time); 重复( ) is 重复().
// - 如果 and 重复 blocks nest, 32 deep at most.
//
// A condition kind is one row of the word table (script_program.cpp) and one reader of its
// arguments; a colour condition (如果屏幕有颜色(颜色串[,相似度])) joins the same way once the
// colour search exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script_commands.h"

namespace lingqiao {

// How deep 如果 and 重复 blocks may nest.
inline constexpr int kMaxBlockDepth = 32;

enum class StatementKind {
  kCommand,     // a line for ExecuteScriptLine, as it stands (an empty line is one too)
  kComment,     // ' ...: does nothing
  kIf,          // 如果…(…): `condition`; `elseAt` (or -1) and `close`
  kElse,        // 否则: `open` is its 如果, `close` its 结束如果
  kEndIf,       // 结束如果: `open` is its 如果
  kRepeat,      // 重复(…): `rounds`; `close` is its 结束重复
  kEndRepeat,   // 结束重复: `open` is its 重复
  kBreak,       // 跳出重复: `open` is the innermost 重复 around it
  kContinue,    // 继续重复: the same
  kRunScript,   // 运行脚本(…): `text` is the file's name as written
  kEndScript,   // 结束脚本
  kFailScript,  // 脚本失败(…): `text` is the reason as written
};

// What a 如果 looks for on the screen.
struct ScreenCondition {
  enum class Kind { kText, kPicture };
  Kind kind = Kind::kText;
  bool absent = false;   // 没有: met when the text or picture is not there
  std::string subject;   // the text, or the picture file's name, as written (GBK)
  int similarity = 0;    // pictures: 1 to 100
  int waitMs = 0;        // 最长毫秒: how long to keep looking for the condition to be met; 0 looks once
};

// 重复() has no count.
inline constexpr int kEndlessRounds = -1;

// One line of the script. Indices are positions in ScriptProgram::statements (line number - 1).
struct Statement {
  StatementKind kind = StatementKind::kCommand;
  // How many blocks are open around the line; a block's opening, 否则 and closing lines stand
  // at the depth outside it, its body one deeper.
  int depth = 0;
  int open = -1;    // kElse, kEndIf, kEndRepeat: the opening line; kBreak, kContinue: the 重复
  int elseAt = -1;  // kIf: its 否则, -1 without one
  int close = -1;   // kIf, kElse, kRepeat: the closing line
  ScreenCondition condition;   // kIf
  int rounds = kEndlessRounds;  // kRepeat: 0 or more, or kEndlessRounds
  std::string text;             // kRunScript: the file name; kFailScript: the reason (GBK)
};

// The first fault of a script (or of a script it runs), as a failing line reports it:
// "**错误：" + line + "行代码运行出错", then LineFailureReason(failure).
struct ProgramError {
  int line = 0;  // 1-based, in the script that was read or checked
  LineFailure failure;

  // The reason without its "原因：" label.
  std::string Reason() const;
};

struct ScriptProgram {
  // The script's lines as SplitText gives them; a command line runs lines[i].
  std::vector<std::string> lines;
  // One for each line, when the script reads without a fault. With a fault, the lines before
  // the one where it was seen: such a program is reported, never run.
  std::vector<Statement> statements;
  std::optional<ProgramError> error;
  // Where reading saw the fault: its line's index, or the number of lines for a block left open
  // at the end. The lines before it were read whole (a check looks at their sub-scripts first).
  size_t faultSeenAt = 0;

  // Any line beyond commands and comments.
  bool HasBlocks() const;
};

ScriptProgram ReadScriptProgram(std::string_view scriptText);

// One word of the table above, for the editor's colours, command tree and hints.
struct BlockWord {
  std::string_view word;        // GBK
  std::string_view callFormat;  // GBK: "调用格式：" and the form, CR LF, what it does
  StatementKind kind;
  bool takesArguments;
  std::string_view closedBy;    // the word that closes the block it opens; empty for none
  bool opensBody;               // the lines after it are a block's body (如果…, 否则, 重复)
};

// In the command tree's order.
const std::vector<BlockWord>& BlockWords();

// The word a line starts with (after blanks), as reading takes it; nullptr for a command line
// or a comment.
const BlockWord* BlockWordOfLine(std::string_view line);

// The blanks the line after `line` starts with when it is written as part of the same script:
// `line`'s own, and one level more (a tab, or four spaces where the line is indented with
// spaces only) after a line that opens a block's body.
std::string IndentationAfter(std::string_view line);

}  // namespace lingqiao
