// The editor control in a real window under Windows (Wine here): typed characters, keys with
// real key state, the system clipboard, the IME, the UTF-16 text messages, the notification
// to the parent, and what it paints.
#include <windows.h>

#include <imm.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "ui/editor/editor_window_win32.h"

namespace lingqiao::editor {
namespace {

using testing::U8;

constexpr int kEditorId = 7;

// What the parent saw of the editor's notifications, with the caret as it was then.
struct Notification {
  UINT code;
  UINT_PTR id;
  HWND from;
  LRESULT caret;
};
std::vector<Notification> g_notifications;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    g_notifications.push_back({header->code, header->idFrom, header->hwndFrom,
                               SendMessageW(header->hwndFrom, sci::kGetCurrentPos, 0, 0)});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class EditorWindow : public ::testing::Test {
 protected:
  // One parent for all tests: ending a top-level window costs Wine seconds; each test gets
  // a fresh editor in it.
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW parentClass{};
    parentClass.cbSize = sizeof(parentClass);
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = instance;
    parentClass.lpszClassName = L"EditorTestParent";
    RegisterClassExW(&parentClass);
    parent_ = CreateWindowExW(0, L"EditorTestParent", L"editor test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 420,
                              nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(parent_);
  }

  static void TearDownTestSuite() { DestroyWindow(parent_); }

  void SetUp() override {
    ASSERT_TRUE(parent_);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ASSERT_TRUE(RegisterEditorClass(instance));
    ASSERT_TRUE(RegisterEditorClass(instance)) << "a second registration is harmless";
    editor_ = CreateWindowExW(0, kEditorClassName, L"", WS_CHILD | WS_VISIBLE, 8, 8, 544, 351, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), instance, nullptr);
    ASSERT_TRUE(editor_);
    testing::ConfigureLikeScriptEditor([this](unsigned msg, uintptr_t w, intptr_t l) { Send(msg, w, l); });
    SetFocus(editor_);
    g_notifications.clear();
  }

  void TearDown() override {
    SetModifiers(false, false);
    DestroyWindow(editor_);
  }

  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(editor_, msg, w, l); }

  void Load(const std::string& utf8) { Send(sci::kSetText, 0, reinterpret_cast<LPARAM>(utf8.c_str())); }

  std::string Text() {
    std::string text(static_cast<size_t>(Send(sci::kGetTextLength)) + 1, '\0');
    Send(sci::kGetText, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    return text;
  }

  LRESULT Caret() { return Send(sci::kGetCurrentPos); }
  LRESULT Anchor() { return Send(sci::kGetAnchor); }

  // The thread's own key state, which GetKeyState reads, as if Shift and Ctrl were held.
  static void SetModifiers(bool shift, bool ctrl) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
  }

  void Key(WPARAM key, bool shift = false, bool ctrl = false) {
    SetModifiers(shift, ctrl);
    Send(WM_KEYDOWN, key, 1);
    Send(WM_KEYUP, key, 0xC0000001);
    SetModifiers(false, false);
  }

  void Type(std::u16string_view units) {
    for (char16_t unit : units) Send(WM_CHAR, unit, 1);
  }

  POINT PointOf(LRESULT pos) {
    const LRESULT height = Send(sci::kTextHeight, 0);
    return {static_cast<LONG>(Send(sci::kPointXFromPosition, 0, pos)),
            static_cast<LONG>(Send(sci::kPointYFromPosition, 0, pos) + height / 2)};
  }

  void Mouse(UINT msg, POINT at, bool shift = false) {
    SetModifiers(shift, false);
    Send(msg, MK_LBUTTON | (shift ? MK_SHIFT : 0), MAKELPARAM(at.x, at.y));
    SetModifiers(false, false);
  }

