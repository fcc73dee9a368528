#include "ui/editor/char_class.h"

namespace lingqiao::editor {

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
