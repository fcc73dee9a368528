// The editor control in a real window: typed characters, keys with real key state, the
// system clipboard, the IME, the UTF-16 text messages and the notification to the parent.
#include <windows.h>

#include <imm.h>

#include <string>
#include <vector>

#include "editor_window_fixture.h"

namespace lingqiao::editor {
namespace {

using testing::U8;

TEST_F(EditorWindow, TypedAsciiAndChineseArriveAsUtf8) {
  Type(u"延时(1000)\r屏幕点击(1,2)");
  EXPECT_EQ(Text(), U8(u8"延时(1000)\r\n屏幕点击(1,2)"));
  EXPECT_EQ(Caret(), 12 + 2 + 17);
  // A character beyond U+FFFF comes as a surrogate pair; a lone low surrogate is dropped.
  Send(sci::kSetText, 0, reinterpret_cast<LPARAM>(""));
  Type(u"\xD840\xDC00" u"a");
  Send(WM_CHAR, 0xDC00, 1);
  EXPECT_EQ(Text(), "\xF0\xA0\x80\x80" "a");
  EXPECT_EQ(Caret(), 5);
  // Control characters from Ctrl+letters and Backspace's own WM_CHAR insert nothing.
  Type(u"\x01\x08\x1b\x7f");
  EXPECT_EQ(Text(), "\xF0\xA0\x80\x80" "a");
  Type(u"\t");
  EXPECT_EQ(Text(), "\xF0\xA0\x80\x80" "a\t");
}

// Enter, as the keyboard brings it (a carriage return by WM_CHAR), with the script editor's
// settings: the line's indentation, one level more after a block's opening line, one undo.
TEST_F(EditorWindow, EnterKeepsTheIndentationAndIndentsAfterABlocksOpeningLine) {
  Type(u"\t如果屏幕有文本(设置)\r屏幕点击(1,2)\r重复(3)\r");
  const std::string text = U8(u8"\t如果屏幕有文本(设置)\r\n\t\t屏幕点击(1,2)\r\n\t\t重复(3)\r\n\t\t\t");
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(Caret(), static_cast<LRESULT>(text.size()));
  // One Ctrl+Z takes the line end and its indentation back together.
  const std::string opening = U8(u8"\t\t重复(3)");
  Load(opening);
  Send(sci::kGotoPos, static_cast<WPARAM>(opening.size()));
  Type(u"\r");
  EXPECT_EQ(Text(), opening + "\r\n\t\t\t");
  Key('Z', false, true);
  EXPECT_EQ(Text(), opening);
}

TEST_F(EditorWindow, KeysMoveSelectAndEdit) {
  const std::string text = U8(u8"屏幕点击(1,2)\r\n模拟按键(1000)");  // line 1 starts at 19, ends at 37
  struct Step {
    WPARAM key;
    bool shift, ctrl;
    LRESULT anchor, caret;
  };
  const std::vector<Step> steps = {
      {VK_RIGHT, false, false, 3, 3},   {VK_RIGHT, true, false, 3, 6},   {VK_END, true, false, 3, 17},
      {VK_LEFT, false, false, 3, 3},    {VK_RIGHT, false, true, 12, 12}, {VK_DOWN, false, false, 31, 31},
      {VK_HOME, false, false, 19, 19},  {VK_END, true, true, 19, 37},    {VK_HOME, true, true, 19, 0},
      {VK_NEXT, false, false, 19, 19},  {VK_PRIOR, true, false, 19, 0},  {'A', false, true, 37, 0},
      {VK_LEFT, false, false, 0, 0},
  };
  Load(text);
  for (const Step& step : steps) {
    Key(step.key, step.shift, step.ctrl);
    EXPECT_EQ(Anchor(), step.anchor) << "key " << step.key;
    EXPECT_EQ(Caret(), step.caret) << "key " << step.key;
  }
  // Editing keys, and undo and redo by Ctrl+Z and Ctrl+Y.
  Key(VK_END);
  Key(VK_BACK);
  Key(VK_BACK);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1,\r\n模拟按键(1000)"));
  Send(sci::kGotoPos, 0);
  Key(VK_DELETE);
  Type(u"\r");
  EXPECT_EQ(Text(), U8(u8"\r\n幕点击(1,\r\n模拟按键(1000)"));
  Key('Z', false, true);
  EXPECT_EQ(Text(), U8(u8"幕点击(1,\r\n模拟按键(1000)"));
  Key('Z', false, true);
  Key('Z', false, true);
  EXPECT_EQ(Text(), text);
  Key('Y', false, true);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1,\r\n模拟按键(1000)"));
  EXPECT_EQ(Caret(), 15);
  Key(VK_BACK, false, true);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1\r\n模拟按键(1000)")) << "Ctrl+Backspace takes the punctuation run";
  Key(VK_DELETE, false, true);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1模拟按键(1000)")) << "Ctrl+Delete takes the line end";
  Key('Z', false, true);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1\r\n模拟按键(1000)"));
  Key('Z', true, true);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1模拟按键(1000)")) << "Ctrl+Shift+Z redoes";
}

std::u16string ClipboardText(HWND owner) {
  std::u16string text;
  if (!OpenClipboard(owner)) return u"<clipboard busy>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(HWND owner, std::u16string_view text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  auto* units = static_cast<char16_t*>(GlobalLock(data));
  text.copy(units, text.size());
  units[text.size()] = 0;
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
}

TEST_F(EditorWindow, ClipboardRoundTripInUnicode) {
  Load(U8(u8"屏幕点击(1,2)\r\n延时(1000)"));
  Send(sci::kSetSel, 0, 12);
  Key('C', false, true);
  EXPECT_EQ(ClipboardText(parent_), u"屏幕点击");

  Send(sci::kSetSel, 19, 25);
  Key('X', false, true);
  EXPECT_EQ(ClipboardText(parent_), u"延时");
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1,2)\r\n(1000)"));

