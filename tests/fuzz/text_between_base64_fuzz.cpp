// TextBetween and Base64Decode (the update notice's page and stored message) over any bytes.
// An input is a selector byte, two markers (each ended by a NUL) and the text.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/text_helpers.h"

using namespace lingqiao;

namespace {

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

void CheckBase64(std::string_view text) {
  // Our own encoding decodes to the bytes, with blanks and line breaks anywhere between.
  const std::string encoded = Base64Encode(text);
  FUZZ_CHECK(Base64Decode(encoded) == text);
  std::string spread;
  for (size_t i = 0; i < encoded.size(); ++i) spread += encoded[i] + std::string(i % 5 == 4 ? "\r\n" : i % 7 == 6 ? " " : "");
  FUZZ_CHECK(Base64Decode(spread) == text);

  // Any text: three bytes per group of four, less one per "=".
  const std::string decoded = Base64Decode(text);
  if (decoded.empty()) return;
  size_t letters = 0, pads = 0;
  for (char c : text) {
    if (c == '=') ++pads;
    else if (c != ' ' && c != '\r' && c != '\n' && !(static_cast<unsigned char>(c) >= 0x80)) ++letters;
  }
  FUZZ_CHECK((letters + pads) % 4 == 0);
  FUZZ_CHECK(decoded.size() == (letters + pads) / 4 * 3 - pads);
}

void CheckBetween(std::string_view text, std::string_view open, std::string_view close, int start,
                  bool ignoreCase) {
  const std::string between = TextBetween(text, open, close, start, ignoreCase);
  if (between.empty()) return;
  FUZZ_CHECK(!open.empty() && !close.empty());
  FUZZ_CHECK(between.size() <= text.size());
  // Without the quote placeholder and case folding, the markers stand around it in the text.
  if (!ignoreCase && open.find('#') == std::string_view::npos && close.find('#') == std::string_view::npos) {
    const size_t at = text.find(std::string(open) + between + std::string(close));
    FUZZ_CHECK(at != std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputCursor input(data, size);
  const std::uint8_t selector = input.Byte();
  const std::string open(input.Piece('\0'));
  const std::string close(input.Piece('\0'));
  const std::string text(input.Rest());

  const int start = static_cast<int>(selector >> 1) - 8;
  CheckBetween(text, open, close, start, selector & 1);
  CheckBetween(text, open, close, 0, false);
  CheckBase64(text);
  CheckBase64(open);
  return 0;
}
