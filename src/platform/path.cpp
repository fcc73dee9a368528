#include "platform/path.h"

#include "text/encoding.h"

namespace lingqiao {
namespace {

bool IsSeparator(char c, PathStyle style) { return c == '/' || (style == PathStyle::kWindows && c == '\\'); }

// "C:" at the path's start: a drive, whose colon ends the folder part as a separator would.
bool HasDrive(std::string_view path, PathStyle style) {
  if (style != PathStyle::kWindows || path.size() < 2 || path[1] != ':') return false;
  const char d = path[0];
  return (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
}

// Where the last character that is a separator starts, or npos. Stepped character by character,
// so the second byte of a double-byte character is never taken for one.
size_t LastSeparator(std::string_view path, PathStyle style) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
    if (IsSeparator(path[i], style)) last = i;
  }
  return last;
}

}  // namespace

char PathSeparator(PathStyle style) { return style == PathStyle::kWindows ? '\\' : '/'; }

size_t FileNameStart(std::string_view path, PathStyle style) {
  const size_t sep = LastSeparator(path, style);
  if (sep != std::string_view::npos) return sep + 1;
  return HasDrive(path, style) ? 2 : 0;
}

std::string FolderOf(std::string_view path, PathStyle style) {
  return std::string(path.substr(0, FileNameStart(path, style)));
}

std::string ParentFolderOf(std::string_view path, PathStyle style) {
  std::string folder = FolderOf(path, style);
  if (!EndsWithSeparator(folder, style)) return folder;  // empty, or a bare drive
  // The separator is one byte; what is before it is the folder, unless that is a root's start.
  const size_t rootSize = HasDrive(folder, style) ? 3 : 1;
  if (folder.size() > rootSize) folder.pop_back();
  return folder;
}

std::string FileNameOf(std::string_view path, PathStyle style) {
  return std::string(path.substr(FileNameStart(path, style)));
}

std::string FileStemOf(std::string_view path, PathStyle style) {
  const std::string_view name = path.substr(FileNameStart(path, style));
  // "." is ASCII and never the second byte of a GBK character.
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

bool EndsWithSeparator(std::string_view path, PathStyle style) {
  const size_t sep = LastSeparator(path, style);
  return sep != std::string_view::npos && sep + 1 == path.size();
}

std::string JoinPath(std::string_view folder, std::string_view name, PathStyle style) {
  std::string path(folder);
  const bool bareDrive = HasDrive(folder, style) && folder.size() == 2;
  if (!folder.empty() && !bareDrive && !EndsWithSeparator(folder, style)) path += PathSeparator(style);
  path += name;
  return path;
}

}  // namespace lingqiao
