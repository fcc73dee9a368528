#include "ui/thumbnail_points.h"

#include <cmath>
#include <cstdint>

namespace lingqiao::ui {
namespace {

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

long long Scale(int v, int picture, int box) {
  return std::llround(static_cast<double>(v) * picture / box);
}

}  // namespace

PictureSize PngSize(std::string_view bytes) {
  // Signature, then the first chunk: length 13, type "IHDR", width, height.
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature) return {};
  if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return {};
  const uint32_t width = BigEndian32(bytes, 16);
  const uint32_t height = BigEndian32(bytes, 20);
  // The format allows at most 2^31 - 1 each way.
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return {};
  return {static_cast<int>(width), static_cast<int>(height)};
}

DevicePoint ThumbnailToDevice(int x, int y, PictureSize picture) {
  if (picture.width <= 0 || picture.height <= 0) {
    return {static_cast<long long>(x) * kThumbnailScale, static_cast<long long>(y) * kThumbnailScale};
  }
  return {Scale(x, picture.width, kThumbnailWidth), Scale(y, picture.height, kThumbnailHeight)};
}

}  // namespace lingqiao::ui
