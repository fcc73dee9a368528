#include <windows.h>

#include <string>

#include "text/encoding.h"
#include "ui/script_files.h"

namespace lingqiao::ui {
namespace {

// GBK paths go to the W functions, so they are right whatever the Windows locale.
std::wstring Wide(const std::string& gbk) {
  const std::u16string u = GbkToUtf16(gbk);
  return std::wstring(u.begin(), u.end());
}

std::string Gbk(const wchar_t* w) {
  const std::wstring s(w);
  return Utf16ToGbk(std::u16string(s.begin(), s.end()));
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                   bool withFolder, const std::function<void()>& afterEach) {
  std::string base = folder;
  if (base.empty() || base.back() != '\\') base.push_back('\\');
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(base + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = Gbk(found.cFileName);
    names.push_back(withFolder ? base + name : name);
    if (afterEach) afterEach();
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  const std::wstring target = Wide(path);
  const DWORD attr = GetFileAttributesW(target.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES &&
      (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }
  const size_t slash = target.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash);
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), L"lqs", 0, temp) == 0) return false;
  HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = h != INVALID_HANDLE_VALUE;
  if (ok) {
    DWORD put = 0;
    ok = bytes.empty() ||
         (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
          put == bytes.size());
    ok = FlushFileBuffers(h) && ok;
    ok = CloseHandle(h) && ok;
  }
  if (ok) {
    ok = MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileW(temp);
  return ok;
}

}  // namespace lingqiao::ui
