#include "text/text_helpers.h"

#include <algorithm>
#include <limits>

#include "text/encoding.h"

namespace lingqiao {

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, separator.size(), separator) == 0) {
      pieces.emplace_back(text.substr(start, i - start));
      i += separator.size();
      start = i;
    } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
      i += 2;
    } else {
      i += 1;
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

int32_t TextToInt(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80 && i + 1 < text.size()) {
      const auto t = static_cast<unsigned char>(text[i + 1]);
      if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
        ascii.push_back(static_cast<char>(t - 0x80));
      } else if (b == 0xA1 && t == 0xA1) {
        ascii.push_back(' ');
      } else {
        ascii.push_back(text[i]);
        ascii.push_back(text[i + 1]);
      }
      ++i;
    } else {
      ascii.push_back(text[i]);
    }
  }
  size_t i = 0;
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < ascii.size() && is_space(ascii[i])) ++i;
  bool negative = false;
  if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) {
    negative = ascii[i] == '-';
    ++i;
  }
  int64_t value = 0;
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9'; ++i) {
    value = value * 10 + (ascii[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

std::string Utf8ToAnsi(std::string_view utf8) {
  const size_t zero = utf8.find('\0');
  if (zero != std::string_view::npos) utf8 = utf8.substr(0, zero);
  return Utf8ToGbk(utf8);
}

namespace {

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Bytes of the character that starts at text[i]: two for a lead byte, unless the text ends
// after it.
size_t CharLength(std::string_view text, size_t i) {
  return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAt(std::string_view text, size_t at, std::string_view pattern, bool ignoreCase) {
  if (text.size() - at < pattern.size()) return false;
  if (!ignoreCase) return text.compare(at, pattern.size(), pattern) == 0;
  // Folding follows the text's characters: the trail byte of a double-byte character may have
  // an ASCII letter's code, and is compared exactly.
  for (size_t k = 0; k < pattern.size();) {
    const size_t n = CharLength(text, at + k);
    if (n == 2) {
      const size_t m = std::min(n, pattern.size() - k);
      if (text.compare(at + k, m, pattern.substr(k, m)) != 0) return false;
    } else if (FoldAscii(text[at + k]) != FoldAscii(pattern[k])) {
      return false;
    }
    k += n;
  }
  return true;
}

// Byte offset of the first match of pattern at a character boundary at or after `from`, or npos.
size_t FindAtBoundary(std::string_view text, std::string_view pattern, size_t from, bool ignoreCase) {
  if (pattern.empty()) return std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (i >= from && MatchesAt(text, i, pattern, ignoreCase)) return i;
  }
  return std::string_view::npos;
}

std::string ExpandQuotePlaceholder(std::string_view marker) {
  static constexpr std::string_view kPlaceholder = "#引号";
  std::string out;
  size_t start = 0;
  for (size_t at; (at = FindAtBoundary(marker, kPlaceholder, start, false)) != std::string_view::npos;) {
    out.append(marker.substr(start, at - start));
    out.push_back('"');
    start = at + kPlaceholder.size();
  }
  out.append(marker.substr(start));
  return out;
}

// Index of c in the Base64 alphabet, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string TextBetween(std::string_view text, std::string_view openMarker, std::string_view closeMarker,
                        int startPosition, bool ignoreCase) {
  const std::string open = ExpandQuotePlaceholder(openMarker);
  const std::string close = ExpandQuotePlaceholder(closeMarker);
  const size_t from = startPosition > 1 ? static_cast<size_t>(startPosition) - 1 : 0;
  const size_t openAt = FindAtBoundary(text, open, from, ignoreCase);
  if (openAt == std::string_view::npos) return {};
  const size_t valueAt = openAt + open.size();
  const size_t closeAt = FindAtBoundary(text, close, valueAt, ignoreCase);
  if (closeAt == std::string_view::npos) return {};
  return std::string(text.substr(valueAt, closeAt - valueAt));
}

std::string Base64Decode(std::string_view text) {
  std::string withoutBlanks;
  withoutBlanks.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    const std::string_view c = text.substr(i, n);
    if (c != " " && c != "\xA1\xA1") withoutBlanks.append(c);
    i += n;
  }
  std::string digits;
  digits.reserve(withoutBlanks.size());
  for (size_t i = 0; i < withoutBlanks.size(); ++i) {
    if (withoutBlanks.compare(i, 2, "\r\n") == 0) {
      ++i;
    } else {
      digits.push_back(withoutBlanks[i]);
    }
  }
  if (digits.size() % 4 != 0) return {};
  size_t padding = 0;
  while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
  std::string bytes;
  bytes.reserve(digits.size() / 4 * 3);
  for (size_t group = 0; group < digits.size(); group += 4) {
    const bool last = group + 4 == digits.size();
    const size_t count = last ? 4 - padding : 4;
    uint32_t x[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < count; ++k) {
      const int v = Base64Value(digits[group + k]);
      if (v < 0) return {};
      x[k] = static_cast<uint32_t>(v);
    }
    bytes.push_back(static_cast<char>((x[0] << 2 | x[1] >> 4) & 0xFF));
    if (count > 2) bytes.push_back(static_cast<char>((x[1] << 4 | x[2] >> 2) & 0xFF));
    if (count > 3) bytes.push_back(static_cast<char>((x[2] << 6 | x[3]) & 0xFF));
  }
  return bytes;
}

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void AppendShown(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  if (c == 0) {
    out += "\\0";
    return;
  }
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

}  // namespace

std::string ShowControlCharacters(std::string_view gbk, bool keepLinesAndTabs) {
  std::string out;
  out.reserve(gbk.size());
  for (const char ch : gbk) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (IsControl(c) && !(keepLinesAndTabs && (c == '\n' || c == '\t'))) {
      AppendShown(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string QuotedText(std::string_view gbk, size_t characters) {
  std::string quoted;
  size_t i = 0;
  for (size_t n = 0; i < gbk.size() && n < characters; ++n) {
    const size_t length = GbkCharLength(gbk, i);
    quoted += ShowControlCharacters(gbk.substr(i, length));
    i += length;
  }
  if (i < gbk.size()) quoted += "…（共 " + std::to_string(gbk.size()) + " 字节）";
  return quoted;
}

}  // namespace lingqiao
