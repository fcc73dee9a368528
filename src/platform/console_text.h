// Pure helpers over console text (GBK bytes; lines end in CR LF).
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

// The text without its line n (1-based); lines counted as split at CR LF, with no empty
// last line after a final line break. Out-of-range n removes nothing.
std::string RemoveLine(std::string_view text, int n);
// LF bytes plus one.
int CountLines(std::string_view text);
// Strips the console's echo of the command (the first line) and the blank line and prompt
// that follow a finished command (the last two).
std::string TrimConsoleLines(std::string_view text);

// The Windows command interpreter reads at most this many characters of one line; the rest
// of a longer line is not run as written. lingqiao-console keeps the same limit.
inline constexpr size_t kConsoleLineLimit = 8191;
// The characters of a GBK line as the interpreter counts them: a double-byte character is one.
size_t ConsoleLineLength(std::string_view gbk);
// Whether the interpreter can take the line as written: within kConsoleLineLimit and without a
// NUL byte, which would end the line's text short of its end (a quote opened and never closed).
// A line far longer than the pipe's buffer would also block its writer while the interpreter
// echoes it to an output nobody reads yet.
bool FitsConsoleLine(std::string_view gbk);

}  // namespace lingqiao
