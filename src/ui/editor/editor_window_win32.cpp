// The editor's window class. The window procedure only dispatches, one line per message, to
// the window's EditorView; no exception leaves it.
#include "ui/editor/editor_window_win32.h"

#include <windowsx.h>

#include <memory>

#include "ui/editor/editor_view_win32.h"
#include "ui/editor/sci_messages.h"

namespace lingqiao::editor {
namespace {

// Scintilla's messages lie from 2000 (SCI_START) to below 5000 (the lexer's).
bool IsSciMessage(UINT msg) { return msg >= 2000 && msg < 5000; }

EditorView* ViewOf(HWND hwnd) { return reinterpret_cast<EditorView*>(GetWindowLongPtrW(hwnd, 0)); }

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Every key is the editor's, Tab (which types a tab) and Enter included. Shift+Tab and Ctrl+Tab
// are left to the dialog keys of the window around it, which move to the previous or next
// control, as from a multi-line edit box.
LRESULT DialogCode(LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB &&
      (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0)) {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  }
  return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
}

LRESULT Dispatch(EditorView& view, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsSciMessage(msg)) return view.Sci(msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: view.Created(); return 0;
    case WM_PAINT: view.Paint(); return 0;
    case WM_PRINTCLIENT: {
      RECT area;
      GetClientRect(hwnd, &area);
      view.PaintTo(reinterpret_cast<HDC>(wParam), area);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: view.Resized(); return 0;
    case WM_VSCROLL: view.VerticalScroll(LOWORD(wParam)); return 0;
    case WM_HSCROLL: view.HorizontalScroll(LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: view.Wheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_SETFOCUS: view.FocusGained(); return 0;
    case WM_KILLFOCUS: view.FocusLost(); return 0;
    case WM_SETCURSOR: return view.SetCursorFor(lParam) ? TRUE : DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DialogCode(lParam);
    case WM_CONTEXTMENU: view.ContextMenu(PointOf(lParam)); return 0;
    case WM_KEYDOWN: view.KeyDown(wParam); return 0;
    case WM_CHAR: view.Char(wParam); return 0;
    case WM_IME_CHAR: view.Char(wParam); return 0;
    case WM_IME_STARTCOMPOSITION: view.ImeStartComposition(); return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_IME_COMPOSITION: return view.ImeComposition(wParam, lParam);
    case WM_LBUTTONDOWN: view.ButtonDown(PointOf(lParam), false); return 0;
    case WM_LBUTTONDBLCLK: view.ButtonDown(PointOf(lParam), true); return 0;
    case WM_MOUSEMOVE: view.MouseMove(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: view.ButtonUp(PointOf(lParam)); return 0;
    case WM_CAPTURECHANGED: view.CaptureLost(); return 0;
    case WM_TIMER: view.Timer(wParam); return 0;
    case WM_GETTEXT: return view.GetText(wParam, reinterpret_cast<wchar_t*>(lParam));
    case WM_GETTEXTLENGTH: return view.GetTextLength();
    case WM_SETTEXT: return view.SetText(reinterpret_cast<const wchar_t*>(lParam));
    // The edit commands that other programs send to any text control.
    case WM_CUT: return view.Sci(sci::kCut, 0, 0);
    case WM_COPY: return view.Sci(sci::kCopy, 0, 0);
    case WM_PASTE: return view.Sci(sci::kPaste, 0, 0);
    case WM_CLEAR: return view.Sci(sci::kClear, 0, 0);
    case WM_UNDO: view.Sci(sci::kUndo, 0, 0); return TRUE;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    if (msg == WM_NCCREATE) {
      // Both scroll bars belong to the control, whatever style its creator gave.
      SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_VSCROLL | WS_HSCROLL);
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new EditorView(hwnd)));
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    EditorView* view = ViewOf(hwnd);
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, 0, 0);
      delete view;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (!view) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return Dispatch(*view, hwnd, msg, wParam, lParam);
  } catch (...) {
    // Out of memory, most likely: the message does nothing rather than end the program.
    return msg == WM_NCCREATE ? FALSE : 0;
  }
}

}  // namespace

bool RegisterEditorClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, kEditorClassName, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = EditorWindowProc;
  windowClass.cbWndExtra = sizeof(EditorView*);
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kEditorClassName;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace lingqiao::editor
