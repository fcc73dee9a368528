// The common base of the program's windows and controls: the handle, the object tied to it,
// and the notifications a control sends its parent handed back to the control's own object.
//
// A parent (the main window, a group box, a tab control) passes every WM_COMMAND and WM_NOTIFY
// it gets to Window::Reflect, which finds the object of the control that sent it and calls its
// OnCommand or OnNotify. So a button's click, a tree's selection or the editor's release is
// handled where the control is defined, wherever the control sits in the window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "text/wide_text_win32.h"

namespace lingqiao::ui {

// Calls `work`; an exception it throws is swallowed here, so that none crosses into Win32
// (a window procedure, a callback of the system). Answers false when one was thrown.
bool Guarded(const std::function<void()>& work) noexcept;

// Registers a window class of the program (once per name; later calls answer the same atom):
// the button-face background, `cursor` (a system cursor) and the optional icons.
ATOM RegisterProgramClass(const wchar_t* name, WNDPROC procedure, const wchar_t* cursor = IDC_ARROW,
                          HICON icon = nullptr, HICON smallIcon = nullptr);

// The window with the control id `id` anywhere below `root`, or nullptr.
HWND FindDescendant(HWND root, int id);

struct Place {
  int x, y, width, height;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND handle() const { return hwnd_; }
  int id() const { return GetDlgCtrlID(hwnd_); }
  void Show(bool visible) const { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  void SetFont(HFONT font) const { SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }

  // The object tied to a handle by Create or Attach; nullptr for any other window.
  static Window* FromHandle(HWND hwnd);

  // For a parent's window procedure: a WM_COMMAND or WM_NOTIFY from one of our controls goes
  // to that control's OnCommand or OnNotify. True when it was one of ours; `result` is then the
  // answer to give.
  static bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) noexcept;

  // Makes the window subclassed so that it reflects what its children send it: for controls
  // that hold controls (group boxes, tab controls).
  void HoldControls();

 protected:
  // Creates a child window (or a top-level one when parent is nullptr) and ties this object to it.
  bool Create(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
              const Place& place, int id);
  // Ties this object to a window made elsewhere.
  void Attach(HWND hwnd);
  // For the window procedures of the program's own classes: the object of the window, tied to
  // it at WM_NCCREATE from the creation parameter that Create passes; nullptr before that.
  static Window* ObjectFor(HWND hwnd, UINT msg, LPARAM lp);
  // The body of such a window procedure: the message goes to the Handle(msg, wp, lp) of the
  // window's object of class T (which lets Window call it), an exception answering 0; before
  // the object is tied, to DefWindowProc.
  template <typename T>
  static LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* object = static_cast<T*>(ObjectFor(hwnd, msg, lp));
    if (!object) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    if (!Guarded([&] { result = object->Handle(msg, wp, lp); })) result = 0;
    return result;
  }

  // Reflected notifications; the default does nothing.
  virtual void OnCommand(WORD /*code*/) {}
  virtual LRESULT OnNotify(const NMHDR& /*header*/) { return 0; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace lingqiao::ui
