// Reading a script into a program: every form of the block lines, every misuse, comments and
// indentation, and scripts without blocks read into the plain line list they always were.
#include "engine/script_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script_line.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

using Kind = StatementKind;

// One token per line, the line's depth as dots before it; links name 1-based lines:
//   c  a command line       '  a comment
//   if T|P[!] subject [similarity] [wait] else=N end=N    (! for 没有)
//   else if=N end=N   endif if=N   rep N|∞ end=N   endrep rep=N   break rep=N   continue rep=N
//   run name   endscript   fail reason
std::string Token(const Statement& s) {
  auto line = [](int index) { return std::to_string(index + 1); };
  switch (s.kind) {
    case Kind::kCommand: return "c";
    case Kind::kComment: return "'";
    case Kind::kIf: {
      const ScreenCondition& c = s.condition;
      std::string t = std::string("if ") + (c.kind == ScreenCondition::Kind::kText ? "T" : "P") +
                      (c.absent ? "!" : "") + " " + c.subject;
      if (c.kind == ScreenCondition::Kind::kPicture) t += " " + std::to_string(c.similarity);
      t += " " + std::to_string(c.waitMs);
      return t + " else=" + (s.elseAt < 0 ? "-" : line(s.elseAt)) + " end=" + line(s.close);
    }
    case Kind::kElse: return "else if=" + line(s.open) + " end=" + line(s.close);
    case Kind::kEndIf: return "endif if=" + line(s.open);
    case Kind::kRepeat:
      return "rep " + (s.rounds == kEndlessRounds ? std::string("∞") : std::to_string(s.rounds)) +
             " end=" + line(s.close);
    case Kind::kEndRepeat: return "endrep rep=" + line(s.open);
    case Kind::kBreak: return "break rep=" + line(s.open);
    case Kind::kContinue: return "continue rep=" + line(s.open);
    case Kind::kRunScript: return "run " + s.text;
    case Kind::kEndScript: return "endscript";
    case Kind::kFailScript: return "fail " + s.text;
  }
  return "?";
}

