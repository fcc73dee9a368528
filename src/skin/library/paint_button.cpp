// Push buttons (owner-drawn: face, border, icon and text, with hover and pressed states)
// and group boxes.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

constexpr int kRadius = 6;

struct ImageSize {
  int width = 0, height = 0;
};

ImageSize SizeOfIcon(HICON icon) {
  ImageSize size;
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) return size;
  BITMAP bitmap;
  if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap)) {
    size.width = bitmap.bmWidth;
    size.height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return size;
}

ImageSize SizeOfBitmap(HBITMAP image) {
  ImageSize size;
  BITMAP bitmap;
  if (GetObjectW(image, sizeof bitmap, &bitmap)) size = {bitmap.bmWidth, bitmap.bmHeight};
  return size;
}

void DrawBitmap(HDC dc, HBITMAP image, int x, int y, ImageSize size) {
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  HGDIOBJ old = SelectObject(source, image);
  BitBlt(dc, x, y, size.width, size.height, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// Repaints our look over whatever the button's own procedure just drew directly.
void RepaintNow(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN); }

bool IsPushType(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

// Like the system's group box, the frame runs through the middle of the caption line and
// the inside is left to the parent's background.
void PaintGroupBox(HWND hwnd, HDC dc, void*) {
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  wchar_t text[kTextCapacity];
  const int length = WindowText(hwnd, text, kTextCapacity);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  frame.top += metrics.tmHeight / 2;
  RoundFrame(dc, frame, Colour(kGroupBorder), 0, 8, false);
  if (length > 0) {
    RECT caption = {client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
    DrawTextW(dc, text, -1, &caption, DT_SINGLELINE | DT_CALCRECT);
    caption.right += 8;
    FillSolid(dc, caption, Colour(kWindow));
    caption.left += 4;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Colour(IsWindowEnabled(hwnd) ? kGroupText : kButtonDisabledText));
    DrawTextW(dc, text, -1, &caption, DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
}

}  // namespace

LRESULT ButtonMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
      if (!r->hover) {
        r->hover = true;
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, r->hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(r->hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      r->hover = false;
      InvalidateRect(r->hwnd, nullptr, FALSE);
      break;
    case WM_ERASEBKGND:
      return 1;  // the whole face is drawn in WM_DRAWITEM
    case BM_SETSTYLE: {
      // The dialog manager moves the default between push buttons this way. The program's
      // type is kept; the button stays owner-drawn.
      const UINT type = static_cast<UINT>(wp) & BS_TYPEMASK;
      if (!IsPushType(type)) break;  // becomes another kind of button: its own drawing
      r->buttonType = type;
      const LRESULT result = CallOriginal(r, msg, (wp & ~BS_TYPEMASK) | BS_OWNERDRAW, lp);
      if (lp) RepaintNow(r->hwnd);
      return result;
    }
    case WM_STYLECHANGING:
      if (wp == static_cast<WPARAM>(GWL_STYLE)) {
        auto* change = reinterpret_cast<STYLESTRUCT*>(lp);
        const UINT type = change->styleNew & BS_TYPEMASK;
        if (IsPushType(type)) {
          r->buttonType = type;
          change->styleNew = (change->styleNew & ~BS_TYPEMASK) | BS_OWNERDRAW;
        }
      }
      break;
    case WM_GETDLGCODE: {
      // As the push button the program made, so that the dialog manager treats it as one.
      LRESULT code = CallOriginal(r, msg, wp, lp) & ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
      if ((GetWindowLongW(r->hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW) {
        code |= r->buttonType == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
      }
      return code;
    }
  }
  return CallOriginal(r, msg, wp, lp);
}

bool DrawPushButton(const DRAWITEMSTRUCT* item) {
  WindowRecord* r = RecordOf(item->hwndItem);
  if (!r || r->kind != Kind::kPushButton) return false;  // the program's own owner drawing
  HWND hwnd = item->hwndItem;
  const RECT& area = item->rcItem;
  const UINT state = item->itemState;
  const bool disabled = state & ODS_DISABLED, pressed = state & ODS_SELECTED;
  const bool focused = (state & ODS_FOCUS) != 0, isDefault = r->buttonType == BS_DEFPUSHBUTTON;
  const Role face = disabled ? kButtonDisabled : pressed ? kButtonPressed : r->hover ? kButtonHover : kButtonFace;
  const Role border = disabled ? kButtonBorder : (focused || isDefault || r->hover) ? kAccent : kButtonBorder;

  BufferedPaint paint;
  paint.Begin(item->hDC, area);
  HDC dc = paint.dc;
  FillSolid(dc, area, Colour(kWindow));  // the corners outside the rounded face
  RECT body = area;
  RoundFrame(dc, body, Colour(border), Colour(face), kRadius, true);
  if (focused && isDefault && !disabled) {
    InflateRect(&body, -1, -1);
    RoundFrame(dc, body, Colour(kAccent), 0, kRadius - 1, false);
  }

  // Content: an icon or bitmap (BM_SETIMAGE), then the text, centred together.
  HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, BM_GETIMAGE, IMAGE_ICON, 0));
  HBITMAP bitmap = icon ? nullptr : reinterpret_cast<HBITMAP>(SendMessageW(hwnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
  const ImageSize image = icon ? SizeOfIcon(icon) : bitmap ? SizeOfBitmap(bitmap) : ImageSize{};
  wchar_t text[kTextCapacity];
  const int length = WindowText(hwnd, text, kTextCapacity);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const bool textShown = length > 0 && !(style & (BS_ICON | BS_BITMAP) && image.width);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
  RECT measured = {0, 0, 0, 0};
  if (textShown) DrawTextW(dc, text, -1, &measured, format | DT_CALCRECT);
  const int gap = textShown && image.width ? 6 : 0;
  const int contentWidth = image.width + gap + (textShown ? measured.right : 0);
  int x = area.left + (area.right - area.left - contentWidth) / 2;
  if ((style & BS_CENTER) == BS_LEFT) x = area.left + 8;
  if ((style & BS_CENTER) == BS_RIGHT) x = area.right - 8 - contentWidth;
  const int shift = pressed ? 1 : 0;
  x += shift;
  if (image.width) {
    const int y = area.top + (area.bottom - area.top - image.height) / 2 + shift;
    if (icon && disabled) {
      DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, image.width, image.height,
                 DST_ICON | DSS_DISABLED);
    } else if (icon) {
      DrawIconEx(dc, x, y, icon, image.width, image.height, 0, nullptr, DI_NORMAL);
    } else {
      DrawBitmap(dc, bitmap, x, y, image);
    }
    x += image.width + gap;
  }
  if (textShown) {
    RECT textArea = {x, area.top + shift, area.right, area.bottom + shift};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Colour(disabled ? kButtonDisabledText : kButtonText));
    DrawTextW(dc, text, -1, &textArea, format | DT_LEFT);
  }
  SelectObject(dc, oldFont);
  paint.Finish();
  return true;
}

LRESULT GroupBoxMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = r->hwnd;
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintMessage(hwnd, msg, wp, PaintGroupBox, nullptr);
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_UPDATEUISTATE:
    case BM_SETSTATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The button procedure draws some of these straight away: our look goes back on top.
      const LRESULT result = CallOriginal(r, msg, wp, lp);
      RepaintNow(hwnd);
      return result;
    }
  }
  return CallOriginal(r, msg, wp, lp);
}

}  // namespace lingqiao::skin
