// The status bar (a band of the accent colour with its panels' texts) and list views'
// column headers.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

constexpr int kMaxParts = 64;

// A status text may be longer than our buffer: SB_GETTEXTW has no size, so longer texts
// get a buffer of their own.
struct StatusText {
  wchar_t local[kTextCapacity];
  wchar_t* text = local;
  ~StatusText() {
    if (text != local) HeapFree(GetProcessHeap(), 0, text);
  }
  bool Read(HWND hwnd, int part, int length) {
    if (length >= kTextCapacity) {
      text = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, sizeof(wchar_t) * (length + 1)));
      if (!text) {
        text = local;
        return false;
      }
    }
    text[0] = 0;
    SendMessageW(hwnd, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    text[length] = 0;
    return true;
  }
};

// Tabs in a panel's text split it into parts aligned left, centred and right.
void DrawPanelText(HDC dc, wchar_t* text, RECT area) {
  const UINT align[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  wchar_t* piece = text;
  for (int k = 0; k < 3 && piece; ++k) {
    wchar_t* tab = piece;
    while (*tab && *tab != L'\t') ++tab;
    const bool more = *tab == L'\t';
    *tab = 0;
    DrawTextW(dc, piece, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align[k]);
    piece = more ? tab + 1 : nullptr;
  }
}

// Panels the program draws itself keep the status bar's own painting.
bool HasOwnerDrawnPanel(HWND hwnd, int parts) {
  for (int i = 0; i < parts; ++i) {
    if (HIWORD(SendMessageW(hwnd, SB_GETTEXTLENGTHW, i, 0)) & SBT_OWNERDRAW) return true;
  }
  return false;
}

void PaintStatusBar(HWND hwnd, HDC target, void*) {
  BufferedPaint paint;
  paint.BeginClient(hwnd, target, Colour(kStatusBar));
  HDC dc = paint.dc;
  const RECT client = paint.area;
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Colour(kStatusText));
  const bool simple = SendMessageW(hwnd, SB_ISSIMPLE, 0, 0) != 0;
  int parts = simple ? 1 : static_cast<int>(SendMessageW(hwnd, SB_GETPARTS, 0, 0));
  if (parts > kMaxParts) parts = kMaxParts;
  for (int i = 0; i < parts; ++i) {
    const int part = simple ? SB_SIMPLEID : i;
    RECT area = client;
    if (!simple) SendMessageW(hwnd, SB_GETRECT, part, reinterpret_cast<LPARAM>(&area));
    const int length = LOWORD(SendMessageW(hwnd, SB_GETTEXTLENGTHW, part, 0));
    RECT inner = {area.left + 8, area.top, area.right - 6, area.bottom};
    if (HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, SB_GETICON, part, 0))) {
      DrawIconEx(dc, inner.left, inner.top + (inner.bottom - inner.top - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
      inner.left += 20;
    }
    StatusText text;
    if (text.Read(hwnd, part, length)) DrawPanelText(dc, text.text, inner);
    if (!simple && i + 1 < parts) {
      const RECT separator = {area.right - 1, area.top + 4, area.right, area.bottom - 4};
      FillSolid(dc, separator, Colour(kStatusSeparator));
    }
  }
  if (GetWindowLongW(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) {
    // The grip: a triangle of dots in the corner.
    for (int gy = 0; gy < 3; ++gy) {
      for (int gx = 0; gx < 3; ++gx) {
        if (gx + gy < 2) continue;
        const RECT dot = {client.right - 12 + 4 * gx, client.bottom - 12 + 4 * gy,
                          client.right - 10 + 4 * gx, client.bottom - 10 + 4 * gy};
        FillSolid(dc, dot, Colour(kStatusSeparator));
      }
    }
  }
  SelectObject(dc, oldFont);
  paint.Finish();
}

void PaintHeader(HWND hwnd, HDC target, void*) {
  BufferedPaint paint;
  paint.BeginClient(hwnd, target, Colour(kWindow));
  HDC dc = paint.dc;
  const RECT client = paint.area;
  const RECT line = {client.left, client.bottom - 1, client.right, client.bottom};
  FillSolid(dc, line, Colour(kBorder));
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Colour(kTabText));
  const int count = static_cast<int>(SendMessageW(hwnd, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT item;
    if (!SendMessageW(hwnd, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item))) continue;
    wchar_t text[kTextCapacity] = {};
    HDITEMW info = {};
    info.mask = HDI_TEXT | HDI_FORMAT;
    info.pszText = text;
    info.cchTextMax = kTextCapacity;
    SendMessageW(hwnd, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&info));
    text[kTextCapacity - 1] = 0;
    const int justify = info.fmt & HDF_JUSTIFYMASK;
    const UINT align = justify == HDF_CENTER ? DT_CENTER : justify == HDF_RIGHT ? DT_RIGHT : DT_LEFT;
    RECT label = {item.left + 8, item.top, item.right - 8, item.bottom - 1};
    DrawTextW(dc, text, -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
    const RECT separator = {item.right - 1, item.top + 4, item.right, item.bottom - 5};
    FillSolid(dc, separator, Colour(kBorder));
  }
  SelectObject(dc, oldFont);
  paint.Finish();
}

bool HasOwnerDrawnColumn(HWND hwnd) {
  const int count = static_cast<int>(SendMessageW(hwnd, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    HDITEMW info = {};
    info.mask = HDI_FORMAT;
    if (SendMessageW(hwnd, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&info)) && (info.fmt & HDF_OWNERDRAW)) return true;
  }
  return false;
}

}  // namespace

LRESULT StatusBarMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = r->hwnd;
  if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
    const int parts = static_cast<int>(SendMessageW(hwnd, SB_GETPARTS, 0, 0));
    if (HasOwnerDrawnPanel(hwnd, parts < kMaxParts ? parts : kMaxParts)) return CallOriginal(r, msg, wp, lp);
    return PaintMessage(hwnd, msg, wp, PaintStatusBar, nullptr);
  }
  if (msg == WM_ERASEBKGND) return 1;
  return CallOriginal(r, msg, wp, lp);
}

LRESULT HeaderMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = r->hwnd;
  if ((msg == WM_PAINT || msg == WM_PRINTCLIENT) && !HasOwnerDrawnColumn(hwnd)) {
    return PaintMessage(hwnd, msg, wp, PaintHeader, nullptr);
  }
  if (msg == WM_ERASEBKGND) return 1;
  return CallOriginal(r, msg, wp, lp);
}

}  // namespace lingqiao::skin
