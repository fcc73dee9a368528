// The file services of the main window beyond the device layer's: listing a folder's files
// by wildcard, and replacing a file's content in one step. Paths are GBK.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

// The names of the files (not folders) in `folder` that match the wildcard `pattern`, in the
// file system's order and by its rules (letter case ignored; "*" and "?"). With `withFolder`
// each name comes with the folder in front. A missing folder, or one without a match, gives
// an empty list. A folder given with or without its trailing separator is the same folder.
// `afterEach` runs after each name is taken (the window's thread lets its messages through).
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                   bool withFolder,
                                   const std::function<void()>& afterEach = nullptr);

// Writes `bytes` to a new file beside `path`, flushes it to the disk and moves it over
// `path` in one step, so that the file holds either its old content or the whole new one.
// Fails, leaving the old file exactly as it was, when the target is read-only, a folder, held
// by another program, in a folder that does not exist, or when `path` is empty.
bool ReplaceFileContent(const std::string& path, std::string_view bytes);

// Waits for the names in a folder to change: files made, deleted or renamed there (the
// system's change notification on the folder). The folder need not exist; while it does not,
// and after each time-out, the watch is set up again at the next Wait, so a folder made later
// or made anew is watched too. A caller that looks at the folder after every Wait, time-out
// included, misses nothing.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Returns when the folder's names may have changed, when `timeout` has passed, after Wake
  // or Stop; at once once stopped. One thread waits at a time.
  void Wait(std::chrono::milliseconds timeout);
  // Ends the Wait under way, or the next one, at once. Any thread; never blocks.
  void Wake();
  // Ends the Wait under way and every later one. Any thread; never blocks.
  void Stop();
  bool Stopped() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lingqiao