  static inline HWND parent_ = nullptr;
  HWND editor_ = nullptr;
};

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
class Picture {
 public:
  explicit Picture(HWND editor) {
    RECT client;
    GetClientRect(editor, &client);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    pixels_.assign(pixels, pixels + static_cast<size_t>(width_) * height_);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  COLORREF At(int x, int y) const {
    const uint32_t p = pixels_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  // The pixel farthest from white in the rectangle: the heart of a glyph's stroke.
  COLORREF Ink(RECT r) const {
    COLORREF best = RGB(255, 255, 255);
    int bestInk = -1;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height_); ++y) {
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, width_); ++x) {
        const COLORREF c = At(x, y);
        const int ink = 765 - GetRValue(c) - GetGValue(c) - GetBValue(c);
        if (ink > bestInk) bestInk = ink, best = c;
      }
    }
    return best;
  }

  int width() const { return width_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Smoothed text mixes a glyph's colour with the white around it, which keeps the direction of
// its distance from white: compared by that direction, the colour is found whatever the mix.
double ColourLikeness(COLORREF drawn, COLORREF expected) {
  const double a[3] = {255.0 - GetRValue(drawn), 255.0 - GetGValue(drawn), 255.0 - GetBValue(drawn)};
  const double b[3] = {255.0 - GetRValue(expected), 255.0 - GetGValue(expected), 255.0 - GetBValue(expected)};
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double norms = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  return norms == 0 ? 0 : dot / norms;
}

TEST_F(EditorWindow, PaintsEachStyleInItsColourAndTheLineNumbersInTheMargin) {
  Load(U8(u8"屏幕点击(100,200)\r\n' 注释\r\n手动变量 = \"字符串\""));
  SetFocus(parent_);  // no selection colour, no caret in the picture
  const LRESULT height = Send(sci::kTextHeight, 0);
  auto box = [&](LRESULT from, LRESULT to) {
    const LRESULT top = Send(sci::kPointYFromPosition, 0, from);
    return RECT{static_cast<LONG>(Send(sci::kPointXFromPosition, 0, from)), static_cast<LONG>(top),
                static_cast<LONG>(Send(sci::kPointXFromPosition, 0, to)), static_cast<LONG>(top + height)};
  };
  struct Token {
    const char* what;
    LRESULT from, to;
    COLORREF colour;
  };
  const std::vector<Token> tokens = {
      {"identifier", 0, 12, RGB(0, 0, 0)},       {"operator", 12, 13, RGB(0, 0, 255)},
      {"number", 13, 16, RGB(128, 0, 0)},        {"comment", 23, 31, RGB(0, 128, 0)},
      {"keyword", 33, 45, RGB(0, 0, 255)},       {"string", 48, 59, RGB(0, 128, 128)},
  };
  const Picture picture(editor_);
  for (const Token& token : tokens) {
    const COLORREF ink = picture.Ink(box(token.from, token.to));
    EXPECT_GT(765 - GetRValue(ink) - GetGValue(ink) - GetBValue(ink), 150) << token.what << ": drawn at all";
    EXPECT_GT(ColourLikeness(ink, token.colour), 0.97)
        << token.what << ": drawn in " << std::hex << ink << ", not like " << token.colour;
  }
  // The margin: light grey, with the numbers in black.
  const RECT line0 = box(0, 0);
  EXPECT_EQ(picture.At(1, line0.top + 1), RGB(236, 236, 236));
  EXPECT_GT(ColourLikeness(picture.Ink({0, line0.top, line0.left - 4, line0.bottom}), RGB(0, 0, 0)), 0.97);
  EXPECT_EQ(picture.At(picture.width() - 2, line0.top + 1), RGB(255, 255, 255));
}

TEST_F(EditorWindow, TheNumberMarginWidensForMoreDigits) {
  Load("a\r\nb\r\nc");
  const LRESULT textLeftFew = Send(sci::kPointXFromPosition, 0, 0);
  std::string many;
  for (int i = 0; i < 12000; ++i) many += "x\r\n";
  Load(many);
  const LRESULT textLeftMany = Send(sci::kPointXFromPosition, 0, 0);
  EXPECT_GE(textLeftFew, 20) << "the margin is at least as wide as it was set";
  EXPECT_GT(textLeftMany, textLeftFew + 6) << "five digits need more than 20 pixels";
  const Picture picture(editor_);
  EXPECT_EQ(picture.At(static_cast<int>(textLeftMany) - 5, 1), RGB(236, 236, 236)) << "the margin reaches that far";
}

TEST_F(EditorWindow, CaretLineAndSelectionBackgrounds) {
  Load(U8(u8"延时(1000)\r\n延时(2000)"));
  Send(sci::kGotoPos, 14);
  const int y = static_cast<int>(Send(sci::kPointYFromPosition, 0, 14)) + 1;
  EXPECT_EQ(Picture(editor_).At(500, y), RGB(255, 255, 255)) << "the caret line is not highlighted";
  Send(sci::kSetCaretLineVisible, 1);
  EXPECT_EQ(Picture(editor_).At(500, y), RGB(245, 117, 107)) << "the configured caret-line colour once switched on";
  Send(sci::kSetCaretLineVisible, 0);
  Send(sci::kSetSel, 14, 20);
  const int x = static_cast<int>(Send(sci::kPointXFromPosition, 0, 14)) + 1;
  EXPECT_EQ(Picture(editor_).At(x, y), RGB(173, 214, 255));
}

TEST_F(EditorWindow, CursorIsAnIBeamOverTextAndTheSetOneOverTheMargin) {
  Load("abc");
  auto cursorAt = [&](POINT at) {
    POINT screen = at;
    ClientToScreen(editor_, &screen);
    SetCursorPos(screen.x, screen.y);
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(editor_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  const HCURSOR ibeam = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
  const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  const POINT text = PointOf(1), margin{5, text.y};
  EXPECT_EQ(cursorAt(text), ibeam);
  const HCURSOR reversed = cursorAt(margin);
  EXPECT_NE(reversed, ibeam);
  EXPECT_NE(reversed, arrow) << "the reverse arrow is an arrow of its own";
  Send(sci::kSetMarginCursorN, 1, sci::kCursorArrow);
  EXPECT_EQ(cursorAt(margin), arrow);
}

TEST_F(EditorWindow, ScrollsToTheCaretButNotForAddText) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += U8(u8"延时(") + std::to_string(i) + ")\r\n";
  Load(lines);
  RECT client;
  GetClientRect(editor_, &client);
  const LRESULT onScreen = client.bottom / Send(sci::kTextHeight, 0);
  auto first = [&] { return Send(sci::kGetFirstVisibleLine); };
  Send(sci::kGotoPos, Send(sci::kPositionFromLine, 150));
  EXPECT_LE(first(), 150);
  EXPECT_GT(first() + onScreen, 150);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(editor_, SB_VERT, &info);
  EXPECT_EQ(info.nPos, first());
  EXPECT_EQ(info.nMax, 200);
  EXPECT_EQ(static_cast<LRESULT>(info.nPage), onScreen);

  Send(sci::kGotoPos, 0);
  EXPECT_EQ(first(), 0);
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(first(), static_cast<LRESULT>(perNotch));
  Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(first(), static_cast<LRESULT>(perNotch) + 1);
  Send(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(first(), 0);

  // SCI_ADDTEXT leaves the view where it is; typing then brings the caret into view.
  std::string block;
  for (int i = 0; i < 100; ++i) block += "a\r\n";
  Send(sci::kAddText, block.size(), reinterpret_cast<LPARAM>(block.c_str()));
  EXPECT_EQ(Send(sci::kLineFromPosition, Caret()), 100);
  EXPECT_EQ(first(), 0);
  Type(u"b");
  EXPECT_GT(first() + onScreen, 100);

  Key(VK_END, false, true);
  EXPECT_EQ(first(), 301 - onScreen) << "the last line at the bottom";
  Key(VK_PRIOR);
  EXPECT_EQ(first(), 301 - 2 * onScreen + 1) << "a page up moves the view by the lines the caret moved";
}

}  // namespace
}  // namespace lingqiao::editor
