#include "ui/win32/window_base.h"

#include <commctrl.h>

#include "text/encoding.h"

namespace lingqiao::ui {
namespace {

constexpr wchar_t kObjectProperty[] = L"lingqiao.window";

// A control that moves the focus on by itself (a multi-line edit box on Tab) asks its parent
// with WM_NEXTDLGCTL; the window that knows the order of all controls is the top-level one.
LRESULT CALLBACK ReflectingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_COMMAND || msg == WM_NOTIFY) {
    LRESULT result = 0;
    if (Window::Reflect(msg, wp, lp, &result)) return result;
  }
  if (msg == WM_NEXTDLGCTL) return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

struct Descendant {
  int id;
  HWND found;
};

BOOL CALLBACK MatchDescendant(HWND child, LPARAM p) {
  auto& search = *reinterpret_cast<Descendant*>(p);
  if (GetDlgCtrlID(child) != search.id) return TRUE;
  search.found = child;
  return FALSE;
}

}  // namespace

ATOM RegisterProgramClass(const wchar_t* name, WNDPROC procedure, const wchar_t* cursor, HICON icon,
                          HICON smallIcon) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  if (const auto atom = static_cast<ATOM>(GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing))) return atom;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, cursor);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  return RegisterClassExW(&wc);
}

HWND FindDescendant(HWND root, int id) {
  Descendant search{id, nullptr};
  EnumChildWindows(root, MatchDescendant, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool Guarded(const std::function<void()>& work) noexcept {
  try {
    if (work) work();
    return true;
  } catch (...) {
    return false;
  }
}

Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_) && GetPropW(hwnd_, kObjectProperty) == this) RemovePropW(hwnd_, kObjectProperty);
}

Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<Window*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

bool Window::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) noexcept {
  *result = 0;
  if (msg == WM_COMMAND && lp != 0) {
    Window* control = FromHandle(reinterpret_cast<HWND>(lp));
    if (!control) return false;
    Guarded([&] { control->OnCommand(HIWORD(wp)); });
    return true;
  }
  if (msg == WM_NOTIFY && lp != 0) {
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    Window* control = FromHandle(header->hwndFrom);
    if (!control) return false;
    Guarded([&] { *result = control->OnNotify(*header); });
    return true;
  }
  return false;
}

void Window::HoldControls() { SetWindowSubclass(hwnd_, ReflectingProc, 1, 0); }

bool Window::Create(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                    const Place& place, int id) {
  if (parent) style |= WS_CHILD;
  HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, place.x, place.y, place.width, place.height,
                              parent, parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr,
                              GetModuleHandleW(nullptr), static_cast<Window*>(this));
  if (!hwnd) return false;
  Attach(hwnd);
  return true;
}

Window* Window::ObjectFor(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* window = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
    if (window) window->Attach(hwnd);
  }
  return FromHandle(hwnd);
}

void Window::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetPropW(hwnd, kObjectProperty, this);
}

}  // namespace lingqiao::ui
