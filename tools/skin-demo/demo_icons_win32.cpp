// The demo's 24×24 button icons, drawn at run time: a coloured rounded square with a white
// sign.
#include "demo_icons_win32.h"

namespace lingqiao::demo {

HICON MakeIcon(COLORREF colour, IconSign sign) {
  constexpr int kSize = 24;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colourBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!colourBitmap || !dc) return nullptr;
  HGDIOBJ old = SelectObject(dc, colourBitmap);
  HBRUSH fill = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  SelectObject(dc, fill);
  SelectObject(dc, pen);
  RoundRect(dc, 1, 1, 23, 23, 7, 7);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  HPEN whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  SelectObject(dc, white);
  SelectObject(dc, whitePen);
  switch (sign) {
    case IconSign::kPlay: {
      const POINT triangle[] = {{9, 6}, {18, 12}, {9, 18}};
      Polygon(dc, triangle, 3);
      break;
    }
    case IconSign::kPlus: {
      const RECT bars[] = {{11, 6, 13, 18}, {6, 11, 18, 13}};
      for (const RECT& r : bars) FillRect(dc, &r, white);
      break;
    }
    case IconSign::kDisk: {
      const RECT body = {6, 6, 18, 18};
      FillRect(dc, &body, white);
      const RECT label = {9, 6, 15, 10};
      FillRect(dc, &label, fill);
      break;
    }
    case IconSign::kFolder: {
      const POINT folder[] = {{5, 8}, {10, 8}, {12, 10}, {19, 10}, {19, 17}, {5, 17}};
      Polygon(dc, folder, 6);
      break;
    }
  }
  SelectObject(dc, old);
  DeleteObject(fill);
  DeleteObject(pen);
  DeleteDC(dc);
  // Opaque wherever something was drawn: the corners stay transparent.
  auto* pixels = static_cast<unsigned int*>(bits);
  for (int i = 0; i < kSize * kSize; ++i) {
    if (pixels[i] & 0x00FFFFFF) pixels[i] |= 0xFF000000u;
  }
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
  ICONINFO icon = {TRUE, 0, 0, mask, colourBitmap};
  HICON result = CreateIconIndirect(&icon);
  DeleteObject(mask);
  DeleteObject(colourBitmap);
  return result;
}

}  // namespace lingqiao::demo
