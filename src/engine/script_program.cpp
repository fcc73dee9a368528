/*
 * Turns a script's text into a ScriptProgram before anything runs. ReadScriptProgram cuts the text
 * at CR LF, and a ProgramReader walks the lines once, in order, giving each line a Statement. A
 * line is a comment, one of the block words in the WordRows table, or otherwise a command line
 * left for the interpreter. For a word, ArgumentsOf cuts out its arguments and the row's reader
 * fills them into the statement. The reader keeps a stack of open 如果 and 重复 lines, links both ends
 * of each block (open, elseAt, close) as it closes, and stops at the first fault with a
 * ProgramError; BlockWords, BlockWordOfLine and IndentationAfter give the editor the same table
 * and matching.
 */
#include "engine/script_program.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/image_match.h"
#include "engine/script_line.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

using Kind = StatementKind;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole number in [min, max]: ASCII digits, blanks around them allowed, nothing else.
bool ReadWholeNumber(std::string_view text, int min, int max, int& value) {
  text = TrimBlanks(text);
  const char* last = text.data() + text.size();
  // from_chars stops at the first byte that is not part of the number, and the end test then
  // refuses the text. Example: " 3000 " trims to "3000" and reads 3000, while "30a" stops at 'a'
  // and is refused. A leading minus parses, so negatives are refused only by the range.
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  return !text.empty() && ec == std::errc() && end == last && value >= min && value <= max;
}

// The readers of a word's arguments: false when they do not have the word's form.
bool ReadTextCondition(std::string_view arguments, Statement& s) {
  const std::vector<std::string> pieces = SplitText(arguments, ",");
  // More than two pieces means the text held a comma, which this form does not allow.
  if (pieces.empty() || pieces.size() > 2 || pieces[0].empty()) return false;
  s.condition.kind = ScreenCondition::Kind::kText;
  s.condition.subject = pieces[0];
  // The condition is filled before the wait is read, so a refused wait leaves kind and subject
  // set. Read then pops that statement, so nothing of it remains.
  return pieces.size() < 2 || ReadWholeNumber(pieces[1], 0, INT32_MAX, s.condition.waitMs);
}

bool ReadPictureCondition(std::string_view arguments, Statement& s) {
  const std::vector<std::string> pieces = SplitText(arguments, ",");
  if (pieces.empty() || pieces.size() > 3 || pieces[0].empty()) return false;
  s.condition.kind = ScreenCondition::Kind::kPicture;
  s.condition.subject = pieces[0];
  s.condition.similarity = kDefaultSimilarity;
  // An empty similarity keeps the default, so that a wait can be given without one.
  if (pieces.size() > 1 && !TrimBlanks(pieces[1]).empty() &&
      !ReadWholeNumber(pieces[1], 1, 100, s.condition.similarity)) {
    return false;
  }
  return pieces.size() < 3 || ReadWholeNumber(pieces[2], 0, INT32_MAX, s.condition.waitMs);
}

bool ReadAbsentTextCondition(std::string_view arguments, Statement& s) {
  // absent is set before the shared reader runs, so the form and its refusals are exactly those of
  // the present-text reader.
  s.condition.absent = true;
  return ReadTextCondition(arguments, s);
}

bool ReadAbsentPictureCondition(std::string_view arguments, Statement& s) {
  s.condition.absent = true;
  return ReadPictureCondition(arguments, s);
}

// 重复() and 重复( ) repeat without end; otherwise a count of 0 or more.
bool ReadRounds(std::string_view arguments, Statement& s) {
  if (TrimBlanks(arguments).empty()) {
    s.rounds = kEndlessRounds;
    return true;
  }
  // 重复(0) reads as 0 rounds. No written count can produce kEndlessRounds (-1), because the minimum
  // is 0.
  return ReadWholeNumber(arguments, 0, INT32_MAX, s.rounds);
}