  // Text from another program, with LF line ends and a character beyond U+FFFF.
  SetClipboardText(parent_, u"甲\n\xD840\xDC00");
  Key('V', false, true);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(1,2)\r\n甲\r\n") + "\xF0\xA0\x80\x80" + "(1000)");
  EXPECT_EQ(Caret(), 19 + 3 + 2 + 4);

  // Ctrl+Insert and Shift+Insert as copy and paste; SCI_ messages the same.
  Send(sci::kSetSel, 0, 6);
  Key(VK_INSERT, false, true);
  Send(sci::kGotoPos, 0);
  Key(VK_INSERT, true, false);
  EXPECT_EQ(Text().substr(0, 12), U8(u8"屏幕屏幕"));
  Send(sci::kSetSel, 0, 3);
  Send(sci::kCut);
  EXPECT_EQ(ClipboardText(parent_), u"屏");
}

TEST_F(EditorWindow, StandardTextMessagesInUtf16) {
  Load(U8(u8"延时(1000)\r\n") + "\xF0\xA0\x80\x80");
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 8 + 2 + 2) << "UTF-16 units, the pair as two";
  wchar_t buffer[32];
  EXPECT_EQ(Send(WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer)), 12);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"延时(1000)\r\n\xD840\xDC00");
  EXPECT_EQ(Send(WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"延时");

  // An ANSI caller (code page 936 here) gets the text converted by the system.
  char ansi[32] = {};
  SendMessageA(editor_, WM_GETTEXT, sizeof(ansi), reinterpret_cast<LPARAM>(ansi));
  EXPECT_EQ(std::string(ansi).substr(0, 4), "\xD1\xD3\xCA\xB1");  // 延时

  // The edit commands other programs send to text controls.
  Send(sci::kSetSel, 0, 6);
  Send(WM_CUT);
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 10);
  EXPECT_EQ(Send(WM_UNDO), TRUE);
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 12);

  EXPECT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"屏幕点击(5,6)")), TRUE);
  EXPECT_EQ(Text(), U8(u8"屏幕点击(5,6)"));
  EXPECT_EQ(Send(sci::kGetStyleAt, 12), sci::kStyleVbOperator) << "styled like any other text";
  Send(WM_SETTEXT, 0, 0);
  EXPECT_EQ(Text(), "");
}

