// The text of another process's window, as automation tools read it: with a time-out, so a
// program that hangs does not hang the reader too.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <string>

inline std::wstring TextOf(HWND w) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &got);
  text.resize(got);
  return text;
}

// The text of panel `panel` of another process's status bar. Its messages carry a pointer that
// Windows does not carry across processes, so the text is written into the window's process
// and read back from there.
inline std::wstring StatusPanelTextOf(HWND status, int panel) {
  DWORD process = 0;
  GetWindowThreadProcessId(status, &process);
  HANDLE owner = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (owner == nullptr) return {};
  std::wstring text;
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(status, SB_GETTEXTLENGTHW, panel, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    const size_t characters = LOWORD(length);
    const SIZE_T bytes = (characters + 1) * sizeof(wchar_t);
    if (void* remote = VirtualAllocEx(owner, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE)) {
      DWORD_PTR ignored = 0;
      text.assign(characters + 1, L'\0');
      if (!SendMessageTimeoutW(status, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                               &ignored) ||
          !ReadProcessMemory(owner, remote, text.data(), bytes, nullptr)) {
        text.clear();
      }
      text.resize(wcsnlen(text.c_str(), characters));
      VirtualFreeEx(owner, remote, 0, MEM_RELEASE);
    }
  }
  CloseHandle(owner);
  return text;
}