std::string Shape(const ScriptProgram& program) {
  std::string shape;
  for (const Statement& s : program.statements) {
    if (!shape.empty()) shape += " | ";
    shape += std::string(static_cast<size_t>(s.depth), '.') + Token(s);
  }
  return shape;
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

TEST(ReadScriptProgram, EveryFormOfTheBlockLines) {
  const struct {
    std::string script;
    const char* shape;
  } cases[] = {
      // Conditions, with and without 否则 and a wait.
      {Lines({"如果屏幕有文本(设置)", "屏幕点击(1,2)", "结束如果"}), "if T 设置 0 else=- end=3 | .c | endif if=1"},
      {Lines({"如果屏幕有文本(设置,3000)", "否则", "延时(5)", "结束如果"}),
       "if T 设置 3000 else=2 end=4 | else if=1 end=4 | .c | endif if=1"},
      {Lines({"如果屏幕没有文本(登录, 500 )", "结束如果"}), "if T! 登录 500 else=- end=2 | endif if=1"},
      {Lines({"如果屏幕有文本(设置,)", "结束如果"}), "if T 设置 0 else=- end=2"
                                                    " | endif if=1"},  // a trailing empty piece is dropped
      {Lines({"如果屏幕有文本( 设置 )", "结束如果"}), "if T  设置  0 else=- end=2 | endif if=1"},  // as written
      {Lines({"如果屏幕有图片(按钮.png)", "结束如果"}), "if P 按钮.png 90 0 else=- end=2 | endif if=1"},
      {Lines({"如果屏幕有图片(按钮.png,80)", "结束如果"}), "if P 按钮.png 80 0 else=- end=2 | endif if=1"},
      {Lines({"如果屏幕有图片(按钮.png,80,2000)", "结束如果"}),
       "if P 按钮.png 80 2000 else=- end=2 | endif if=1"},
      {Lines({"如果屏幕有图片(按钮.png,,2000)", "结束如果"}), "if P 按钮.png 90 2000 else=- end=2 | endif if=1"},
      {Lines({"如果屏幕没有图片(弹窗.png,100,0)", "结束如果"}), "if P! 弹窗.png 100 0 else=- end=2 | endif if=1"},
      // Repeats, endless and counted, with 跳出重复 and 继续重复 inside conditions.
      {Lines({"重复(3)", "屏幕点击(1,2)", "结束重复"}), "rep 3 end=3 | .c | endrep rep=1"},
      {Lines({"重复(0)", "结束重复"}), "rep 0 end=2 | endrep rep=1"},
      {Lines({"重复( 20 )", "结束重复"}), "rep 20 end=2 | endrep rep=1"},
      {Lines({"重复()", "如果屏幕有文本(完成)", "跳出重复", "否则", "继续重复", "结束如果", "结束重复"}),
       "rep ∞ end=7 | .if T 完成 0 else=4 end=6 | ..break rep=1 | .else if=2 end=6 | ..continue rep=1"
       " | .endif if=2 | endrep rep=1"},
      {Lines({"重复( )", "结束重复"}), "rep ∞ end=2 | endrep rep=1"},
      // 跳出重复 belongs to the innermost repeat.
      {Lines({"重复(2)", "重复(3)", "跳出重复", "结束重复", "跳出重复", "结束重复"}),
       "rep 2 end=6 | .rep 3 end=4 | ..break rep=2 | .endrep rep=2 | .break rep=1 | endrep rep=1"},
      // The lines that end or leave a run, anywhere; their arguments as written, brackets and all.
      {Lines({"运行脚本(登录.Wexil)", "结束脚本", "脚本失败(没有登录(密码错), 请重试)"}),
       "run 登录.Wexil | endscript | fail 没有登录(密码错), 请重试"},
      {Lines({"运行脚本 (子 脚本.Wexil) "}), "run 子 脚本.Wexil"},
      // Indentation: spaces and tabs before any line, blanks after the words.
      {Lines({"\t如果屏幕有文本(设置)", "    \t屏幕点击(1,2)", "  否则  ", "\t\t' 注释", "结束如果\t"}),
       "if T 设置 0 else=3 end=5 | .c | else if=1 end=5 | .' | endif if=1"},
      // A text may hold brackets: the arguments end at the line's last ")".
      {Lines({"如果屏幕有文本(确定(Y))", "结束如果"}), "if T 确定(Y) 0 else=- end=2 | endif if=1"},
      {std::string(), ""},
  };
  // Blocks nest, 32 deep.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptProgram program = ReadScriptProgram(c.script);
    ASSERT_FALSE(program.error) << program.error->line << " " << program.error->Reason();
    EXPECT_EQ(Shape(program), c.shape);
    EXPECT_EQ(program.lines, SplitText(c.script, "\r\n"));
  }
  std::string deep;
  for (int i = 0; i < kMaxBlockDepth; ++i) deep += (i % 2 ? "重复(2)\r\n" : "如果屏幕有文本(a)\r\n");
  for (int i = kMaxBlockDepth; i-- > 0;) deep += (i % 2 ? "结束重复\r\n" : "结束如果\r\n");
  const ScriptProgram program = ReadScriptProgram(deep);
  ASSERT_FALSE(program.error);
  EXPECT_EQ(program.statements[kMaxBlockDepth - 1].depth, kMaxBlockDepth - 1);
  EXPECT_EQ(program.statements[kMaxBlockDepth - 1].close, kMaxBlockDepth);
  EXPECT_EQ(program.statements[0].close, 2 * kMaxBlockDepth - 1);
}

