#include "ui/editor/utf8_chars.h"

namespace lingqiao::editor {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t DecodeUtf8(const char* bytes, size_t available, size_t* length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  *length = 1;
  if (available == 0) return 0;
  const unsigned char lead = p[0];
  if (lead < 0x80) return lead;
  size_t n = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0xFFFD;
  }
  if (available < n || p[1] < low || p[1] > high) return 0xFFFD;
  for (size_t i = 1; i < n; ++i) {
    if (!IsContinuation(p[i])) return 0xFFFD;
    c = (c << 6) | (p[i] & 0x3F);
  }
  *length = n;
  return c;
}

size_t Utf8CharLength(const char* bytes, size_t available) {
  if (available == 0 || static_cast<unsigned char>(bytes[0]) < 0x80) return 1;
  size_t length = 1;
  DecodeUtf8(bytes, available, &length);
  return length;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

CharClass ClassOf(char32_t c) {
  if (c == '\r' || c == '\n') return CharClass::kLineEnd;
  if (c == ' ' || c == '\t' || c < 0x20 || c == 0x7F || c == 0x3000) return CharClass::kSpace;
  if (c >= 0x80) return CharClass::kWord;
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
    return CharClass::kWord;
  }
  return CharClass::kPunctuation;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace lingqiao::editor
