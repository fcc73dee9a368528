// The subclass procedure of every skinned window: what every parent does for its controls
// (their colours, our push buttons' drawing), then what the window's kind does.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

// The brush the system answers a WM_CTLCOLOR* message with when nobody chose colours.
HBRUSH SystemDefault(UINT msg) {
  return GetSysColorBrush(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE);
}

// Colours for a control, asked of its parent. A program that chose its own (answered a
// brush other than the system's default) keeps them.
LRESULT ControlColour(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  const LRESULT theirs = CallOriginal(r, msg, wp, lp);
  if (msg == WM_CTLCOLORSCROLLBAR || (theirs && reinterpret_cast<HBRUSH>(theirs) != SystemDefault(msg))) return theirs;
  HDC dc = reinterpret_cast<HDC>(wp);
  Role background = kWindow, text = kText;
  if (msg == WM_CTLCOLOREDIT) {
    background = kEditBackground, text = kEditText;
  } else if (msg == WM_CTLCOLORLISTBOX) {
    background = kListBackground, text = kListText;
  } else if (msg == WM_CTLCOLORSTATIC) {
    wchar_t name[32];
    // Read-only and disabled edits ask as statics do.
    if (GetClassNameW(reinterpret_cast<HWND>(lp), name, 32) && ClassIs(name, L"Edit")) {
      background = kReadOnlyBackground, text = kEditText;
    }
  }
  SetTextColor(dc, Colour(text));
  SetBkColor(dc, Colour(background));
  return reinterpret_cast<LRESULT>(Brush(background));
}

bool ClassHasBackground(HWND hwnd) { return GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND) != 0; }

LRESULT ContainerMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Windows whose class paints a background get the skin's; others paint their own
      // (dialogs through WM_CTLCOLORDLG, above).
      if (ClassHasBackground(r->hwnd)) {
        RECT client;
        GetClientRect(r->hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wp), &client, Brush(kWindow));
        return 1;
      }
      break;
    case WM_INITMENUPOPUP: {
      MENUINFO info = {sizeof info, MIM_BACKGROUND, 0, 0, Brush(kWindow), 0, 0};
      SetMenuInfo(reinterpret_cast<HMENU>(wp), &info);
      break;
    }
    case WM_DWMCOMPOSITIONCHANGED:
      g_theme.composition = 0;  // asked again
      if (r->topLevel) UpdateShadow(r);
      break;
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
    case WM_SIZE: {
      const LRESULT result = CallOriginal(r, msg, wp, lp);
      if (r->topLevel) UpdateShadow(r);
      return result;
    }
  }
  return CallOriginal(r, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK SkinWindowProc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR record) {
  WindowRecord* r = reinterpret_cast<WindowRecord*>(record);
  switch (msg) {
    case WM_CREATE: {
      const LRESULT result = CallOriginal(r, msg, wp, lp);
      if (result != -1 && g_theme.active) FinishSkinning(r);
      return result;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
      if (g_theme.active) return ControlColour(r, msg, wp, lp);
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (g_theme.active && item && item->CtlType == ODT_BUTTON && DrawPushButton(item)) return TRUE;
      break;
    }
  }
  if (!g_theme.active || !r->created) return CallOriginal(r, msg, wp, lp);
  switch (r->kind) {
    case Kind::kPushButton: return ButtonMessage(r, msg, wp, lp);
    case Kind::kGroupBox: return GroupBoxMessage(r, msg, wp, lp);
    case Kind::kTab: return TabMessage(r, msg, wp, lp);
    case Kind::kStatusBar: return StatusBarMessage(r, msg, wp, lp);
    case Kind::kHeader: return HeaderMessage(r, msg, wp, lp);
    case Kind::kFramed: return FramedMessage(r, msg, wp, lp);
    case Kind::kComboBox: return ComboBoxMessage(r, msg, wp, lp);
    case Kind::kContainer: break;
  }
  return ContainerMessage(r, msg, wp, lp);
}

}  // namespace lingqiao::skin
