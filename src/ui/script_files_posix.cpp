#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "text/encoding.h"
#include "ui/script_files.h"

namespace lingqiao::ui {

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                   bool withFolder, const std::function<void()>& afterEach) {
  std::string base = folder;
  if (base.empty() || base.back() != '/') base.push_back('/');
  std::vector<std::string> names;
  DIR* dir = opendir(GbkToNative(base).c_str());
  if (dir == nullptr) return names;
  const std::string nativePattern = GbkToNative(pattern);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (fnmatch(nativePattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat info {};
    if (stat((GbkToNative(base) + name).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    const std::string gbkName = NativeToGbk(name);
    names.push_back(withFolder ? base + gbkName : gbkName);
    if (afterEach) afterEach();
  }
  closedir(dir);
  return names;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  const std::string target = GbkToNative(path);
  struct stat info {};
  const bool exists = stat(target.c_str(), &info) == 0;
  // A read-only file stays as it is, though its folder would let a rename replace it; a file
  // without write permission counts as read-only even for a user whom nothing stops.
  const bool readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                        access(target.c_str(), W_OK) != 0;
  if (exists && (S_ISDIR(info.st_mode) || readOnly)) return false;
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  if (ok && exists) ok = fchmod(fd, info.st_mode & 07777) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const size_t slash = target.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int dirFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

}  // namespace lingqiao::ui
