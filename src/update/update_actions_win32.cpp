#include "update/update_actions_win32.h"

#include <objbase.h>
#include <shellapi.h>

#include "text/wide_text_win32.h"

namespace lingqiao {

void Win32UpdateActions::ShowNotice(const std::string& text, const std::string& title) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_TASKMODAL);
}

void Win32UpdateActions::OpenAddress(const std::string& address) {
  if (!IsWebAddress(address)) return;
  // The shell may hand the address to extensions that need COM on the calling thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  if (SUCCEEDED(com)) CoUninitialize();
}

void Win32UpdateActions::EndProgram() { PostMessageW(mainWindow_, WM_CLOSE, 0, 0); }

}  // namespace lingqiao
