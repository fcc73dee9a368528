#include <windows.h>

#include <atomic>
#include <string>

#include "platform/path.h"
#include "text/wide_text_win32.h"
#include "platform/script_files.h"

namespace lingqiao {
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                   bool withFolder, const std::function<void()>& afterEach) {
  // The folder's own name may end in a character whose second byte is "\".
  const std::string base = JoinPath(folder, "");
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Wide(base + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = Narrow(found.cFileName);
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

}  // namespace lingqiao

namespace lingqiao {

struct FolderWatch::Impl {
  std::wstring folder;
  HANDLE wake = nullptr;  // auto-reset: one Wake ends one Wait
  HANDLE change = INVALID_HANDLE_VALUE;
  std::atomic<bool> stopped{false};

  void CloseChange() {
    if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
    change = INVALID_HANDLE_VALUE;
  }
};

FolderWatch::FolderWatch(const std::string& folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = Wide(folder);
  impl_->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

FolderWatch::~FolderWatch() {
  impl_->CloseChange();
  if (impl_->wake) CloseHandle(impl_->wake);
}

void FolderWatch::Wait(std::chrono::milliseconds timeout) {
  Impl& w = *impl_;
  if (w.stopped) return;
  if (w.change == INVALID_HANDLE_VALUE) {
    w.change = FindFirstChangeNotificationW(w.folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  }
  if (!w.wake) {  // no event to be had: a short pause, so that Stop is not kept waiting
    Sleep(50);
    return;
  }
  HANDLE handles[2] = {w.wake, w.change};
  const DWORD count = w.change == INVALID_HANDLE_VALUE ? 1 : 2;
  const DWORD result = WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(timeout.count()));
  if (result == WAIT_OBJECT_0 + 1) {
    if (!FindNextChangeNotification(w.change)) w.CloseChange();
  } else if (result == WAIT_TIMEOUT || result == WAIT_FAILED) {
    // The folder may have been removed and made anew: the next Wait watches it afresh.
    w.CloseChange();
  }
}

void FolderWatch::Wake() {
  if (impl_->wake) SetEvent(impl_->wake);
}

void FolderWatch::Stop() {
  impl_->stopped = true;
  Wake();
}

bool FolderWatch::Stopped() const { return impl_->stopped; }

}  // namespace lingqiao
