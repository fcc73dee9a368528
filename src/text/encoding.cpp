#include "text/encoding.h"

#include "text/utf8.h"

namespace lingqiao {

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

char32_t DecodeUtf8At(std::string_view utf8, size_t pos, size_t* length) {
  const utf8::Character c = utf8::DecodeAt(utf8, pos);
  *length = c.length;
  return c.code;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const utf8::Character c = utf8::DecodeAt(utf8, i);
    AppendUtf16(out, c.code);  // U+FFFD for each ill-formed part
    i += c.length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    utf8::Append(out, cp);  // an unpaired surrogate becomes U+FFFD
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) { return Utf16ToUtf8(GbkToUtf16(gbk)); }
std::string Utf8ToGbk(std::string_view utf8) { return Utf16ToGbk(Utf8ToUtf16(utf8)); }

bool IsValidUtf8(std::string_view bytes) { return utf8::IsValid(bytes); }

size_t GbkCharLength(std::string_view gbk, size_t pos) {
  if (pos + 1 >= gbk.size() || static_cast<unsigned char>(gbk[pos]) < 0x80) return 1;
  // No character of the code page has a second byte below 0x40, 0x7F or 0xFF. Some
  // conversions (Wine's among them) still swallow such a byte into one replacement character,
  // so these are settled here, alike everywhere, before the conversion is asked.
  const unsigned char trail = static_cast<unsigned char>(gbk[pos + 1]);
  if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return 1;
  return GbkToUtf16(gbk.substr(pos, 2)).size() == 1 ? 2 : 1;
}

bool HasNonAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace lingqiao
