#include <windows.h>

#include "fake_adb_rules.h"
#include "fake_adb_system.h"
#include "text/command_line_win32.h"
#include "text/wide_text_win32.h"

namespace lingqiao::fake_adb {
namespace {

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteFileWith(const std::string& path, std::string_view bytes, DWORD access, DWORD disposition) {
  const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = WriteAll(h, bytes);
  return CloseHandle(h) && ok;
}

}  // namespace

Invocation CurrentInvocation(int argc, char** argv) {
  Invocation inv;
  inv.args = CommandLineWords(argc, argv, Utf8FromWide);
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring cwd(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, cwd.data());
  inv.cwd = Utf8FromWide(std::wstring_view(cwd.c_str(), got < n ? got : 0));
  return inv;
}

std::optional<std::string> GetVariable(const char* name) {
  const std::wstring wname = WideFromUtf8(name);
  const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n <= 1) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
  if (got == 0 || got >= n) return std::nullopt;
  return Utf8FromWide(std::wstring_view(value.c_str(), got));
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string out;
  char chunk[65536];
  DWORD got = 0;
  while (::ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) out.append(chunk, got);
  CloseHandle(h);
  return out;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WriteFileWith(path, bytes, GENERIC_WRITE, CREATE_ALWAYS);
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  // FILE_APPEND_DATA alone makes every write land at the end of the file.
  return WriteFileWith(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
}

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void WriteStandardOutput(std::string_view bytes) { WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), ToCrLf(bytes)); }

void WriteStandardError(std::string_view bytes) { WriteAll(GetStdHandle(STD_ERROR_HANDLE), ToCrLf(bytes)); }

void SleepMilliseconds(int ms) { Sleep(static_cast<DWORD>(ms)); }

}  // namespace lingqiao::fake_adb
