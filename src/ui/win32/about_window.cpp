#include "ui/win32/about_window.h"

#include "ui/win32/controls.h"
#include "ui/win32/main_resources.h"
#include "ui/win32/window_base.h"

namespace lingqiao::ui {
namespace {

constexpr wchar_t kClassName[] = L"LingqiaoAboutWindow";
constexpr int kOuterWidth = 474;
constexpr int kOuterHeight = 182;

class AboutWindow : public Window {
 public:
  ~AboutWindow() override {
    if (icon_) DestroyIcon(icon_);
  }

  bool Create(HWND owner, const std::string& text, HFONT font) {
    if (!RegisterProgramClass(kClassName, Procedure)) return false;
    RECT ownerRect = {0, 0, kOuterWidth, kOuterHeight};
    if (owner) GetWindowRect(owner, &ownerRect);
    const int x = (ownerRect.left + ownerRect.right - kOuterWidth) / 2;
    const int y = (ownerRect.top + ownerRect.bottom - kOuterHeight) / 2;
    // Created owned and hidden; WS_CHILD is not set for a top-level window.
    HWND hwnd = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide("关于软件").c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, kOuterWidth,
                                kOuterHeight, owner, nullptr, GetModuleHandleW(nullptr), static_cast<Window*>(this));
    if (!hwnd) return false;
    icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LINGQIAO_ICON_ABOUT), IMAGE_ICON,
                                          96, 96, LR_DEFAULTCOLOR));
    picture_.Create(hwnd, icon_, {8, 16, 96, 96}, kAboutPictureId);
    label_.Create(hwnd, text, {112, 16, 352, 88}, kAboutTextId);
    ok_.Create(hwnd, "确定", {344, 112, 112, 32}, kAboutOkId);
    ok_.onClick = [hwnd] { PostMessageW(hwnd, WM_CLOSE, 0, 0); };
    for (const Window* control : {static_cast<const Window*>(&label_), static_cast<const Window*>(&ok_)}) {
      control->SetFont(font);
    }
    return true;
  }

 private:
  // The dialog keys of the modal loop (IsDialogMessage) ask for the default button, which
  // Enter presses, and send IDCANCEL for Esc: both close the window, as "确定" does.
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* window = ObjectFor(hwnd, msg, lp);
    LRESULT result = 0;
    if (window && (msg == WM_COMMAND || msg == WM_NOTIFY) && Reflect(msg, wp, lp, &result)) return result;
    if (msg == DM_GETDEFID) return MAKELRESULT(kAboutOkId, DC_HASDEFID);
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  HICON icon_ = nullptr;
  IconPicture picture_;
  Label label_;
  Button ok_;
};

}  // namespace

void RunAboutWindow(HWND owner, const std::string& text, HFONT font) {
  AboutWindow about;
  if (!about.Create(owner, text, font)) return;
  HWND hwnd = about.handle();
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  SetFocus(GetDlgItem(hwnd, kAboutOkId));
  MSG msg;
  bool quit = false;
  while (IsWindow(hwnd)) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (owner) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

}  // namespace lingqiao::ui
