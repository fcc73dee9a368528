#include "update/update_actions_win32.h"

#include <objbase.h>
#include <shellapi.h>

#include "text/encoding.h"

namespace lingqiao {
namespace {

const wchar_t* WideChars(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

void Win32UpdateActions::ShowNotice(const std::string& text, const std::string& title) {
  MessageBoxW(nullptr, WideChars(GbkToUtf16(text)), WideChars(GbkToUtf16(title)), MB_OK | MB_TASKMODAL);
}

void Win32UpdateActions::OpenAddress(const std::string& address) {
  if (!IsWebAddress(address)) return;
  // The shell may hand the address to extensions that need COM on the calling thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ShellExecuteW(nullptr, L"open", WideChars(GbkToUtf16(address)), nullptr, nullptr, SW_SHOWNORMAL);
  if (SUCCEEDED(com)) CoUninitialize();
}

void Win32UpdateActions::EndProgram() { PostMessageW(mainWindow_, WM_CLOSE, 0, 0); }

}  // namespace lingqiao
