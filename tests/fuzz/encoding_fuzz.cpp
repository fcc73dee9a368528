// The conversions between GBK, UTF-8 and UTF-16 over any bytes: every result is well formed,
// and a text converted once is a fixed point of the round trip.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/encoding.h"

using namespace lingqiao;

namespace {

bool IsWellFormedUtf16(std::u16string_view u) {
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] >= 0xD800 && u[i] <= 0xDBFF) {
      if (i + 1 == u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (u[i] >= 0xDC00 && u[i] <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // UTF-8 to UTF-16: well formed, and back and forth again changes nothing.
  const std::u16string u = Utf8ToUtf16(bytes);
  FUZZ_CHECK(IsWellFormedUtf16(u));
  const std::string utf8 = Utf16ToUtf8(u);
  FUZZ_CHECK(IsValidUtf8(utf8));
  FUZZ_CHECK(Utf8ToUtf16(utf8) == u);
  if (IsValidUtf8(bytes)) FUZZ_CHECK(utf8 == bytes);

  // Character by character, the same as the whole conversion.
  std::u16string pieces;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t length = 0;
    AppendUtf16(pieces, DecodeUtf8At(bytes, pos, &length));
    FUZZ_CHECK(length >= 1 && pos + length <= bytes.size());
    pos += length;
  }
  FUZZ_CHECK(pieces == u);

  // The bytes as UTF-16 code units, lone surrogates and all: UTF-8 out is well formed.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
  FUZZ_CHECK(IsValidUtf8(Utf16ToUtf8(units)));
  const std::string unitsGbk = Utf16ToGbk(units);
  FUZZ_CHECK(Utf16ToGbk(GbkToUtf16(unitsGbk)) == unitsGbk);

  // GBK: converted once, the text survives the round trip through UTF-16 and UTF-8.
  const std::u16string fromGbk = GbkToUtf16(bytes);
  FUZZ_CHECK(IsWellFormedUtf16(fromGbk));
  const std::string gbk = Utf16ToGbk(fromGbk);
  FUZZ_CHECK(Utf16ToGbk(GbkToUtf16(gbk)) == gbk);
  FUZZ_CHECK(Utf8ToGbk(GbkToUtf8(gbk)) == gbk);
  FUZZ_CHECK(GbkToUtf8(bytes) == Utf16ToUtf8(fromGbk));
  FUZZ_CHECK(Utf8ToGbk(bytes) == Utf16ToGbk(u));
  FUZZ_CHECK(NativeToGbk(GbkToNative(gbk)) == gbk);
  return 0;
}
