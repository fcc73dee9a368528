/*
 * Splits console text at CR LF to drop single lines, counts lines by LF, and measures GBK lines in
 * characters so a line can be checked against the interpreter's limit before it is sent.
 */
#include "platform/console_text.h"

#include <vector>

#include "text/encoding.h"

namespace lingqiao {

std::string RemoveLine(std::string_view text, int n) {
  std::string work(text);
  if (work.find("\r\n") == std::string::npos) work += "\r\n";
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = work.find("\r\n", start)) != std::string::npos; start = pos + 2) {
    lines.push_back(work.substr(start, pos - start));
  }
  if (start < work.size()) lines.push_back(work.substr(start));
  if (n >= 1 && static_cast<size_t>(n) <= lines.size()) lines.erase(lines.begin() + (n - 1));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

int CountLines(std::string_view text) {
  int n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

std::string TrimConsoleLines(std::string_view text) {
  std::string out = RemoveLine(text, 1);
  out = RemoveLine(out, CountLines(out));
  out = RemoveLine(out, CountLines(out));
  return out;
}

size_t ConsoleLineLength(std::string_view gbk) {
  size_t characters = 0;
  // Steps by GbkCharLength, so a double-byte character counts once: "a" followed by one
  // double-byte character gives 2.
  for (size_t i = 0; i < gbk.size(); i += GbkCharLength(gbk, i)) ++characters;
  return characters;
}

bool FitsConsoleLine(std::string_view gbk) {
  return gbk.find('\0') == std::string_view::npos && ConsoleLineLength(gbk) <= kConsoleLineLimit;
}

}  // namespace lingqiao