TEST_F(EditorWindow, ReleasingTheLeftButtonNotifiesTheParentAfterTheCaretMoved) {
  Load(U8(u8"屏幕点击(1,2)\r\n延时(1000)\r\n模拟按键(4)"));  // line 2 starts at 33
  Mouse(WM_LBUTTONDOWN, PointOf(36));
  EXPECT_TRUE(g_notifications.empty()) << "not on the press";
  Mouse(WM_LBUTTONUP, PointOf(36));
  ASSERT_EQ(g_notifications.size(), 1u);
  EXPECT_EQ(g_notifications[0].code, kNotifyLeftButtonReleased);
  EXPECT_EQ(g_notifications[0].id, static_cast<UINT_PTR>(kEditorId));
  EXPECT_EQ(g_notifications[0].from, editor_);
  EXPECT_EQ(g_notifications[0].caret, 36) << "the caret is in place when the parent hears of it";

  // A drag: the caret ends where the button was released.
  Mouse(WM_LBUTTONDOWN, PointOf(3));
  Mouse(WM_MOUSEMOVE, PointOf(22));
  Mouse(WM_LBUTTONUP, PointOf(25));
  ASSERT_EQ(g_notifications.size(), 2u);
  EXPECT_EQ(g_notifications[1].caret, 25);
  EXPECT_EQ(Anchor(), 3);

  // Shift+click extends; a double-click selects the word.
  Mouse(WM_LBUTTONDOWN, PointOf(42), true);
  Mouse(WM_LBUTTONUP, PointOf(42), true);
  EXPECT_EQ(Anchor(), 3);
  EXPECT_EQ(Caret(), 42);
  Mouse(WM_LBUTTONDBLCLK, PointOf(22));
  Mouse(WM_LBUTTONUP, PointOf(22));
  EXPECT_EQ(Send(sci::kGetSelectionStart), 19);
  EXPECT_EQ(Send(sci::kGetSelectionEnd), 25);
  ASSERT_EQ(g_notifications.size(), 4u);

  // A click in the margin selects the whole line; a release outside the editor says nothing.
  Mouse(WM_LBUTTONDOWN, {3, PointOf(20).y});
  EXPECT_EQ(Anchor(), 19);
  EXPECT_EQ(Caret(), 33);
  Mouse(WM_LBUTTONUP, {3, -40});
  EXPECT_EQ(g_notifications.size(), 4u);
}

TEST_F(EditorWindow, ImeResultIsInsertedOnceAsOneStep) {
  Load(U8(u8"延时()"));
  Send(sci::kGotoPos, 7);
  Type(u"1");
  HIMC context = ImmGetContext(editor_);
  if (!context) GTEST_SKIP() << "no input context for the window";
  // The composition window opens at the caret.
  Send(WM_IME_STARTCOMPOSITION);
  COMPOSITIONFORM form{};
  ImmGetCompositionWindow(context, &form);
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_EQ(form.ptCurrentPos.x, Send(sci::kPointXFromPosition, 0, 8));
  EXPECT_EQ(form.ptCurrentPos.x, caret.x);
  EXPECT_EQ(form.ptCurrentPos.y, caret.y);
  const std::u16string result = u"二千";
  const BOOL set = ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<char16_t*>(result.c_str()),
                                            static_cast<DWORD>(result.size() * 2), nullptr, 0);
  const BOOL done = set && ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  ImmReleaseContext(editor_, context);
  if (!done) GTEST_SKIP() << "the IME here does not take a composition string";
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(Text(), U8(u8"延时(1二千)"));
  Send(sci::kUndo);
  EXPECT_EQ(Text(), U8(u8"延时(1)")) << "the result is one step, apart from the typing";
}

// The client area as the control draws it, through WM_PRINTCLIENT into a bitmap.

}  // namespace
}  // namespace lingqiao::editor
