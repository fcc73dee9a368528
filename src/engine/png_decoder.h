// The system's PNG decoder behind DecodePng: one implementation per platform, chosen in CMake.
// DecodePng has checked the signature and that the header's size is within bounds.
#pragma once

#include <string_view>

#include "engine/png_image.h"

namespace lingqiao::detail {

// Fills `image` (width, height and every pixel as RGBA) or returns false for damaged data.
bool DecodePngPixels(std::string_view bytes, PngImage& image);

}  // namespace lingqiao::detail
