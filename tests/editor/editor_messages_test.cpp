// The editor core's answers to Scintilla's messages, on Chinese text so that every position
// is a byte position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "ui/editor/editor_core.h"

namespace lingqiao::editor {
namespace {

using testing::U8;

// 屏幕点击(100,200) is 21 bytes; with CR LF line 1 starts at 23; 延时(1000) is 12 bytes.
const std::string kScript = U8(u8"屏幕点击(100,200)\r\n延时(1000)");

intptr_t Send(EditorCore& core, unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
  return core.Message(msg, wParam, lParam);
}

intptr_t SendText(EditorCore& core, unsigned msg, uintptr_t wParam, const std::string& text) {
  return core.Message(msg, wParam, reinterpret_cast<intptr_t>(text.c_str()));
}

std::string TextOf(EditorCore& core) {
  std::string text(static_cast<size_t>(Send(core, sci::kGetTextLength)) + 1, '\x7f');
  Send(core, sci::kGetText, text.size(), reinterpret_cast<intptr_t>(text.data()));
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  return text;
}

struct MessageCase {
  const char* name;
  size_t anchor, caret;                    // the selection before
  std::function<intptr_t(EditorCore&)> act;
  intptr_t answer;
  std::string text;                        // the text after
  size_t anchorAfter, caretAfter;
  bool scrolls;                            // asks the window to bring the caret into view
};

TEST(EditorMessages, AnswerAndEffectOfEachMessage) {
  const std::string& s = kScript;
  const std::vector<MessageCase> cases = {
      {"GETTEXTLENGTH counts bytes", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetTextLength); }, 35, s, 0, 0, false},
      {"GETLENGTH", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetLength); }, 35, s, 0, 0, false},
      {"GETLINECOUNT", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetLineCount); }, 2, s, 0, 0, false},
      {"GETCURRENTPOS", 9, 12, [](EditorCore& c) { return Send(c, sci::kGetCurrentPos); }, 12, s, 9, 12, false},
      {"GETSELECTIONSTART with the anchor after the caret", 12, 3, [](EditorCore& c) { return Send(c, sci::kGetSelectionStart); }, 3, s, 12, 3, false},
      {"GETSELECTIONEND with the anchor after the caret", 12, 3, [](EditorCore& c) { return Send(c, sci::kGetSelectionEnd); }, 12, s, 12, 3, false},
      {"LINEFROMPOSITION at a line start", 0, 0, [](EditorCore& c) { return Send(c, sci::kLineFromPosition, 23); }, 1, s, 0, 0, false},
      {"LINEFROMPOSITION inside CR LF", 0, 0, [](EditorCore& c) { return Send(c, sci::kLineFromPosition, 22); }, 0, s, 0, 0, false},
      {"LINEFROMPOSITION before the text", 0, 0, [](EditorCore& c) { return Send(c, sci::kLineFromPosition, static_cast<uintptr_t>(-5)); }, 0, s, 0, 0, false},
      {"LINEFROMPOSITION past the end", 0, 0, [](EditorCore& c) { return Send(c, sci::kLineFromPosition, 999); }, 1, s, 0, 0, false},
      {"POSITIONFROMLINE", 0, 0, [](EditorCore& c) { return Send(c, sci::kPositionFromLine, 1); }, 23, s, 0, 0, false},
      {"POSITIONFROMLINE one past the last line", 0, 0, [](EditorCore& c) { return Send(c, sci::kPositionFromLine, 2); }, 35, s, 0, 0, false},
      {"POSITIONFROMLINE further", 0, 0, [](EditorCore& c) { return Send(c, sci::kPositionFromLine, 3); }, -1, s, 0, 0, false},
      {"POSITIONFROMLINE -1 is the selection's line", 30, 26, [](EditorCore& c) { return Send(c, sci::kPositionFromLine, static_cast<uintptr_t>(-1)); }, 23, s, 30, 26, false},
      {"GETLINEENDPOSITION stops before CR LF", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetLineEndPosition, 0); }, 21, s, 0, 0, false},
      {"GETLINEENDPOSITION of the last line", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetLineEndPosition, 1); }, 35, s, 0, 0, false},
      {"GETLINE without a buffer gives the length with CR LF", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetLine, 0); }, 23, s, 0, 0, false},
      {"GETLINE past the last line", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetLine, 2); }, 0, s, 0, 0, false},
      {"LINELENGTH", 0, 0, [](EditorCore& c) { return Send(c, sci::kLineLength, 1); }, 12, s, 0, 0, false},
      {"GETCHARAT gives the byte as Scintilla's signed char", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetCharAt, 0); }, -27, s, 0, 0, false},
      {"GETCHARAT before the text", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetCharAt, static_cast<uintptr_t>(-1)); }, 0, s, 0, 0, false},
      {"GETCHARAT at the end", 0, 0, [](EditorCore& c) { return Send(c, sci::kGetCharAt, 35); }, 0, s, 0, 0, false},
      {"ADDTEXT inserts at the caret and does not scroll", 0, 12, [](EditorCore& c) { return SendText(c, sci::kAddText, 3, U8(u8"和")); }, 0,
       U8(u8"屏幕点击和(100,200)\r\n延时(1000)"), 15, 15, false},
      {"ADDTEXT keeps the selected text and clears the selection", 0, 6, [](EditorCore& c) { return SendText(c, sci::kAddText, 2, "ab"); }, 0,
       U8(u8"屏幕ab点击(100,200)\r\n延时(1000)"), 8, 8, false},
      {"ADDTEXT takes exactly the length given", 0, 35, [](EditorCore& c) { return SendText(c, sci::kAddText, 2, "\r\nXYZ"); }, 0,
       s + "\r\n", 37, 37, false},
      {"REPLACESEL replaces the selection, caret after", 6, 12, [](EditorCore& c) { return SendText(c, sci::kReplaceSel, 0, U8(u8"截图")); }, 0,
       U8(u8"屏幕截图(100,200)\r\n延时(1000)"), 12, 12, true},
      {"SETSEL", 0, 0, [](EditorCore& c) { return Send(c, sci::kSetSel, 23, 29); }, 0, s, 23, 29, true},
      {"SETSEL with a negative caret selects to the end", 0, 0, [](EditorCore& c) { return Send(c, sci::kSetSel, 0, -1); }, 0, s, 0, 35, true},
      {"SETSEL with a negative anchor leaves no selection", 0, 0, [](EditorCore& c) { return Send(c, sci::kSetSel, static_cast<uintptr_t>(-1), 6); }, 0, s, 6, 6, true},
      {"SETSEL inside a character goes to its start", 0, 0, [](EditorCore& c) { return Send(c, sci::kSetSel, 1, 22); }, 0, s, 0, 21, true},
      {"GOTOPOS drops the selection", 0, 21, [](EditorCore& c) { return Send(c, sci::kGotoPos, 26); }, 0, s, 26, 26, true},
      {"GOTOPOS past the end", 0, 0, [](EditorCore& c) { return Send(c, sci::kGotoPos, 99); }, 0, s, 35, 35, true},
      {"SELECTALL", 3, 3, [](EditorCore& c) { return Send(c, sci::kSelectAll); }, 0, s, 35, 0, false},
      {"CLEAR deletes the selection", 0, 12, [](EditorCore& c) { return Send(c, sci::kClear); }, 0, U8(u8"(100,200)\r\n延时(1000)"), 0, 0, true},
      {"CLEAR without a selection deletes the character after the caret", 6, 6, [](EditorCore& c) { return Send(c, sci::kClear); }, 0,
       U8(u8"屏幕击(100,200)\r\n延时(1000)"), 6, 6, true},
      {"CLEAR before CR LF deletes both", 21, 21, [](EditorCore& c) { return Send(c, sci::kClear); }, 0, U8(u8"屏幕点击(100,200)延时(1000)"), 21, 21, true},
      {"CLEARALL", 3, 9, [](EditorCore& c) { return Send(c, sci::kClearAll); }, 0, "", 0, 0, true},
      {"SETTEXT puts the caret at the start", 30, 30, [](EditorCore& c) { return SendText(c, sci::kSetText, 0, U8(u8"延时(5)")); }, 1, U8(u8"延时(5)"), 0, 0, true},
      {"SETTEXT without a text changes nothing", 30, 30, [](EditorCore& c) { return Send(c, sci::kSetText, 0, 0); }, 0, s, 30, 30, false},
      {"an unknown message answers 0 and changes nothing", 3, 6, [](EditorCore& c) { return Send(c, 2002, 5, 0); }, 0, s, 3, 6, false},
      {"a message number from outside Scintilla's range", 3, 6, [](EditorCore& c) { return Send(c, 0x000C, 0, 0); }, 0, s, 3, 6, false},
  };
  for (const MessageCase& row : cases) {
    SCOPED_TRACE(row.name);
    EditorCore core;
    SendText(core, sci::kSetText, 0, kScript);
    Send(core, sci::kSetSel, row.anchor, static_cast<intptr_t>(row.caret));
    core.TakeScrollToCaret();
    EXPECT_EQ(row.act(core), row.answer);
    EXPECT_EQ(TextOf(core), row.text);
    EXPECT_EQ(Send(core, sci::kGetAnchor), static_cast<intptr_t>(row.anchorAfter));
    EXPECT_EQ(Send(core, sci::kGetCurrentPos), static_cast<intptr_t>(row.caretAfter));
    EXPECT_EQ(core.TakeScrollToCaret(), row.scrolls);
  }
}

