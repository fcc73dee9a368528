#include "engine/png_image.h"

#include "platform/file_system.h"
#include "engine/png_decoder.h"

namespace lingqiao {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

}  // namespace

bool DecodePng(std::string_view bytes, PngImage& image, std::string& error) {
  image = PngImage{};
  // The signature is checked here and not left to the system: WIC would also read a JPEG or
  // a BMP given to it under a .png name, libpng would not.
  if (bytes.size() < kSignature.size() || bytes.substr(0, kSignature.size()) != kSignature) {
    error = "不是 PNG 图片";
    return false;
  }
  // The header chunk comes first: its length, "IHDR", width and height.
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") {
    error = "PNG 图片已损坏或不完整";
    return false;
  }
  const uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
  if (width == 0 || height == 0) {
    error = "PNG 图片已损坏或不完整";
    return false;
  }
  if (width > kMaxPngSide || height > kMaxPngSide || int64_t{width} * height > kMaxPngPixels) {
    error = "图片太大：" + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  if (!detail::DecodePngPixels(bytes, image) || image.width != static_cast<int>(width) ||
      image.height != static_cast<int>(height) || image.rgba.size() != size_t{width} * height * 4) {
    image = PngImage{};
    error = "PNG 图片已损坏或不完整";
    return false;
  }
  error.clear();
  return true;
}

bool ReadPngFile(const std::string& path, PngImage& image, std::string& error) {
  image = PngImage{};
  if (!FileExists(path)) {
    error = path + "：找不到文件";
    return false;
  }
  const std::string bytes = ReadWholeFile(path);
  if (bytes.empty()) {
    error = path + "：文件是空的或无法读取";
    return false;
  }
  if (!DecodePng(bytes, image, error)) {
    error = path + "：" + error;
    return false;
  }
  return true;
}

}  // namespace lingqiao
