// Flat borders for edits, lists and trees, and combo boxes with a flat frame and arrow.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

Role BackgroundOf(HWND hwnd) {
  wchar_t name[32];
  GetClassNameW(hwnd, name, 32);
  if (ClassIs(name, L"Edit")) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    return (style & ES_READONLY) || !IsWindowEnabled(hwnd) ? kReadOnlyBackground : kEditBackground;
  }
  return kListBackground;
}

// Over the system's sunken edge (two pixels) or thin border: one line of the border colour
// (the accent while the control has the focus), and inside it the control's own background.
void PaintFlatBorder(HWND hwnd) {
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  const bool edge = (exStyle & WS_EX_CLIENTEDGE) != 0;
  if (!edge && !(style & WS_BORDER)) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT outer;
  GetWindowRect(hwnd, &outer);
  OffsetRect(&outer, -outer.left, -outer.top);
  FrameSolid(dc, outer, Colour(GetFocus() == hwnd ? kAccent : kBorder));
  if (edge) {
    InflateRect(&outer, -1, -1);
    FrameSolid(dc, outer, Colour(BackgroundOf(hwnd)));
  }
  ReleaseDC(hwnd, dc);
}

void RedrawFrame(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// The combo box draws its edge and arrow inside its client area, some of it straight away
// on clicks and focus: after each of those our frame and arrow are drawn over it.
void PaintCombo(HWND hwnd) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(hwnd, &info)) return;
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const HWND focus = GetFocus();
  const bool focused = focus == hwnd || (focus && focus == info.hwndItem);
  FrameSolid(dc, client, Colour(focused ? kAccent : kBorder));
  RECT inner = client;
  InflateRect(&inner, -1, -1);
  FrameSolid(dc, inner, Colour(IsWindowEnabled(hwnd) ? kEditBackground : kReadOnlyBackground));
  RECT button = info.rcButton;
  if (button.right > button.left) {
    const bool pressed = (info.stateButton & STATE_SYSTEM_PRESSED) != 0;
    FillSolid(dc, button, Colour(pressed ? kButtonPressed : kEditBackground));
    const RECT line = {button.left, button.top + 3, button.left + 1, button.bottom - 3};
    FillSolid(dc, line, Colour(kBorder));
    // A small chevron pointing down.
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
    const COLORREF arrow = Colour(IsWindowEnabled(hwnd) ? kText : kButtonDisabledText);
    for (int i = 0; i < 4; ++i) {
      const RECT left = {cx - 4 + i, cy - 1 + i, cx - 2 + i, cy + i};
      const RECT right = {cx + 3 - i, cy - 1 + i, cx + 5 - i, cy + i};
      FillSolid(dc, left, arrow);
      FillSolid(dc, right, arrow);
    }
  }
  ReleaseDC(hwnd, dc);
}

}  // namespace

LRESULT FramedMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCPAINT: {
      const LRESULT result = CallOriginal(r, msg, wp, lp);  // scroll bars and the edge
      PaintFlatBorder(r->hwnd);
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case EM_SETREADONLY: {
      const LRESULT result = CallOriginal(r, msg, wp, lp);
      RedrawFrame(r->hwnd);
      return result;
    }
  }
  return CallOriginal(r, msg, wp, lp);
}

LRESULT ComboBoxMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case CB_SHOWDROPDOWN:
    case CB_SETCURSEL:
    case WM_COMMAND: {  // the edit field's focus changes come this way
      const LRESULT result = CallOriginal(r, msg, wp, lp);
      if (IsWindow(r->hwnd) && IsWindowVisible(r->hwnd)) PaintCombo(r->hwnd);
      return result;
    }
  }
  return CallOriginal(r, msg, wp, lp);
}

}  // namespace lingqiao::skin