TEST(EditorMessages, GetTextFillsTheBufferAndATerminatingZero) {
  EditorCore core;
  SendText(core, sci::kSetText, 0, kScript);
  EXPECT_EQ(Send(core, sci::kGetText, 0, 0), 36) << "no buffer: the size to allocate";

  std::string buffer(40, '#');
  EXPECT_EQ(Send(core, sci::kGetText, 36, reinterpret_cast<intptr_t>(buffer.data())), 35);
  EXPECT_EQ(buffer.substr(0, 35), kScript);
  EXPECT_EQ(buffer[35], '\0');
  EXPECT_EQ(buffer.substr(36), "####") << "nothing written past length + 1";

  buffer.assign(20, '#');
  EXPECT_EQ(Send(core, sci::kGetText, 13, reinterpret_cast<intptr_t>(buffer.data())), 12);
  EXPECT_EQ(buffer.substr(0, 13), U8(u8"屏幕点击") + '\0');
  EXPECT_EQ(buffer[13], '#');

  buffer.assign(4, '#');
  EXPECT_EQ(Send(core, sci::kGetText, 0, reinterpret_cast<intptr_t>(buffer.data())), 0);
  EXPECT_EQ(buffer, "####");
}

TEST(EditorMessages, GetLineCopiesTheLineWithItsLineEndAndNoZero) {
  EditorCore core;
  SendText(core, sci::kSetText, 0, kScript);
  std::string buffer(30, '#');
  EXPECT_EQ(Send(core, sci::kGetLine, 0, reinterpret_cast<intptr_t>(buffer.data())), 23);
  EXPECT_EQ(buffer.substr(0, 24), U8(u8"屏幕点击(100,200)\r\n#"));
  buffer.assign(30, '#');
  EXPECT_EQ(Send(core, sci::kGetLine, 1, reinterpret_cast<intptr_t>(buffer.data())), 12);
  EXPECT_EQ(buffer.substr(0, 13), U8(u8"延时(1000)#"));
}

