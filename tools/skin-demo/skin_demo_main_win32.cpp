// skin-demo [--skin] [--seconds N] [--page N] [--backdrop]: the demo window, plain or with
// the skin applied as the program applies it (the library loaded from memory before the
// window, the skin put on first thing in its creation handler). --seconds closes it after N
// seconds; --page picks the left tab control's page (0, 1, 2); --backdrop lays a light
// desktop behind it (from a thread of its own, so that the skin leaves it alone), against
// which the window's shadow shows in a screenshot.
#include <windows.h>

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "demo_window_win32.h"
#include "skin/skin_startup.h"
#include "text/command_line_win32.h"

namespace {

void CALLBACK CloseAfterTimeout(HWND window, UINT, UINT_PTR, DWORD) { DestroyWindow(window); }

void ShowBackdrop(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = CreateSolidBrush(RGB(214, 220, 228));
  wc.lpszClassName = L"LingqiaoSkinDemoBackdrop";
  RegisterClassExW(&wc);
  HWND backdrop = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  instance, nullptr);
  SetWindowPos(backdrop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::vector<std::wstring> args = lingqiao::WideCommandLineWords();
  bool skin = false;
  int seconds = 0, page = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--skin") skin = true;
    else if (args[i] == L"--seconds" && i + 1 < args.size()) seconds = _wtoi(args[++i].c_str());
    else if (args[i] == L"--page" && i + 1 < args.size()) page = _wtoi(args[++i].c_str());
    else if (args[i] == L"--backdrop") std::thread(ShowBackdrop, instance).detach();
  }

  lingqiao::demo::DemoWindow hooks;
  if (skin) {
    lingqiao::LoadSkinLibrary();
    hooks.onCreate = [](HWND) { lingqiao::ApplySkin(); };
  }
  HWND window = lingqiao::demo::CreateDemoWindow(instance, hooks);
  if (!window) return 1;
  if (page > 0) {
    HWND tabs = lingqiao::demo::DemoControl(window, lingqiao::demo::kDeviceTabs);
    SendMessageW(tabs, TCM_SETCURSEL, page, 0);
    NMHDR change = {tabs, static_cast<UINT_PTR>(lingqiao::demo::kDeviceTabs), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window, WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
  }
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  if (seconds > 0) SetTimer(window, 1, seconds * 1000, CloseAfterTimeout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (skin) lingqiao::ReleaseSkinGlobals();
  return 0;
}