TEST(ReadScriptProgram, EveryMisuseNamesItsLine) {
  const std::string ifFormat = "参数的格式不对，调用格式：如果屏幕有文本(文本) 或 如果屏幕有文本(文本,最长毫秒)";
  const std::string pictureFormat =
      "参数的格式不对，调用格式：如果屏幕有图片(图片文件) 或 如果屏幕有图片(图片文件,相似度) 或 "
      "如果屏幕有图片(图片文件,相似度,最长毫秒)";
  const std::string repeatFormat = "参数的格式不对，调用格式：重复(次数) 或 重复()";
  std::string tooDeep;
  for (int i = 0; i <= kMaxBlockDepth; ++i) tooDeep += "重复(1)\r\n";
  const struct {
    std::string script;
    int line;
    std::string reason;
  } cases[] = {
      // Blocks left open: the opening line, the innermost first.
      {Lines({"如果屏幕有文本(设置)", "屏幕点击(1,2)"}), 1, "这个如果没有结束：缺少与它对应的结束如果"},
      {Lines({"重复(3)", "如果屏幕有文本(a)", "结束如果"}), 1, "这个重复没有结束：缺少与它对应的结束重复"},
      {Lines({"重复(3)", "如果屏幕有文本(a)", "结束重复"}), 3, "结束重复之前，第2行的如果还没有用结束如果结束"},
      {Lines({"如果屏幕有文本(a)", "重复(3)"}), 2, "这个重复没有结束：缺少与它对应的结束重复"},
      // Closing lines with nothing to close.
      {Lines({"屏幕点击(1,2)", "结束如果"}), 2, "结束如果前面没有与它对应的如果"},
      {Lines({"结束重复"}), 1, "结束重复前面没有与它对应的重复"},
      {Lines({"否则"}), 1, "否则前面没有与它对应的如果"},
      {Lines({"重复(2)", "否则", "结束重复"}), 2, "否则前面没有与它对应的如果"},
      {Lines({"如果屏幕有文本(a)", "重复(2)", "否则"}), 3, "否则之前，第2行的重复还没有用结束重复结束"},
      {Lines({"如果屏幕有文本(a)", "重复(2)", "结束如果"}), 3, "结束如果之前，第2行的重复还没有用结束重复结束"},
      {Lines({"如果屏幕有文本(a)", "否则", "延时(1)", "否则", "结束如果"}), 4,
       "这个如果已经有了否则（第2行），一个如果只能有一个否则"},
      // 跳出重复 and 继续重复 outside a repeat, a sub-script's lines included.
      {Lines({"跳出重复"}), 1, "跳出重复只能写在重复与结束重复之间"},
      {Lines({"如果屏幕有文本(a)", "继续重复", "结束如果"}), 2, "继续重复只能写在重复与结束重复之间"},
      {Lines({"重复(2)", "结束重复", "跳出重复"}), 3, "跳出重复只能写在重复与结束重复之间"},
      // Counts.
      {Lines({"重复(abc)", "结束重复"}), 1, repeatFormat},
      {Lines({"重复(-1)", "结束重复"}), 1, repeatFormat},
      {Lines({"重复(1.5)", "结束重复"}), 1, repeatFormat},
      {Lines({"重复(３)", "结束重复"}), 1, repeatFormat},
      {Lines({"重复(99999999999)", "结束重复"}), 1, repeatFormat},
      {Lines({"重复(1,2)", "结束重复"}), 1, repeatFormat},
      {Lines({"重复"}), 1, repeatFormat},
      // The forms of the other words.
      {Lines({"如果屏幕有文本()", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本(,100)", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本(a,b)", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本(a,1,2)", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本(a,-1)", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本（设置）", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本(设置", "结束如果"}), 1, ifFormat},
      {Lines({"如果屏幕有文本"}), 1, ifFormat},
      {Lines({"如果屏幕有图片(按钮.png,0)", "结束如果"}), 1, pictureFormat},
      {Lines({"如果屏幕有图片(按钮.png,101)", "结束如果"}), 1, pictureFormat},
      {Lines({"如果屏幕有图片(按钮.png,90,x)", "结束如果"}), 1, pictureFormat},
      {Lines({"如果屏幕有图片(按钮.png,90,1,2)", "结束如果"}), 1, pictureFormat},
      {Lines({"如果屏幕有图片(,90)", "结束如果"}), 1, pictureFormat},
      {Lines({"运行脚本()"}), 1, "参数的格式不对，调用格式：运行脚本(文件名)"},
      {Lines({"脚本失败()"}), 1, "参数的格式不对，调用格式：脚本失败(原因)"},
      {Lines({"结束脚本()"}), 1, "这一行只能写“结束脚本”，不带括号和参数"},
      {Lines({"重复(1)", "结束重复 x"}), 2, "这一行只能写“结束重复”，不带括号和参数"},
      {Lines({"否则()"}), 1, "这一行只能写“否则”，不带括号和参数"},
      // Too deep: the line that opens the 33rd block.
      {tooDeep, kMaxBlockDepth + 1, "如果和重复最多嵌套 32 层，这一行是第 33 层"},
      // The first fault seen while reading top to bottom wins; a block left open is seen at the end.
      {Lines({"如果屏幕有文本(a)", "重复(x)"}), 2, repeatFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptProgram program = ReadScriptProgram(c.script);
    ASSERT_TRUE(program.error);
    EXPECT_EQ(program.error->line, c.line);
    EXPECT_EQ(program.error->Reason(), c.reason);
    EXPECT_EQ(LineFailureReason(program.error->failure), "原因：" + c.reason);
    // The lines before the fault were read; the fault's own line was not.
    EXPECT_LE(program.statements.size(), program.faultSeenAt);
  }
}

// A line is a block word's line only when the word is whole and comes first; everything else is
// a command line, handed on as it stands.
TEST(ReadScriptProgram, ScriptsWithoutBlocksAreTheirLinesAsTheyStand) {
  const std::string scripts[] = {
      "",
      "屏幕点击(100,200)",
      "屏幕点击(100,200)\r\n",
      "屏幕点击(100,200)\r\n\r\n",
      "延时(5)\r\n\r\n延时(5)\r\n",                      // an empty line in the middle, as always
      "  \r\n\t\r\n",                                     // lines of blanks too
      "屏幕点击(1,2)\n延时(5)\r\n",                       // a lone line feed stays inside its line
      "重复执行(3)\r\n如果屏幕有文本吗(a)\r\n结束如果了\r\n否则的话\r\n",
      "abc如果屏幕有文本(a)\r\n你好重复(3)\r\n  x结束重复\r\n",
      "屏幕点击 (1,2)\r\n(1,2)\r\n未知命令(1)\r\n执行命令(echo (hi))\r\n",
      "点击屏幕文本(设置)\r\n等待屏幕文本(设置,5000)\r\n点击屏幕图片(按钮.png,80)\r\n",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    const ScriptProgram program = ReadScriptProgram(script);
    ASSERT_FALSE(program.error);
    EXPECT_FALSE(program.HasBlocks());
    EXPECT_EQ(program.lines, SplitText(script, "\r\n"));
    ASSERT_EQ(program.statements.size(), program.lines.size());
    for (const Statement& s : program.statements) {
      EXPECT_EQ(s.kind, Kind::kCommand);
      EXPECT_EQ(s.depth, 0);
    }
  }
}

TEST(ReadScriptProgram, CommentsAreSkippedInEveryScript) {
  const ScriptProgram program = ReadScriptProgram(Lines({"' 开始", "   '屏幕点击(1,2)", "\t'", "屏幕点击(1,2) ' 不是注释"}));
  ASSERT_FALSE(program.error);
  EXPECT_EQ(Shape(program), "' | ' | ' | c");
  EXPECT_FALSE(program.HasBlocks());
  // A comment may hold block words: it opens nothing.
  EXPECT_FALSE(ReadScriptProgram(Lines({"'如果屏幕有文本(a)"})).error);
}

TEST(BlockWords, WordsFormsAndIndentation) {
  for (const BlockWord& word : BlockWords()) {
    SCOPED_TRACE(std::string(word.word));
    const std::string line = std::string(word.word) + (word.takesArguments ? "(x)" : "");
    EXPECT_EQ(BlockWordOfLine("\t " + line), &word);
    EXPECT_EQ(word.callFormat.substr(0, 10 + word.word.size()), "调用格式：" + std::string(word.word));
    EXPECT_NE(word.callFormat.find("\r\n"), std::string_view::npos);
    EXPECT_TRUE(word.closedBy.empty() || word.opensBody);
  }
  EXPECT_EQ(BlockWordOfLine("'重复(3)"), nullptr);
  EXPECT_EQ(BlockWordOfLine("重复执行(3)"), nullptr);
  EXPECT_EQ(BlockWordOfLine("屏幕点击(1,2)"), nullptr);
  const struct {
    const char* line;
    const char* after;
  } cases[] = {
      {"屏幕点击(1,2)", ""},
      {"\t屏幕点击(1,2)", "\t"},
      {"  \t延时(5)", "  \t"},
      {"重复(3)", "\t"},
      {"\t如果屏幕有文本(a)", "\t\t"},
      {"    否则", "        "},  // indented with spaces: four more
      {"  \t否则", "  \t\t"},
      {"结束如果", ""},
      {"\t跳出重复", "\t"},
      {"\t'如果屏幕有文本(a)", "\t"},
      {"   ", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(IndentationAfter(c.line), c.after) << c.line;
}

}  // namespace
}  // namespace lingqiao
