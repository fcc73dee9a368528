/*
 * Windows versions of the file-system services: GBK paths are widened for the wide-character API,
 * both writers go through one helper that deletes a file it could not write completely, and unique
 * folders are found by trying numbered names.
 */
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/path.h"
#include "text/wide_text_win32.h"

namespace lingqiao {

std::string ProgramFolder() {
  std::wstring buf(32768, L'\0');
  // GetModuleFileNameW returns the number of characters copied, so the buffer is cut to the path;
  // the folder is everything before the last backslash or slash.
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  const size_t slash = buf.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? buf : buf.substr(0, slash));
}

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return JoinPath(Narrow(std::wstring(buf, n)), "");
}

bool FileExists(const std::string& path) {
  const DWORD attr = GetFileAttributesW(Wide(path).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD attr = GetFileAttributesW(Wide(path).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadWholeFile(const std::string& path) {
  // Sharing read, write and delete lets a file that another program still has open be read.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  CloseHandle(h);
  return bytes;
}

namespace {

bool WriteFileAs(const std::string& path, std::string_view bytes, DWORD disposition) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  // An empty write needs no WriteFile call; put stays 0, which matches the size of 0.
  const BOOL ok = bytes.empty() ||
                  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  const BOOL closed = CloseHandle(h);
  // A short write or a failed close counts as failure just as a failed WriteFile does.
  if (ok && closed && put == bytes.size()) return true;
  // What did get written (a full disk) is not the file asked for.
  DeleteFileW(Wide(path).c_str());
  return false;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WriteFileAs(path, bytes, CREATE_ALWAYS);
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  return WriteFileAs(path, bytes, CREATE_NEW);
}

bool DeleteFileAt(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) || !FileExists(path);
}

std::string MakeUniqueFolder(const std::string& parent, std::string_view prefix) {
  const DWORD seed = GetCurrentProcessId() ^ GetTickCount();
  // Names step from the seed by 7919, so the 1000 tries of one call never repeat a name; only a
  // name that is already taken moves on to the next, and any other error gives up at once.
  for (unsigned i = 0; i < 1000; ++i) {
    const std::string folder = parent + std::string(prefix) + std::to_string(seed + i * 7919u);
    if (CreateDirectoryW(Wide(folder).c_str(), nullptr)) return folder + "\\";
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

void RemoveFolder(const std::string& folder) {
  std::wstring base = Wide(folder);
  // The folder may come with or without its trailing backslash; both give the same base.
  if (!base.empty() && base.back() != L'\\') base.push_back(L'\\');
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // Only files directly inside are deleted; a subfolder stays, and then so does the folder,
      // because RemoveDirectoryW fails on a folder that is not empty.
      if (name != L"." && name != L"..") DeleteFileW((base + name).c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(base.c_str());
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str()) != 0;
}

}  // namespace lingqiao
