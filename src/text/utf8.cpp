#include "text/utf8.h"

namespace lingqiao::utf8 {

Character DecodeAt(std::string_view bytes, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) return {lead, 1, true};
  // The lead byte fixes the length and the range of the first continuation byte, which rules
  // out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4) at once.
  std::size_t need;
  char32_t code;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    code = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (pos + k >= bytes.size()) return {kReplacement, k, false};
    const auto b = static_cast<unsigned char>(bytes[pos + k]);
    if (b < lo || b > hi) return {kReplacement, k, false};
    lo = 0x80;
    hi = 0xBF;
    code = (code << 6) | (b & 0x3F);
  }
  return {code, need + 1, true};
}

std::u32string DecodeUtf8(std::string_view bytes, Invalid invalid) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Character c = DecodeAt(bytes, i);
    if (c.valid || invalid == Invalid::kReplace) {
      out.push_back(c.code);
      i += c.length;
    } else {
      out.push_back(static_cast<unsigned char>(bytes[i]));
      ++i;
    }
  }
  return out;
}

bool IsValid(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Character c = DecodeAt(bytes, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

void Append(std::string& out, char32_t code) {
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacement;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace lingqiao::utf8
