// The Visual Basic styling as style bytes: each token kind of the lexer, keyword lists without
// regard to letter case, and restyling after edits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor_test_support.h"
#include "ui/editor/editor_core.h"

namespace lingqiao::editor {
namespace {

using testing::U8;
using Tokens = std::vector<std::pair<std::string, int>>;

constexpr int D = sci::kStyleVbDefault, C = sci::kStyleVbComment, N = sci::kStyleVbNumber,
              K = sci::kStyleVbKeyword, S = sci::kStyleVbString, P = sci::kStyleVbPreprocessor,
              O = sci::kStyleVbOperator, I = sci::kStyleVbIdentifier, T = sci::kStyleVbDate,
              E = sci::kStyleVbStringEol, K2 = sci::kStyleVbKeyword2;

void Configure(EditorCore& core) {
  testing::ConfigureLikeScriptEditor([&](unsigned msg, uintptr_t w, intptr_t l) { core.Message(msg, w, l); });
}

// The style of every byte, compared token by token so that a failure names the token.
void ExpectStyles(EditorCore& core, size_t from, const Tokens& tokens) {
  size_t pos = from;
  for (const auto& [text, style] : tokens) {
    for (size_t i = 0; i < text.size(); ++i, ++pos) {
      EXPECT_EQ(core.Message(sci::kGetStyleAt, pos), style) << "token \"" << text << "\" byte " << i;
    }
  }
}

std::string Join(const Tokens& tokens) {
  std::string text;
  for (const auto& token : tokens) text += token.first;
  return text;
}

TEST(EditorStyling, EachTokenKindHasItsStyle) {
  const std::vector<Tokens> lines = {
      {{U8(u8"屏幕点击"), I}, {"(", O}, {"100", N}, {",", O}, {"200", N}, {")", O}},
      {{U8(u8"延时"), I}, {"(", O}, {"1000", N}, {")", O}, {" ", D}, {U8(u8"' 等一秒 \"x\""), C}},
      {{"REM anything 1 \"a\"", C}},
      {{"  ", D}, {"rem", C}},
      {{"remark", I}, {" ", D}, {"=", O}, {" ", D}, {"1.5E+3!", N}, {" ", D}, {"+", O}, {" ", D}, {"&H1F&", N},
       {" ", D}, {"-", O}, {" ", D}, {".5", N}, {" ", D}, {"&O17", N}},
      {{U8(u8"文本输入"), I}, {"(", O}, {U8(u8"\"他说\"\"好\"\"\""), S}, {")", O}},
      {{"x", I}, {" ", D}, {"=", O}, {" ", D}, {U8(u8"\"没有结束"), E}},
      {{"#If", P}, {" ", D}, {"DEBUG", I}, {" ", D}, {"Then", I}},
      {{"  ", D}, {"#Const", P}, {" ", D}, {"X", I}, {" ", D}, {"=", O}, {" ", D}, {"1", N}},
      {{"d", I}, {" ", D}, {"=", O}, {" ", D}, {"#1/2/2024#", T}, {" ", D}, {"#", O}},
      {{U8(u8"手动变量"), K}, {" ", D}, {U8(u8"跳转："), K2}, {" ", D}, {U8(u8"DIV点击："), K2}, {" ", D},
       {U8(u8"div点击："), K2}, {" ", D}, {U8(u8"手动输入"), I}, {"()", O}},
      {{"a_1", I}, {"$", O}, {" ", D}, {"_b", I}, {"\t", D}, {U8(u8"（全角）"), I}},
  };
  EditorCore core;
  Configure(core);
  std::string text;
  for (const Tokens& line : lines) text += Join(line) + "\r\n";
  core.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
  size_t pos = 0;
  for (const Tokens& line : lines) {
    SCOPED_TRACE(Join(line));
    ExpectStyles(core, pos, line);
    pos += Join(line).size();
    ExpectStyles(core, pos, {{"\r\n", D}});
    pos += 2;
  }
}

TEST(EditorStyling, WholePreprocessorLinesWithoutTheProperty) {
  EditorCore core;
  Configure(core);
  core.Message(sci::kSetProperty, reinterpret_cast<uintptr_t>("styling.within.preprocessor"),
               reinterpret_cast<intptr_t>("0"));
  const Tokens line = {{"#If DEBUG Then", P}};
  core.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(Join(line).c_str()));
  ExpectStyles(core, 0, line);
}

TEST(EditorStyling, EditsRestyleTheirLinesAndNoOthers) {
  EditorCore core;
  Configure(core);
  const std::string text = U8(u8"屏幕点击(1,2)\r\n延时(5)\r\n\"a\"");
  core.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
  // A quote typed at the start of line 1 makes it a string the line end closes.
  core.SetSelection(19, 19);
  core.TypeText("\"");
  ExpectStyles(core, 0, {{U8(u8"屏幕点击"), I}, {"(", O}});
  ExpectStyles(core, 19, {{U8(u8"\"延时(5)"), E}, {"\r\n", D}, {"\"a\"", S}});
  // Its removal by undo restyles it back.
  core.Undo();
  ExpectStyles(core, 19, {{U8(u8"延时"), I}, {"(", O}, {"5", N}, {")", O}, {"\r\n", D}, {"\"a\"", S}});
  // Joining two lines styles the joined line as one.
  core.SetSelection(17, 19);
  core.TypeText("'");
  ExpectStyles(core, 0, {{U8(u8"屏幕点击"), I}, {"(", O}, {"1", N}, {",", O}, {"2", N}, {")", O}, {U8(u8"'延时(5)"), C}});
  // A keyword list set later restyles the text already there.
  core.Message(sci::kSetKeywords, 1, reinterpret_cast<intptr_t>(U8(u8"屏幕点击").c_str()));
  ExpectStyles(core, 0, {{U8(u8"屏幕点击"), K2}});
}

TEST(EditorStyling, NoLexerLeavesEveryByteInTheDefaultStyle) {
  EditorCore core;
  Configure(core);
  const std::string text = U8(u8"延时(5) ' x");
  core.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
  EXPECT_EQ(core.Message(sci::kGetStyleAt, 0), I);
  core.Message(sci::kSetLexer, sci::kLexerContainer);
  ExpectStyles(core, 0, {{text, D}});
  core.TypeText("1");
  ExpectStyles(core, 0, {{"1" + text, D}});
}

}  // namespace
}  // namespace lingqiao::editor
