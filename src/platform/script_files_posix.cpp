#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/path.h"
#include "text/encoding.h"
#include "platform/script_files.h"

namespace lingqiao {

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                   bool withFolder, const std::function<void()>& afterEach) {
  const std::string base = JoinPath(folder, "");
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

}  // namespace lingqiao

namespace lingqiao {

// inotify on the folder, and a pipe whose byte ends a wait early.
struct FolderWatch::Impl {
  std::string folder;  // native
  int notify = -1;
  int watch = -1;
  int wakeRead = -1, wakeWrite = -1;
  std::atomic<bool> stopped{false};

  void Unwatch() {
    if (watch >= 0) inotify_rm_watch(notify, watch);
    watch = -1;
  }
};

FolderWatch::FolderWatch(const std::string& folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = GbkToNative(folder);
  impl_->notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    impl_->wakeRead = ends[0];
    impl_->wakeWrite = ends[1];
  }
}

FolderWatch::~FolderWatch() {
  for (int fd : {impl_->notify, impl_->wakeRead, impl_->wakeWrite}) {
    if (fd >= 0) close(fd);
  }
}

void FolderWatch::Wait(std::chrono::milliseconds timeout) {
  Impl& w = *impl_;
  if (w.stopped) return;
  if (w.watch < 0 && w.notify >= 0) {
    w.watch = inotify_add_watch(w.notify, w.folder.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR);
  }
  pollfd fds[2] = {{w.wakeRead, POLLIN, 0}, {w.watch >= 0 ? w.notify : -1, POLLIN, 0}};
  const int ready = poll(fds, 2, static_cast<int>(timeout.count()));
  alignas(inotify_event) char drain[4096];
  if (fds[0].revents & POLLIN) {
    while (read(w.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  if (fds[1].revents & POLLIN) {
    bool gone = false;
    ssize_t got;
    while ((got = read(w.notify, drain, sizeof drain)) > 0) {
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(drain + at);
        if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) gone = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (gone) w.Unwatch();
  }
  // The folder may have been removed and made anew: the next Wait watches it afresh.
  if (ready == 0) w.Unwatch();
}

void FolderWatch::Wake() {
  if (impl_->wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t put = write(impl_->wakeWrite, &byte, 1);
  }
}

void FolderWatch::Stop() {
  impl_->stopped = true;
  Wake();
}

bool FolderWatch::Stopped() const { return impl_->stopped; }

}  // namespace lingqiao
