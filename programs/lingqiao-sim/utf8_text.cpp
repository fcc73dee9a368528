/*
 * Adapts the shared UTF-8 coder: one reports the length of a valid leading sequence, the other
 * decodes a whole text into code points.
 */
#include "utf8_text.h"

#include "text/utf8.h"

namespace lingqiao::sim {

std::size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const utf8::Character c = utf8::DecodeAt(bytes, 0);
  return c.valid ? c.length : 0;
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  const std::u32string codes = utf8::DecodeUtf8(text, utf8::Invalid::kByteAsCode);
  return std::vector<char32_t>(codes.begin(), codes.end());
}

}  // namespace lingqiao::sim