bool ReadText(std::string_view arguments, Statement& s) {
  // Only an exactly empty argument text is refused; blanks and commas stay in the file name or
  // reason as written.
  if (arguments.empty()) return false;
  s.text = std::string(arguments);
  return true;
}

using ArgumentReader = bool (*)(std::string_view arguments, Statement& s);

// BlockWords copies these words in this same order, and BlockWordOfLine relies on that to turn a
// row's position here into an index there.
struct WordRow {
  BlockWord word;
  ArgumentReader read;  // nullptr for a word without arguments
};

// The call formats follow the commands' texts: the form, CR LF, what it does.
const std::vector<WordRow>& WordRows() {
  static const std::vector<WordRow> rows{
      {{"如果屏幕有文本",
        "调用格式：如果屏幕有文本(文本) 或 如果屏幕有文本(文本,最长毫秒)\r\n读取一次屏幕上的可见文本，"
        "有这个文本就执行下面的代码，没有就执行否则后面的代码；给了最长毫秒则在这段时间内反复读取，"
        "等它出现。文本中不能有逗号。以结束如果结束",
        Kind::kIf, true, "结束如果", true},
       ReadTextCondition},
      {{"如果屏幕没有文本",
        "调用格式：如果屏幕没有文本(文本) 或 如果屏幕没有文本(文本,最长毫秒)\r\n读取一次屏幕上的可见文本，"
        "没有这个文本就执行下面的代码，有就执行否则后面的代码；给了最长毫秒则在这段时间内反复读取，"
        "等它消失。文本中不能有逗号。以结束如果结束",
        Kind::kIf, true, "结束如果", true},
       ReadAbsentTextCondition},
      {{"如果屏幕有图片",
        "调用格式：如果屏幕有图片(图片文件) 或 如果屏幕有图片(图片文件,相似度) 或 "
        "如果屏幕有图片(图片文件,相似度,最长毫秒)\r\n截取一次屏幕，找到PNG图片就执行下面的代码，"
        "找不到就执行否则后面的代码；相似度为1到100，默认90，空着也是90；给了最长毫秒则在这段时间内"
        "反复截取，等它出现。图片文件的找法与点击屏幕图片相同。以结束如果结束",
        Kind::kIf, true, "结束如果", true},
       ReadPictureCondition},
      {{"如果屏幕没有图片",
        "调用格式：如果屏幕没有图片(图片文件) 或 如果屏幕没有图片(图片文件,相似度) 或 "
        "如果屏幕没有图片(图片文件,相似度,最长毫秒)\r\n截取一次屏幕，找不到PNG图片就执行下面的代码，"
        "找到就执行否则后面的代码；相似度与最长毫秒同如果屏幕有图片，最长毫秒内等它消失。以结束如果结束",
        Kind::kIf, true, "结束如果", true},
       ReadAbsentPictureCondition},
      {{"否则", "调用格式：否则\r\n如果的条件不成立时，执行否则与结束如果之间的代码。一个如果最多有一个否则",
        Kind::kElse, false, "", true},
       nullptr},
      {{"结束如果", "调用格式：结束如果\r\n结束一个如果块", Kind::kEndIf, false, "", false}, nullptr},
      {{"重复",
        "调用格式：重复(次数) 或 重复()\r\n把重复与结束重复之间的代码执行指定的次数；重复()一直执行，"
        "直到跳出重复或停止脚本",
        Kind::kRepeat, true, "结束重复", true},
       ReadRounds},
      {{"结束重复", "调用格式：结束重复\r\n结束一个重复块：回到重复，开始下一次", Kind::kEndRepeat, false, "",
        false},
       nullptr},
      {{"跳出重复", "调用格式：跳出重复\r\n离开最里层的重复，接着执行它的结束重复后面的代码", Kind::kBreak,
        false, "", false},
       nullptr},
      {{"继续重复", "调用格式：继续重复\r\n跳过这一次剩下的代码，开始最里层的重复的下一次", Kind::kContinue,
        false, "", false},
       nullptr},
      {{"运行脚本",
        "调用格式：运行脚本(文件名)\r\n运行另一个脚本文件，运行完后接着执行下面的代码；它出错则这一行出错。"
        "脚本文件先在本脚本所在文件夹中找，再在程序的Wexil文件夹中找",
        Kind::kRunScript, true, "", false},
       ReadText},
      {{"结束脚本", "调用格式：结束脚本\r\n结束这次运行，算作运行完成", Kind::kEndScript, false, "", false},
       nullptr},
      {{"脚本失败", "调用格式：脚本失败(原因)\r\n结束这次运行，算作出错，输出原因", Kind::kFailScript, true, "",
        false},
       ReadText},
  };
  return rows;
}

