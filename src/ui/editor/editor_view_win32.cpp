// The editor window's state: what follows a change of the core, scrolling, the caret, the
// standard text messages and the notification to the parent.
#include "ui/editor/editor_view_win32.h"

#include <algorithm>
#include <cstring>

#include "text/encoding.h"
#include "ui/editor/editor_window_win32.h"

namespace lingqiao::editor {
namespace {

// The system's cursors are numbered resources; the W function takes the same numbers.
HCURSOR SystemCursor(LPSTR id) { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id)); }

}  // namespace

EditorView::EditorView(HWND hwnd) : hwnd_(hwnd), clipboard_(hwnd) {
  measureDc_ = CreateCompatibleDC(nullptr);
  styleFont_.fill(-1);
  core_.SetClipboard(&clipboard_);
  core_.SetMeasure(this);
}

EditorView::~EditorView() {
  core_.SetMeasure(nullptr);
  core_.SetClipboard(nullptr);
  for (const StyleFont& font : fonts_) DeleteObject(font.font);
  if (measureDc_) DeleteDC(measureDc_);
  if (reverseArrow_) DestroyCursor(reverseArrow_);
}

LRESULT EditorView::Sci(UINT msg, WPARAM wParam, LPARAM lParam) {
  const Document& doc = core_.document();
  const auto pos = std::min<size_t>(static_cast<size_t>(std::max<LPARAM>(lParam, 0)), doc.Length());
  switch (msg) {
    case sci::kPositionFromPoint:
      return static_cast<LRESULT>(PositionAt({static_cast<LONG>(static_cast<int>(wParam)), static_cast<LONG>(lParam)}));
    case sci::kGetFirstVisibleLine: return static_cast<LRESULT>(topLine_);
    case sci::kPointXFromPosition: return TextLeft() - xOffset_ + XOfPosition(pos);
    case sci::kPointYFromPosition:
      return (static_cast<LRESULT>(doc.LineFromPosition(pos)) - static_cast<LRESULT>(topLine_)) * lineHeight_;
    case sci::kTextHeight: return lineHeight_;
    default: break;
  }
  const LRESULT answer = core_.Message(msg, wParam, lParam);
  Follow();
  return answer;
}

LRESULT EditorView::GetText(WPARAM capacity, wchar_t* buffer) {
  if (!buffer || capacity == 0) return 0;
  const std::u16string text = Utf8ToUtf16(core_.document().Text(0, core_.document().Length()));
  const size_t count = std::min<size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), count * sizeof(wchar_t));
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

LRESULT EditorView::GetTextLength() {
  return static_cast<LRESULT>(Utf8ToUtf16(core_.document().Text(0, core_.document().Length())).size());
}

LRESULT EditorView::SetText(const wchar_t* text) {
  const std::string utf8 = text ? Utf16ToUtf8(reinterpret_cast<const char16_t*>(text)) : std::string();
  core_.Message(sci::kSetText, 0, reinterpret_cast<LPARAM>(utf8.c_str()));
  Follow();
  return TRUE;
}

void EditorView::Follow() {
  const bool looks = core_.looksVersion() != looksSeen_;
  const bool text = core_.textVersion() != textSeen_;
  const bool selection = core_.selectionVersion() != selectionSeen_;
  const bool scroll = core_.TakeScrollToCaret();
  if (!looks && !text && !selection && !scroll) return;  // a question, not a change
  looksSeen_ = core_.looksVersion();
  textSeen_ = core_.textVersion();
  selectionSeen_ = core_.selectionVersion();
  if (looks) {
    ForgetStyleFonts();
    MeasureLines();
  }
  if (text && core_.document().Length() == 0) scrollWidth_ = 1;
  if (scroll) ScrollCaretIntoView();
  SetTopLine(static_cast<long long>(topLine_));  // the text may have shrunk under it
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateScrollBars();
  PlaceCaret();
}

size_t EditorView::LinesOnScreen() {
  RECT client;
  GetClientRect(hwnd_, &client);
  return std::max<size_t>(1, static_cast<size_t>(client.bottom / std::max(1, lineHeight_)));
}

int EditorView::TextWidth() {
  RECT client;
  GetClientRect(hwnd_, &client);
  return std::max(1, static_cast<int>(client.right) - TextLeft());
}

