// The file services of the main window beyond the device layer's: listing a folder's files
// by wildcard, and replacing a file's content in one step. Paths are GBK.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao::ui {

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

}  // namespace lingqiao::ui
