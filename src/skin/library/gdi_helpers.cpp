// Small drawing routines the painters share.
#include "skin_library.h"

namespace lingqiao::skin {

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  const COLORREF old = SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                        {r.left, r.bottom - 1, r.right, r.bottom},
                        {r.left, r.top, r.left + 1, r.bottom},
                        {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& side : sides) FillSolid(dc, side, colour);
}

void RoundFrame(HDC dc, const RECT& r, COLORREF border, COLORREF fill, int radius, bool filled) {
  HPEN pen = CreatePen(PS_SOLID, 1, border);
  HBRUSH brush = filled ? CreateSolidBrush(fill) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  if (filled) DeleteObject(brush);
}

bool BufferedPaint::Begin(HDC targetDc, const RECT& paintArea) {
  target = targetDc;
  area = paintArea;
  const int width = area.right - area.left, height = area.bottom - area.top;
  dc = CreateCompatibleDC(target);
  bitmap = width > 0 && height > 0 ? CreateCompatibleBitmap(target, width, height) : nullptr;
  if (!dc || !bitmap) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    dc = target;  // draw directly
    bitmap = nullptr;
    return false;
  }
  oldBitmap = static_cast<HBITMAP>(SelectObject(dc, bitmap));
  SetWindowOrgEx(dc, area.left, area.top, nullptr);
  return true;
}

void BufferedPaint::BeginClient(HWND hwnd, HDC targetDc, COLORREF background) {
  RECT client;
  GetClientRect(hwnd, &client);
  Begin(targetDc, client);
  FillSolid(dc, client, background);
}

LRESULT PaintMessage(HWND hwnd, UINT msg, WPARAM wp, void (*paint)(HWND, HDC, void*), void* context) {
  if (msg == WM_PAINT && !wp) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(hwnd, dc, context);
    EndPaint(hwnd, &ps);
  } else {
    paint(hwnd, reinterpret_cast<HDC>(wp), context);
  }
  return 0;
}

void BufferedPaint::Finish() {
  if (!bitmap) return;
  BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc, area.left, area.top, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

int WindowText(HWND hwnd, wchar_t* text, int capacity) {
  text[0] = 0;
  const int length = GetWindowTextW(hwnd, text, capacity);
  text[length < capacity ? length : capacity - 1] = 0;
  return length;
}

// Class names compare without letter case; a versioned name ("6.0.0.0!Button") is
// compared by the part after its '!'.
bool ClassIs(const wchar_t* className, const wchar_t* wanted) {
  const wchar_t* name = className;
  for (const wchar_t* p = className; *p; ++p) {
    if (*p == L'!') name = p + 1;
  }
  return lstrcmpiW(name, wanted) == 0;
}

}  // namespace lingqiao::skin
