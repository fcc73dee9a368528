/*
 * Keeps a simulated device's files and directories in memory, keyed by normalised absolute path.
 * Every public method first passes its path through NormalizePath, so "a/b", "/a//b/" and "/a/./b"
 * all reach the same entry. Files live in one sorted map and directories in a separate sorted set.
 * Write adds each missing parent directory of a file, RemoveTree drops a whole subtree from both,
 * and List merges the two into one listing.
 */
#include "memory_files.h"

#include <vector>

namespace lingqiao::sim {
namespace {

// The directory above a normalised path. "/a/b" gives "/a", while "/a" (slash at 0) and a name
// without any slash both give "/".
std::string ParentOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

// Splits on '/', skips empty and "." parts, and lets ".." drop the part before it but never climb
// above the root. For example, "a/./b//../c/" leaves parts a and c, giving "/a/c".
std::string NormalizePath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // The loop runs while at <= size so that a last part after the final slash is still read; at
  // ends at size + 1.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  // An input with no parts left, such as "" or "/..", becomes "/".
  return out.empty() ? "/" : out;
}

MemoryFiles::MemoryFiles() {
  for (const char* dir : {"/", "/data", "/data/local", "/data/local/tmp", "/dev", "/mnt", "/proc",
                          "/sdcard", "/storage", "/system", "/system/app", "/system/bin"}) {
    directories_.insert(dir);
  }
}

const MemoryFile* MemoryFiles::Find(std::string_view path) const {
  const auto it = files_.find(NormalizePath(path));
  return it == files_.end() ? nullptr : &it->second;
}

void MemoryFiles::Write(std::string_view path, MemoryFile file) {
  const std::string name = NormalizePath(path);
  // Climbs from the file's parent and stops at the first directory already recorded, or at "/".
  // Stopping early relies on every recorded directory already having its ancestors, which the
  // seeded set and this loop keep. For "/sdcard/x/y.txt" only "/sdcard/x" is new.
  for (std::string dir = ParentOf(name); directories_.insert(dir).second && dir != "/";) {
    dir = ParentOf(dir);
  }
  // A second Write to the same path replaces the earlier file.
  files_[name] = std::move(file);
}

bool MemoryFiles::Remove(std::string_view path) { return files_.erase(NormalizePath(path)) > 0; }

void MemoryFiles::RemoveTree(std::string_view path) {
  const std::string dir = NormalizePath(path);
  // For the root only the files are dropped; the directory set stays as it is.
  if (dir == "/") {
    files_.clear();
    return;
  }
  // The trailing slash keeps "/data" from also matching "/database".
  const std::string prefix = dir + "/";
  auto below = [&](const std::string& name) { return name.compare(0, prefix.size(), prefix) == 0; };
  std::erase_if(files_, [&](const auto& entry) { return below(entry.first); });
  std::erase_if(directories_, [&](const std::string& name) { return below(name); });
  directories_.erase(dir);
}

bool MemoryFiles::IsDirectory(std::string_view path) const {
  return directories_.count(NormalizePath(path)) > 0;
}

std::vector<MemoryFiles::Entry> MemoryFiles::List(std::string_view directory) const {
  const std::string dir = NormalizePath(directory);
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  std::map<std::string, Entry> entries;
  auto take = [&](const std::string& path, Entry entry) {
    // Takes only paths longer than the prefix that start with it, and the rest must hold no
    // further slash, so "/data/local/tmp" is not listed as a child of "/data".
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    const std::string rest = path.substr(prefix.size());
    if (rest.find('/') != std::string::npos) return;
    entry.name = rest;
    // emplace keeps the first entry under a name, and files are taken before directories, so a
    // file wins over a directory of the same name; the map also sorts the result by name.
    entries.emplace(rest, std::move(entry));
  };
  for (const auto& [path, file] : files_) {
    take(path, Entry{"", file.mode, static_cast<uint32_t>(file.bytes.size()), file.mtime});
  }
  for (const auto& path : directories_) take(path, Entry{"", kModeDirectory | 0755, 0, 0});
  std::vector<Entry> out;
  for (auto& [name, entry] : entries) out.push_back(std::move(entry));
  return out;
}

}  // namespace lingqiao::sim