// The full-width bracket that a line typed with a Chinese input method may hold.
constexpr std::string_view kWideBracket = "（";

const WordRow* RowOfLine(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  const std::string_view body = line.substr(start);
  for (const WordRow& row : WordRows()) {
    const std::string_view word = row.word.word;
    if (body.substr(0, word.size()) != word) continue;
    // A word is whole: 重复执行(…) is not 重复's line. The body starts at a character and the
    // word is whole characters, so the byte after it starts a character too.
    const std::string_view rest = body.substr(word.size());
    // A full-width bracket also ends the word, so 重复（3） is taken as 重复's line and then refused by
    // ArgumentsOf with 重复's call format. Read as a command line instead, it would reach
    // ExecuteScriptLine, which passes a line naming no known command.
    if (rest.empty() || IsBlank(rest[0]) || rest[0] == '(' || rest.substr(0, kWideBracket.size()) == kWideBracket) {
      return &row;
    }
  }
  return nullptr;
}

// The arguments of a word's line, when it has the word's form.
std::optional<std::string_view> ArgumentsOf(std::string_view line, const WordRow& row) {
  // Example: "  重复 ( 3 ) " trims to "重复 ( 3 )", loses the word, skips the blank and yields " 3 ",
  // which ReadRounds reads as 3.
  std::string_view rest = TrimBlanks(line);
  rest.remove_prefix(row.word.word.size());
  if (!row.word.takesArguments) {
    if (!rest.empty()) return std::nullopt;
    return std::string_view();
  }
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  // The line's last ")" closes the arguments, so 脚本失败(找不到(确定)) gives the reason 找不到(确定). "重复()"
  // gives an empty view, which ReadRounds takes as endless.
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return std::nullopt;
  return rest.substr(1, rest.size() - 2);
}

bool IsComment(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // A line of blanks only is not a comment; it goes on to RowOfLine and becomes a command line.
  return i < line.size() && line[i] == '\'';
}

// Reads the lines in order, keeping the blocks that are open; stops at the first fault.
class ProgramReader {
 public:
  explicit ProgramReader(ScriptProgram& program) : program_(program) {}

  void Read() {
    std::vector<Statement>& statements = program_.statements;
    statements.reserve(program_.lines.size());
    for (size_t i = 0; i < program_.lines.size(); ++i) {
      statements.emplace_back();
      // The failing line's half-filled statement is dropped, so statements holds exactly the lines
      // before faultSeenAt.
      if (!ReadLine(static_cast<int>(i), statements.back())) {
        statements.pop_back();
        program_.faultSeenAt = i;
        return;
      }
    }
    // An open block is reported only after every line was read. faultSeenAt is then the line
    // count, while the error's line is the innermost open block's opening line.
    program_.faultSeenAt = program_.lines.size();
    // A block still open at the end: the innermost one, the one a reader closes first.
    if (!open_.empty()) {
      const Statement& opening = statements[static_cast<size_t>(open_.back())];
      Fail(open_.back(), opening.kind == Kind::kIf ? "这个如果没有结束：缺少与它对应的结束如果"
                                                   : "这个重复没有结束：缺少与它对应的结束重复");
    }
  }

