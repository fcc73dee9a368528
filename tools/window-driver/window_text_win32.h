// The text of another process's window, as automation tools read it: with a time-out, so a
// program that hangs does not hang the reader too.
#pragma once

#include <windows.h>
#include <commctrl.h>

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

// The text of a panel of another process's status bar: its message carries a pointer, so the
// text is fetched through memory of that process.
inline std::wstring StatusPanelOf(HWND bar, int panel) {
  DWORD_PTR info = 0;
  if (!SendMessageTimeoutW(bar, SB_GETTEXTLENGTHW, panel, 0, SMTO_ABORTIFHUNG, 5000, &info)) return {};
  const size_t bytes = (LOWORD(info) + 1) * sizeof(wchar_t);
  DWORD process = 0;
  GetWindowThreadProcessId(bar, &process);
  HANDLE handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (!handle) return {};
  std::wstring text(LOWORD(info) + 1, L'\0');
  if (void* remote = VirtualAllocEx(handle, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE)) {
    DWORD_PTR got = 0;
    SIZE_T read = 0;
    if (!SendMessageTimeoutW(bar, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &got) ||
        !ReadProcessMemory(handle, remote, text.data(), bytes, &read)) {
      text.clear();
    }
    VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
  } else {
    text.clear();
  }
  CloseHandle(handle);
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}