TEST(EditorMessages, ClipboardMessagesThroughTheCoresOwnClipboard) {
  EditorCore core;
  MemoryClipboard clipboard;
  core.SetClipboard(&clipboard);
  SendText(core, sci::kSetText, 0, kScript);

  Send(core, sci::kSetSel, 0, 12);
  Send(core, sci::kCopy);
  EXPECT_EQ(clipboard.GetText(), U8(u8"屏幕点击"));
  EXPECT_EQ(TextOf(core), kScript);

  Send(core, sci::kSetSel, 23, 29);
  Send(core, sci::kCut);
  EXPECT_EQ(clipboard.GetText(), U8(u8"延时"));
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(100,200)\r\n(1000)"));

  // Pasted line ends of any kind become CR LF.
  clipboard.SetText(U8(u8"甲\n乙\r丙\r\n"));
  Send(core, sci::kPaste);
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(100,200)\r\n甲\r\n乙\r\n丙\r\n(1000)"));
  EXPECT_EQ(Send(core, sci::kGetCurrentPos), 23 + 15);

  // Copy and cut without a selection leave the clipboard alone.
  clipboard.SetText("kept");
  Send(core, sci::kCopy);
  Send(core, sci::kCut);
  EXPECT_EQ(clipboard.GetText(), "kept");
}

TEST(EditorMessages, SavePointAndModifyFlag) {
  EditorCore core;
  EXPECT_EQ(Send(core, sci::kGetModify), 0);
  SendText(core, sci::kSetText, 0, kScript);
  EXPECT_EQ(Send(core, sci::kGetModify), 1);
  EXPECT_EQ(Send(core, sci::kCanUndo), 1);
  Send(core, sci::kSetSavePoint);
  EXPECT_EQ(Send(core, sci::kGetModify), 0);
  SendText(core, sci::kReplaceSel, 0, "x");
  EXPECT_EQ(Send(core, sci::kGetModify), 1);
  Send(core, sci::kUndo);
  EXPECT_EQ(Send(core, sci::kGetModify), 0) << "back at the save point";
  EXPECT_EQ(Send(core, sci::kCanRedo), 1);
  Send(core, sci::kUndo);
  EXPECT_EQ(TextOf(core), "");
  EXPECT_EQ(Send(core, sci::kGetModify), 1);
  // A new change where redo was possible makes the save point unreachable.
  SendText(core, sci::kReplaceSel, 0, "y");
  EXPECT_EQ(Send(core, sci::kCanRedo), 0);
  EXPECT_EQ(Send(core, sci::kGetModify), 1);
  // Emptying the undo history makes the text the saved one.
  Send(core, sci::kEmptyUndoBuffer);
  EXPECT_EQ(Send(core, sci::kGetModify), 0);
  EXPECT_EQ(Send(core, sci::kCanUndo), 0);
  EXPECT_EQ(TextOf(core), "y");
}