 private:
  bool ReadLine(int index, Statement& s) {
    // This counts the blocks open before the line; Else and Close overwrite it with their
    // opening's depth, so those lines sit at the outer level.
    s.depth = static_cast<int>(open_.size());
    const std::string& line = program_.lines[static_cast<size_t>(index)];
    if (IsComment(line)) {
      s.kind = Kind::kComment;
      return true;
    }
    const WordRow* row = RowOfLine(line);
    if (row == nullptr) return true;  // a command line
    s.kind = row->word.kind;
    const std::optional<std::string_view> arguments = ArgumentsOf(line, *row);
    // Example: 否则(1) yields no arguments view, so it fails with the message that 否则 stands alone;
    // a word that takes arguments reports its call format instead.
    if (!arguments || (row->read != nullptr && !row->read(*arguments, s))) {
      if (row->word.takesArguments) return FailArguments(index, row->word.callFormat);
      return Fail(index, "这一行只能写“" + std::string(row->word.word) + "”，不带括号和参数");
    }
    switch (s.kind) {
      case Kind::kIf:
      case Kind::kRepeat: return Open(index, s);
      case Kind::kElse: return Else(index, s);
      case Kind::kEndIf: return Close(index, s, Kind::kIf);
      case Kind::kEndRepeat: return Close(index, s, Kind::kRepeat);
      case Kind::kBreak:
      case Kind::kContinue: return InRepeat(index, s);
      default: return true;
    }
  }

  bool Open(int index, Statement&) {
    // The check comes before the push, so open_ never holds more than kMaxBlockDepth. With 32
    // blocks open, the next opening line is refused and named as level 33.
    if (open_.size() >= static_cast<size_t>(kMaxBlockDepth)) {
      return Fail(index, "如果和重复最多嵌套 " + std::to_string(kMaxBlockDepth) + " 层，这一行是第 " +
                             std::to_string(kMaxBlockDepth + 1) + " 层");
    }
    open_.push_back(index);
    return true;
  }

  bool Else(int index, Statement& s) {
    if (!InnermostIs(index, Kind::kIf, "否则")) return false;
    Statement& opening = At(open_.back());
    if (opening.elseAt >= 0) {
      return Fail(index, "这个如果已经有了否则（第" + std::to_string(opening.elseAt + 1) +
                             "行），一个如果只能有一个否则");
    }
    opening.elseAt = index;
    // 否则 is not pushed onto open_. Its 如果 stays innermost, so the lines after 否则 are one level
    // deeper and 结束如果 still finds its 如果.
    s.open = open_.back();
    s.depth = opening.depth;
    return true;
  }

  bool Close(int index, Statement& s, Kind opener) {
    if (!InnermostIs(index, opener, opener == Kind::kIf ? "结束如果" : "结束重复")) return false;
    const int at = open_.back();
    // Popping first makes the enclosing block innermost for later lines. Both the opening and its
    // 否则 then learn the closing line, so a run can jump to the end from either.
    open_.pop_back();
    Statement& opening = At(at);
    opening.close = index;
    if (opening.elseAt >= 0) At(opening.elseAt).close = index;
    s.open = at;
    s.depth = opening.depth;
    return true;
  }

  bool InRepeat(int index, Statement& s) {
    // The search runs from innermost outward, past any 如果, so 跳出重复 inside a 如果 inside a 重复 binds
    // to that 重复. The statement's depth stays the count of open blocks.
    const auto repeat = std::find_if(open_.rbegin(), open_.rend(),
                                     [&](int at) { return At(at).kind == Kind::kRepeat; });
    if (repeat == open_.rend()) {
      return Fail(index, std::string(s.kind == Kind::kBreak ? "跳出重复" : "继续重复") +
                             "只能写在重复与结束重复之间");
    }
    s.open = *repeat;
    return true;
  }

