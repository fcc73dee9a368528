// SplitText, TextToInt and Utf8ToAnsi over any bytes. An input is a selector byte, a
// separator (up to the first NUL) and the text.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text/encoding.h"
#include "text/text_helpers.h"

using namespace lingqiao;

namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void CheckSplit(std::string_view text, std::string_view separator) {
  const std::vector<std::string> pieces = SplitText(text, separator);
  if (text.empty()) {
    FUZZ_CHECK(pieces.empty());
    return;
  }
  FUZZ_CHECK(!pieces.empty());
  if (separator.empty()) {
    FUZZ_CHECK(pieces.size() == 1 && pieces[0] == text);
    return;
  }
  // The pieces with the separators between them give the text back, with one more
  // separator at the end when the text ended in one.
  std::string joined;
  for (size_t k = 0; k < pieces.size(); ++k) joined += (k ? std::string(separator) : "") + pieces[k];
  const bool endsInSeparator = text == joined + std::string(separator);
  FUZZ_CHECK(text == joined || endsInSeparator);
  if (!endsInSeparator) FUZZ_CHECK(!pieces.back().empty());

  // Single-byte texts have no double-byte characters to skip: a plain search agrees.
  if (IsAscii(text) && IsAscii(separator)) {
    std::vector<std::string> expected;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
      expected.emplace_back(text.substr(start, at - start));
    if (start < text.size()) expected.emplace_back(text.substr(start));
    FUZZ_CHECK(pieces == expected);
  }
}

// atol after the full-width forms become ASCII, saturated to 32 bits.
int32_t ReferenceTextToInt(std::string_view text) {
  std::string ascii;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || i + 1 == text.size()) {
      ascii.push_back(text[i]);
      continue;
    }
    const auto t = static_cast<unsigned char>(text[++i]);
    if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
      ascii.push_back(static_cast<char>(t - 0x80));
    } else if (b == 0xA1 && t == 0xA1) {
      ascii.push_back(' ');
    } else {
      ascii.push_back(static_cast<char>(b));
      ascii.push_back(static_cast<char>(t));
    }
  }
  errno = 0;
  const long long value = std::strtoll(ascii.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void CheckUtf8ToAnsi(std::string_view bytes) {
  const std::string gbk = Utf8ToAnsi(bytes);
  FUZZ_CHECK(gbk.find('\0') == std::string::npos);
  const std::string_view utf8 = bytes.substr(0, bytes.find('\0'));
  FUZZ_CHECK(gbk == Utf8ToGbk(utf8));
  // Well-formed UTF-8 whose every character code page 936 holds comes back unchanged.
  if (IsValidUtf8(utf8) && gbk.find('?') == std::string::npos) FUZZ_CHECK(GbkToUtf8(gbk) == utf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputCursor input(data, size);
  input.Byte();  // room for later selectors; seeds keep it
  const std::string separator(input.Piece('\0'));
  const std::string text(input.Rest());

  CheckSplit(text, separator);
  CheckSplit(text, ",");
  CheckSplit(text, "\r\n");
  FUZZ_CHECK(TextToInt(text) == ReferenceTextToInt(text));
  CheckUtf8ToAnsi(text);
  return 0;
}