TEST(EditorMessages, TheScriptEditorsSettingsTakeEffect) {
  EditorCore core;
  testing::ConfigureLikeScriptEditor(
      [&](unsigned msg, uintptr_t w, intptr_t l) { core.Message(msg, w, l); });
  char font[32] = {};
  EXPECT_EQ(Send(core, sci::kStyleGetFont, sci::kStyleDefault, reinterpret_cast<intptr_t>(font)), 6);
  EXPECT_EQ(std::string(font), U8(u8"宋体"));
  EXPECT_EQ(Send(core, sci::kStyleGetSize, sci::kStyleDefault), 9);
  EXPECT_EQ(Send(core, sci::kStyleGetSize, sci::kStyleVbComment), 9) << "styles take the base size";
  EXPECT_EQ(Send(core, sci::kStyleGetFore, sci::kStyleVbNumber), 0x000080);
  EXPECT_EQ(Send(core, sci::kStyleGetBack, sci::kStyleVbNumber), 0xFFFFFF);
  EXPECT_EQ(Send(core, sci::kStyleGetBack, sci::kStyleLineNumber), 0xECECEC);
  EXPECT_EQ(Send(core, sci::kStyleGetSize, sci::kStyleLineNumber), 10);
  EXPECT_EQ(Send(core, sci::kGetMarginTypeN, 1), sci::kMarginNumber);
  EXPECT_EQ(Send(core, sci::kGetMarginWidthN, 1), 20);
  EXPECT_EQ(Send(core, sci::kGetMarginMaskN, 1), 4);
  EXPECT_EQ(Send(core, sci::kGetMarginCursorN, 1), sci::kCursorReverseArrow);
  EXPECT_EQ(Send(core, sci::kGetMarginWidthN, 0), 0);
  EXPECT_EQ(Send(core, sci::kGetLexer), sci::kLexerVb);
  EXPECT_EQ(Send(core, sci::kGetEolMode), sci::kEolCrLf);
  EXPECT_EQ(Send(core, sci::kGetCodePage), sci::kCodePageUtf8);
  EXPECT_EQ(Send(core, sci::kGetTabWidth), 4);
  EXPECT_EQ(Send(core, sci::kGetCaretLineVisible), 0);
  EXPECT_EQ(Send(core, sci::kGetCaretLineBack), 0x6B75F5);
  EXPECT_EQ(Send(core, sci::kGetStyleBits), 5);
  char value[8] = {};
  EXPECT_EQ(Send(core, sci::kGetProperty, reinterpret_cast<uintptr_t>("styling.within.preprocessor"),
                 reinterpret_cast<intptr_t>(value)), 1);
  EXPECT_STREQ(value, "1");
  // Words of both lists are coloured; the script's own commands are not keywords.
  SendText(core, sci::kSetText, 0, U8(u8"手动变量 跳转： 屏幕点击(1,2)"));
  EXPECT_EQ(Send(core, sci::kGetStyleAt, 0), sci::kStyleVbKeyword);
  EXPECT_EQ(Send(core, sci::kGetStyleAt, 13), sci::kStyleVbKeyword2);
  EXPECT_EQ(Send(core, sci::kGetStyleAt, 23), sci::kStyleVbIdentifier);
}

TEST(EditorMessages, NamesAndWordsGivenInCodePage936AreReadAsChinese) {
  EditorCore core;
  const std::string songGbk = "\xCB\xCE\xCC\xE5";          // 宋体
  const std::string wordGbk = "\xCA\xD6\xB6\xAF\xB1\xE4\xC1\xBF";  // 手动变量
  SendText(core, sci::kStyleSetFont, sci::kStyleLineNumber, songGbk);
  Send(core, sci::kSetLexer, sci::kLexerVb);
  SendText(core, sci::kSetKeywords, 0, wordGbk);
  char font[32] = {};
  Send(core, sci::kStyleGetFont, sci::kStyleLineNumber, reinterpret_cast<intptr_t>(font));
  EXPECT_EQ(std::string(font), U8(u8"宋体"));
  SendText(core, sci::kSetText, 0, U8(u8"手动变量"));
  EXPECT_EQ(Send(core, sci::kGetStyleAt, 0), sci::kStyleVbKeyword);
}

}  // namespace
}  // namespace lingqiao::editor