  // The innermost open block is of the kind `word` closes or continues; else the fault is here.
  bool InnermostIs(int index, Kind opener, const char* word) {
    const char* openerName = opener == Kind::kIf ? "如果" : "重复";
    const bool anyOpen = std::any_of(open_.begin(), open_.end(), [&](int at) { return At(at).kind == opener; });
    if (!anyOpen) return Fail(index, std::string(word) + "前面没有与它对应的" + openerName);
    const int innermost = open_.back();
    if (At(innermost).kind == opener) return true;
    const bool innerIsIf = At(innermost).kind == Kind::kIf;
    return Fail(index, std::string(word) + "之前，第" + std::to_string(innermost + 1) + "行的" +
                           (innerIsIf ? "如果还没有用结束如果结束" : "重复还没有用结束重复结束"));
  }

  // statements is reserved at one per line and gets at most one per line, so it never reallocates
  // and these references stay valid during a ReadLine call.
  Statement& At(int index) { return program_.statements[static_cast<size_t>(index)]; }

  bool Fail(int index, std::string reason) {
    LineFailure failure;
    failure.kind = LineFailure::Kind::kOther;
    failure.text = std::move(reason);
    // Indices are 0-based; ProgramError::line is 1-based.
    program_.error = ProgramError{index + 1, std::move(failure)};
    return false;
  }

  bool FailArguments(int index, std::string_view callFormat) {
    LineFailure failure;
    failure.kind = LineFailure::Kind::kArguments;
    // Because the kind is kArguments, LineFailureReason prints the tidied first line of the word's
    // call format, as it does for a command with bad arguments.
    failure.callFormat = callFormat;
    program_.error = ProgramError{index + 1, std::move(failure)};
    return false;
  }

  ScriptProgram& program_;
  std::vector<int> open_;  // the opening lines of the blocks open now, outermost first
};

}  // namespace

std::string ProgramError::Reason() const {
  constexpr std::string_view kLabel = "原因：";
  const std::string reason = LineFailureReason(failure);
  // A non-empty reason carries the "原因：" label, which is removed here; for kNone the reason is
  // empty and stays empty.
  return reason.compare(0, kLabel.size(), kLabel) == 0 ? reason.substr(kLabel.size()) : reason;
}

bool ScriptProgram::HasBlocks() const {
  return std::any_of(statements.begin(), statements.end(), [](const Statement& s) {
    // Only statements that were read count, so for a faulty program this looks only at the lines
    // before the fault.
    return s.kind != Kind::kCommand && s.kind != Kind::kComment;
  });
}

ScriptProgram ReadScriptProgram(std::string_view scriptText) {
  ScriptProgram program;
  program.lines = SplitText(scriptText, "\r\n");
  ProgramReader(program).Read();
  return program;
}

const std::vector<BlockWord>& BlockWords() {
  static const std::vector<BlockWord> words = [] {
    std::vector<BlockWord> out;
    for (const WordRow& row : WordRows()) out.push_back(row.word);
    return out;
  }();
  return words;
}

const BlockWord* BlockWordOfLine(std::string_view line) {
  if (IsComment(line)) return nullptr;
  const WordRow* row = RowOfLine(line);
  // The row's offset within WordRows is its index in BlockWords, because BlockWords copies the
  // rows one for one in the same order.
  return row == nullptr ? nullptr : &BlockWords()[static_cast<size_t>(row - WordRows().data())];
}

std::string IndentationAfter(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && IsBlank(line[end])) ++end;
  std::string indentation(line.substr(0, end));
  const BlockWord* word = BlockWordOfLine(line);
  // Example: "    重复(3)" gives eight spaces, and "重复(3)" gives a tab because its indentation is
  // empty. 结束如果 and command lines keep the line's own blanks; nothing is taken away.
  if (word == nullptr || !word->opensBody) return indentation;
  const bool spacesOnly = !indentation.empty() && indentation.find('\t') == std::string::npos;
  return indentation + (spacesOnly ? "    " : "\t");
}

}  // namespace lingqiao