size_t EditorView::LineAtY(int y) {
  const long long line = static_cast<long long>(topLine_) + (y < 0 ? -1 - (-y - 1) / lineHeight_ : y / lineHeight_);
  return static_cast<size_t>(std::clamp<long long>(line, 0, core_.document().LineCount() - 1));
}

size_t EditorView::PositionAt(POINT at) {
  return PositionAtX(LineAtY(at.y), at.x - TextLeft() + xOffset_);
}

void EditorView::SetTopLine(long long line) {
  const long long lines = static_cast<long long>(core_.document().LineCount());
  const long long last = std::max<long long>(0, lines - static_cast<long long>(LinesOnScreen()));
  const auto top = static_cast<size_t>(std::clamp<long long>(line, 0, last));
  if (top == topLine_) return;
  topLine_ = top;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void EditorView::SetXOffset(int x) {
  const int widest = std::max(0, scrollWidth_ - TextWidth());
  x = std::clamp(x, 0, widest);
  if (x == xOffset_) return;
  xOffset_ = x;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void EditorView::ScrollCaretIntoView() {
  const size_t caret = core_.selection().caret;
  const size_t line = core_.document().LineFromPosition(caret);
  const size_t lines = LinesOnScreen();
  if (line < topLine_) {
    SetTopLine(static_cast<long long>(line));
  } else if (line >= topLine_ + lines) {
    SetTopLine(static_cast<long long>(line - lines + 1));
  }
  const int x = XOfPosition(caret);
  scrollWidth_ = std::max(scrollWidth_, x + kCaretWidth + spaceWidth_);
  const int width = TextWidth();
  if (x < xOffset_) {
    SetXOffset(std::max(0, x - width / 3));
  } else if (x + kCaretWidth > xOffset_ + width) {
    SetXOffset(x - width * 2 / 3);
  }
}

// Only what changed is given to the scroll bars: each change redraws them.
void EditorView::UpdateScrollBars() {
  auto set = [this](int bar, std::array<int, 3> values, std::array<int, 3>& shown) {
    if (values == shown) return;
    shown = values;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMax = values[0];
    info.nPage = static_cast<UINT>(values[1]);
    info.nPos = values[2];
    SetScrollInfo(hwnd_, bar, &info, TRUE);
  };
  set(SB_VERT, {static_cast<int>(core_.document().LineCount()) - 1, static_cast<int>(LinesOnScreen()),
                static_cast<int>(topLine_)}, verticalShown_);
  set(SB_HORZ, {scrollWidth_ - 1, TextWidth(), xOffset_}, horizontalShown_);
}

void EditorView::VerticalScroll(int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(hwnd_, SB_VERT, &info);
  const auto top = static_cast<long long>(topLine_);
  const auto page = static_cast<long long>(std::max<size_t>(1, LinesOnScreen() - 1));
  switch (code) {
    case SB_LINEUP: SetTopLine(top - 1); break;
    case SB_LINEDOWN: SetTopLine(top + 1); break;
    case SB_PAGEUP: SetTopLine(top - page); break;
    case SB_PAGEDOWN: SetTopLine(top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTopLine(info.nTrackPos); break;
    case SB_TOP: SetTopLine(0); break;
    case SB_BOTTOM: SetTopLine(static_cast<long long>(core_.document().LineCount())); break;
    default: return;
  }
  UpdateScrollBars();
  PlaceCaret();
}

void EditorView::HorizontalScroll(int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(hwnd_, SB_HORZ, &info);
  switch (code) {
    case SB_LINELEFT: SetXOffset(xOffset_ - spaceWidth_ * 4); break;
    case SB_LINERIGHT: SetXOffset(xOffset_ + spaceWidth_ * 4); break;
    case SB_PAGELEFT: SetXOffset(xOffset_ - TextWidth()); break;
    case SB_PAGERIGHT: SetXOffset(xOffset_ + TextWidth()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetXOffset(info.nTrackPos); break;
    case SB_LEFT: SetXOffset(0); break;
    case SB_RIGHT: SetXOffset(scrollWidth_); break;
    default: return;
  }
  UpdateScrollBars();
  PlaceCaret();
}

// The wheel scrolls as many lines per notch as the system setting says; smaller steps of
// precise wheels and touch pads add up.
void EditorView::Wheel(int delta) {
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  if (perNotch == WHEEL_PAGESCROLL) perNotch = static_cast<UINT>(std::max<size_t>(1, LinesOnScreen() - 1));
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  SetTopLine(static_cast<long long>(topLine_) - static_cast<long long>(notches) * perNotch);
  UpdateScrollBars();
  PlaceCaret();
}

void EditorView::Resized() {
  SetTopLine(static_cast<long long>(topLine_));
  SetXOffset(xOffset_);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateScrollBars();
  PlaceCaret();
}

void EditorView::FocusGained() {
  focused_ = true;
  caretCreated_ = CreateCaret(hwnd_, nullptr, kCaretWidth, lineHeight_) != FALSE;
  PlaceCaret();
  if (caretCreated_) ShowCaret(hwnd_);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void EditorView::FocusLost() {
  focused_ = false;
  if (caretCreated_) DestroyCaret();
  caretCreated_ = false;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The system caret shows where typing goes; off the text area it is moved out of sight.
void EditorView::PlaceCaret() {
  if (!caretCreated_) return;
  const size_t caret = core_.selection().caret;
  const size_t line = core_.document().LineFromPosition(caret);
  int x = TextLeft() - xOffset_ + XOfPosition(caret);
  int y = static_cast<int>(static_cast<long long>(line) - static_cast<long long>(topLine_)) * lineHeight_;
  RECT client;
  GetClientRect(hwnd_, &client);
  if (line < topLine_ || y >= client.bottom || x < TextLeft() || x >= client.right) x = y = -10000;
  SetCaretPos(x, y);
  PlaceImeWindow();
}

void EditorView::NotifyParent(UINT code) {
  HWND parent = GetParent(hwnd_);
  if (!parent) return;
  NMHDR header{};
  header.hwndFrom = hwnd_;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
  header.code = code;
  SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

bool EditorView::SetCursorFor(LPARAM hit) {
  if (LOWORD(hit) != HTCLIENT) return false;
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(hwnd_, &at);
  int margin = -1;
  for (int m = 0, x = 0; m < EditorLooks::kMargins; ++m) {
    x += MarginWidth(m);
    if (at.x < x) {
      margin = m;
      break;
    }
  }
  if (margin < 0) {
    SetCursor(SystemCursor(IDC_IBEAM));
    return true;
  }
  const int shape = core_.looks().Margin(margin).cursor;
  SetCursor(shape == sci::kCursorReverseArrow ? ReverseArrow() : SystemCursor(IDC_ARROW));
  return true;
}

// Windows has no right-pointing arrow; it is the standard arrow mirrored, as over the margin
// of other code editors.
HCURSOR EditorView::ReverseArrow() {
  if (reverseArrow_) return reverseArrow_;
  HCURSOR arrow = SystemCursor(IDC_ARROW);
  ICONINFO info{};
  if (!GetIconInfo(arrow, &info)) return arrow;
  auto mirror = [](HBITMAP source) -> HBITMAP {
    if (!source) return nullptr;
    BITMAP bm{};
    GetObjectW(source, sizeof(bm), &bm);
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HBITMAP target = bm.bmBitsPixel == 1 ? CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr)
                                         : CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    HGDIOBJ oldFrom = SelectObject(from, source), oldTo = SelectObject(to, target);
    StretchBlt(to, bm.bmWidth - 1, 0, -bm.bmWidth, bm.bmHeight, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return target;
  };
  ICONINFO mirrored = info;
  mirrored.hbmMask = mirror(info.hbmMask);
  mirrored.hbmColor = mirror(info.hbmColor);
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof(mask), &mask);
  mirrored.xHotspot = static_cast<DWORD>(mask.bmWidth - 1) - info.xHotspot;
  reverseArrow_ = CreateIconIndirect(&mirrored);
  for (HBITMAP bitmap : {info.hbmMask, info.hbmColor, mirrored.hbmMask, mirrored.hbmColor}) {
    if (bitmap) DeleteObject(bitmap);
  }
  return reverseArrow_ ? reverseArrow_ : arrow;
}

}  // namespace lingqiao::editor
