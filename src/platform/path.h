// A path's folder and file name, and joining them, for the system's GBK paths.
//
// A double-byte GBK character may have 0x5C, the byte of "\", as its second byte (誠 is D5 5C,
// 淺 9C 5C): a separator is looked for character by character, never by its byte alone. The
// characters are read as the file layer's conversion reads them (GbkCharLength), so a path is cut
// where Windows sees its separators. On Windows "\" and "/" both separate, and a drive's colon
// ("C:name") ends the folder part; elsewhere only "/" does, and a GBK path there is still GBK
// inside the system (the file layer converts it at the call).
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

// The rules of one platform's paths; the functions without one use the running platform's.
enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

// "\" on Windows, "/" elsewhere: the separator the system writes.
char PathSeparator(PathStyle style = kNativePathStyle);

// Where the path's file name starts: just after its last separator (or a drive's colon), 0 when
// it holds none.
size_t FileNameStart(std::string_view path, PathStyle style = kNativePathStyle);
// The path up to and including its last separator; empty when it holds none.
std::string FolderOf(std::string_view path, PathStyle style = kNativePathStyle);
// The folder without that last separator, as the folder's own path is written ("C:\a\b.txt" gives
// "C:\a"); a root keeps it ("/", "C:\"). Empty when the path holds no separator.
std::string ParentFolderOf(std::string_view path, PathStyle style = kNativePathStyle);
// What follows the last separator: the file's name with its extension.
std::string FileNameOf(std::string_view path, PathStyle style = kNativePathStyle);
// The file's name without its extension (what its last "." starts); a name that starts with its
// only "." (".profile") keeps it.
std::string FileStemOf(std::string_view path, PathStyle style = kNativePathStyle);
// The path ends in a separator (a whole character, not the second byte of one).
bool EndsWithSeparator(std::string_view path, PathStyle style = kNativePathStyle);
// `name` in `folder`: one separator between them, none added where the folder ends in one or is
// a bare drive ("C:"); just `name` for an empty folder (the current one).
std::string JoinPath(std::string_view folder, std::string_view name, PathStyle style = kNativePathStyle);

}  // namespace lingqiao
