// The console-output helpers over any bytes: RemoveLine, CountLines, TrimConsoleLines. An
// input is a line number byte and the text.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_text.h"
#include "fuzz_check.h"

using namespace lingqiao;

namespace {

// The lines as RemoveLine counts them: split at CR LF, with no empty last line after a final
// line break, and the empty text one empty line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string_view::npos; start = at + 2)
    lines.emplace_back(text.substr(start, at - start));
  if (start < text.size() || lines.empty()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

std::string ReferenceRemoveLine(std::string_view text, int n) {
  std::vector<std::string> lines = Lines(text);
  if (n >= 1 && static_cast<size_t>(n) <= lines.size()) lines.erase(lines.begin() + (n - 1));
  return Join(lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputCursor input(data, size);
  const int n = static_cast<int>(input.Byte()) - 2;
  const std::string text(input.Rest());

  int lf = 0;
  for (char c : text) lf += c == '\n';
  FUZZ_CHECK(CountLines(text) == lf + 1);

  for (int k : {n, 1, CountLines(text), -1, 0, 1 << 30}) {
    const std::string removed = RemoveLine(text, k);
    FUZZ_CHECK(removed == ReferenceRemoveLine(text, k));
    FUZZ_CHECK(removed.size() <= text.size());
  }

  const std::string trimmed = TrimConsoleLines(text);
  FUZZ_CHECK(trimmed.size() <= text.size());
  std::string expected = ReferenceRemoveLine(text, 1);
  expected = ReferenceRemoveLine(expected, CountLines(expected));
  expected = ReferenceRemoveLine(expected, CountLines(expected));
  FUZZ_CHECK(trimmed == expected);
  return 0;
}
