// Tab controls with tabs along the top: a flat strip, the selected tab open into its page
// with the accent along its top, the page framed by a thin line.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

void DrawTabImage(HWND hwnd, HDC dc, int image, int x, int y) {
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageW(hwnd, TCM_GETIMAGELIST, 0, 0));
  if (list) ImageList_Draw(list, image, dc, x, y, ILD_TRANSPARENT);
}

void PaintTabs(HWND hwnd, HDC target, void* record) {
  const int hot = static_cast<WindowRecord*>(record)->hotItem;
  BufferedPaint paint;
  paint.BeginClient(hwnd, target, Colour(kWindow));
  HDC dc = paint.dc;
  const RECT client = paint.area;
  const int count = static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0));
  const int selected = static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
  int stripBottom = client.top;
  for (int i = 0; i < count; ++i) {
    RECT item;
    if (SendMessageW(hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) && item.bottom > stripBottom) {
      stripBottom = item.bottom;
    }
  }
  RECT page = {client.left, stripBottom, client.right, client.bottom};
  FrameSolid(dc, page, Colour(kBorder));

  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    RECT item;
    if (!SendMessageW(hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item))) continue;
    const bool isSelected = i == selected;
    if (isSelected) {
      item.top -= 2;      // the system raises the selected tab too
      item.bottom += 1;   // open into the page
    }
    FillSolid(dc, item, Colour(isSelected ? kTabSelected : i == hot ? kTabHover : kTabFace));
    if (isSelected) {
      const RECT bar = {item.left, item.top, item.right, item.top + 2};
      FillSolid(dc, bar, Colour(kAccent));
      const RECT left = {item.left, item.top, item.left + 1, item.bottom};
      const RECT right = {item.right - 1, item.top, item.right, item.bottom};
      FillSolid(dc, left, Colour(kBorder));
      FillSolid(dc, right, Colour(kBorder));
    }
    wchar_t text[kTextCapacity] = {};
    TCITEMW tab = {};
    tab.mask = TCIF_TEXT | TCIF_IMAGE;
    tab.pszText = text;
    tab.cchTextMax = kTextCapacity;
    tab.iImage = -1;
    SendMessageW(hwnd, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&tab));
    text[kTextCapacity - 1] = 0;
    RECT label = item;
    if (tab.iImage >= 0) {
      DrawTabImage(hwnd, dc, tab.iImage, label.left + 6, label.top + (label.bottom - label.top - 16) / 2);
      label.left += 22;
    }
    SetTextColor(dc, Colour(isSelected ? kTabSelectedText : kTabText));
    DrawTextW(dc, text, -1, &label, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, oldFont);
  paint.Finish();
}

int TabAt(HWND hwnd, LPARAM lp) {
  TCHITTESTINFO hit = {{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}, 0};
  return static_cast<int>(SendMessageW(hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void InvalidateStrip(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  RECT strip = client;
  SendMessageW(hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&strip));
  client.bottom = strip.top;
  InvalidateRect(hwnd, &client, FALSE);
}

}  // namespace

LRESULT TabMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = r->hwnd;
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(hwnd, msg, wp, PaintTabs, r);
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      const int hot = TabAt(hwnd, lp);
      if (hot != r->hotItem) {
        r->hotItem = hot;
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateStrip(hwnd);
      }
      break;
    }
    case WM_MOUSELEAVE:
      r->hotItem = -1;
      InvalidateStrip(hwnd);
      break;
  }
  return CallOriginal(r, msg, wp, lp);
}

}  // namespace lingqiao::skin
