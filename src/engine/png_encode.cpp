// PNG files written without a compressor: the rows go into stored deflate blocks, which every
// decoder reads (libpng, WIC). The pictures written are small cut-outs of a screen, so their
// size does not matter, and neither build needs zlib for it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/png_image.h"

namespace lingqiao {
namespace {

// The largest length a stored block holds.
constexpr size_t kStoredBlock = 65535;

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xffffffffu;
  for (const char b : bytes) c = CrcTable()[(c ^ static_cast<uint8_t>(b)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

uint32_t Adler32(std::string_view bytes) {
  uint32_t a = 1, b = 0;
  for (const char byte : bytes) {
    a = (a + static_cast<uint8_t>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void PutBigEndian32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBigEndian32(out, static_cast<uint32_t>(data.size()));
  std::string typed(type);
  typed += data;
  out += typed;
  PutBigEndian32(out, Crc32(typed));
}

// A zlib stream of stored blocks.
std::string StoredZlib(std::string_view raw) {
  std::string out("\x78\x01", 2);
  size_t at = 0;
  do {
    const size_t length = std::min(kStoredBlock, raw.size() - at);
    const bool last = at + length == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xff);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xff);
    out += static_cast<char>((~length >> 8) & 0xff);
    out.append(raw.substr(at, length));
    at += length;
  } while (at < raw.size());
  PutBigEndian32(out, Adler32(raw));
  return out;
}

}  // namespace

std::string EncodePng(const PngImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxPngSide || image.height > kMaxPngSide ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    return {};
  }
  bool opaque = true;
  for (size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
  const size_t channels = opaque ? 3 : 4;
  const size_t width = static_cast<size_t>(image.width);
  std::string raw;
  raw.reserve(static_cast<size_t>(image.height) * (1 + width * channels));
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';  // no filter
    const uint8_t* p = image.rgba.data() + static_cast<size_t>(y) * width * 4;
    for (size_t x = 0; x < width; ++x, p += 4) raw.append(reinterpret_cast<const char*>(p), channels);
  }
  std::string header;
  PutBigEndian32(header, static_cast<uint32_t>(image.width));
  PutBigEndian32(header, static_cast<uint32_t>(image.height));
  header += '\x08';                     // 8 bits a sample
  header += opaque ? '\x02' : '\x06';  // RGB, or RGB with alpha
  header += std::string(3, '\0');       // deflate, adaptive filters, not interlaced
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace lingqiao
