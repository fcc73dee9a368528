#include "ui/editor/vb_lexer.h"

#include <algorithm>

#include "ui/editor/sci_messages.h"

namespace lingqiao::editor {
namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
// Non-ASCII bytes belong to words: a Chinese name is one identifier, as a Latin one is.
bool IsWordStart(unsigned char c) { return c >= 0x80 || IsAsciiLetter(c) || c == '_'; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || IsDigit(c); }
bool IsOperatorChar(unsigned char c) {
  return c > ' ' && c < 0x7F && !IsWordChar(c) && c != '\'' && c != '"' && c != '#';
}
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
unsigned char At(std::string_view s, size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

// A decimal number: digits, a fraction, an exponent and a type character (1.5E+3!, 10%).
size_t ScanDecimal(std::string_view s, size_t i, size_t end) {
  while (i < end && IsDigit(At(s, i))) ++i;
  if (i < end && s[i] == '.') {
    ++i;
    while (i < end && IsDigit(At(s, i))) ++i;
  }
  const unsigned char e = At(s, i) | 0x20;
  if (i < end && (e == 'e' || e == 'd')) {
    size_t j = i + 1;
    if (j < end && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < end && IsDigit(At(s, j))) {
      i = j;
      while (i < end && IsDigit(At(s, i))) ++i;
    }
  }
  if (i < end && std::string_view("%&!#@").find(s[i]) != std::string_view::npos) ++i;
  return i;
}

// &H1F and &O17, with an optional & for Long; 0 when the text at i is not one.
size_t ScanPrefixedNumber(std::string_view s, size_t i, size_t end) {
  const unsigned char kind = At(s, i + 1) | 0x20;
  if (i + 2 >= end || (kind != 'h' && kind != 'o')) return 0;
  auto isDigit = [kind](unsigned char c) { return kind == 'h' ? IsHexDigit(c) : (c >= '0' && c <= '7'); };
  size_t j = i + 2;
  if (!isDigit(At(s, j))) return 0;
  while (j < end && isDigit(At(s, j))) ++j;
  if (j < end && s[j] == '&') ++j;
  return j;
}

}  // namespace

void VbLexer::SetKeywords(size_t list, std::string_view words) {
  if (list >= kKeywordLists) return;
  WordSet& set = keywords_[list];
  set.clear();
  size_t i = 0;
  while (i < words.size()) {
    while (i < words.size() && static_cast<unsigned char>(words[i]) <= ' ') ++i;
    size_t j = i;
    while (j < words.size() && static_cast<unsigned char>(words[j]) > ' ') ++j;
    if (j > i) {
      std::string word(words.substr(i, j - i));
      for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
      }
      set.insert(std::move(word));
    }
    i = j;
  }
}

int VbLexer::WordStyle(std::string_view word) const {
  static constexpr int kListStyles[kKeywordLists] = {sci::kStyleVbKeyword, sci::kStyleVbKeyword2,
                                                     sci::kStyleVbKeyword3, sci::kStyleVbKeyword4};
  for (size_t list = 0; list < kKeywordLists; ++list) {
    if (!keywords_[list].empty() && keywords_[list].find(word) != keywords_[list].end()) {
      return kListStyles[list];
    }
  }
  return sci::kStyleVbIdentifier;
}

void VbLexer::StyleLine(std::string_view line, uint8_t* styles) const {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  std::fill(styles, styles + line.size(), static_cast<uint8_t>(sci::kStyleVbDefault));
  auto fill = [styles](size_t from, size_t to, int style) {
    std::fill(styles + from, styles + to, static_cast<uint8_t>(style));
  };
  size_t firstNonBlank = 0;
  while (firstNonBlank < end && IsBlank(At(line, firstNonBlank))) ++firstNonBlank;

  size_t i = 0;
  while (i < end) {
    const unsigned char c = At(line, i);
    if (c == '\'') {
      fill(i, end, sci::kStyleVbComment);
      return;
    }
    if (c == '"') {
      // "" inside a string is a quote; a string the line ends in is unterminated.
      size_t j = i + 1;
      bool closed = false;
      while (j < end) {
        if (line[j] == '"') {
          if (At(line, j + 1) == '"' && j + 1 < end) {
            j += 2;
            continue;
          }
          ++j;
          closed = true;
          break;
        }
        ++j;
      }
      fill(i, j, closed ? sci::kStyleVbString : sci::kStyleVbStringEol);
      i = j;
      continue;
    }
    if (c == '#') {
      if (i == firstNonBlank) {
        size_t j = i + 1;
        while (j < end && IsWordChar(At(line, j))) ++j;
        if (!preprocessorWordOnly_) j = end;
        fill(i, j, sci::kStyleVbPreprocessor);
        i = j;
        continue;
      }
      const size_t close = line.find('#', i + 1);
      const size_t j = close < end ? close + 1 : i + 1;
      fill(i, j, close < end ? sci::kStyleVbDate : sci::kStyleVbOperator);
      i = j;
      continue;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(At(line, i + 1)) && i + 1 < end)) {
      const size_t j = ScanDecimal(line, i, end);
      fill(i, j, sci::kStyleVbNumber);
      i = j;
      continue;
    }
    if (c == '&') {
      if (const size_t j = ScanPrefixedNumber(line, i, end)) {
        fill(i, j, sci::kStyleVbNumber);
        i = j;
        continue;
      }
    }
    if (IsWordStart(c)) {
      size_t j = i + 1;
      while (j < end && IsWordChar(At(line, j))) ++j;
      lowered_.assign(line.substr(i, j - i));
      for (char& ch : lowered_) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch | 0x20);
      }
      if (lowered_ == "rem") {
        fill(i, end, sci::kStyleVbComment);
        return;
      }
      fill(i, j, WordStyle(lowered_));
      i = j;
      continue;
    }
    if (IsOperatorChar(c)) fill(i, i + 1, sci::kStyleVbOperator);
    ++i;
  }
}

}  // namespace lingqiao::editor
