// What the editor control paints (colours of the styles, the margin, caret line, selection),
// its cursors, and how it scrolls.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor_window_fixture.h"

namespace lingqiao::editor {
namespace {

using testing::U8;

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

// The marker of a faulty line, as the main window defines it: the line's whole background.
TEST_F(EditorWindow, AMarkedLineTakesItsMarkersBackground) {
  Load(U8(u8"延时(1000)\r\n重复(x)\r\n延时(1000)"));
  SetFocus(parent_);
  Send(sci::kMarkerDefine, 2, sci::kMarkBackground);
  Send(sci::kMarkerSetBack, 2, RGB(255, 200, 200));
  const LRESULT line1 = Send(sci::kPositionFromLine, 1);
  const int y0 = static_cast<int>(Send(sci::kPointYFromPosition, 0, 0)) + 1;
  const int y1 = static_cast<int>(Send(sci::kPointYFromPosition, 0, line1)) + 1;
  EXPECT_GE(Send(sci::kMarkerAdd, 1, 2), 0);
  const Picture marked(editor_);
  EXPECT_EQ(marked.At(500, y1), RGB(255, 200, 200));
  EXPECT_EQ(marked.At(500, y0), RGB(255, 255, 255));
  Send(sci::kMarkerDeleteAll, 2);
  EXPECT_EQ(Picture(editor_).At(500, y1), RGB(255, 255, 255));
}

TEST_F(EditorWindow, CursorIsAnIBeamOverTextAndTheSetOneOverTheMargin) {
  Load("abc");
  auto cursorAt = [&](POINT at) {
    POINT screen = at;
    ClientToScreen(editor_, &screen);
    // Under Wine the pointer reaches the X server's place a moment later, and a motion the
    // server reports late can set it back for a while; until then the control would see the
    // old position. The cursor counts once the pointer was there before and after it was set.
    auto there = [&] {
      POINT now{};
      return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
    };
    for (int i = 0; i < 200; ++i) {
      if (!there()) SetCursorPos(screen.x, screen.y);
      if (there()) {
        Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(editor_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (there()) break;
      }
      Sleep(10);
    }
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
