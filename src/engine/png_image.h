// Pictures from PNG files (the screen's captures, the templates a script names), decoded with
// what each system has: libpng on Linux (png_image_libpng.cpp), WIC on Windows
// (png_image_wic_win32.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image_match.h"

namespace lingqiao {

// The decoded picture: 8 bits for each of red, green, blue and alpha (image_match.h). Grey,
// palette and 16-bit pictures come out in the same form; no gamma or colour profile is applied.
using PngImage = ColourImage;

// Larger pictures are refused before any pixel memory is taken.
inline constexpr int kMaxPngSide = 16384;
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 25;

// The picture in `bytes`; on failure false, `image` empty and `error` (GBK) says why: not a PNG,
// too large, or damaged or cut short.
bool DecodePng(std::string_view bytes, PngImage& image, std::string& error);

// The same for a file (GBK path); the error names the file and also says when it is missing or
// cannot be read.
bool ReadPngFile(const std::string& path, PngImage& image, std::string& error);

// The picture as a PNG file: 8-bit RGB when every pixel is opaque, RGB with alpha otherwise,
// uncompressed (png_encode.cpp). Empty for an image whose size and pixels do not agree or that
// is larger than kMaxPngSide either way.
std::string EncodePng(const PngImage& image);

}  // namespace lingqiao
