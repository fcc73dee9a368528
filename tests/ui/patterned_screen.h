// A screen for the tests of the thumbnail's large view whose every pixel differs from its
// neighbours, so that a picture shown, or a piece cut out of it, one pixel off shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/png_image.h"

namespace lingqiao::testing {

// The red, green, blue and alpha of the pixel at (x, y).
inline std::array<uint8_t, 4> PatternPixel(int x, int y) {
  return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5 + 3), static_cast<uint8_t>(x ^ y), 255};
}

inline std::string PatternedScreenPng(int width, int height) {
  PngImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<uint8_t, 4> p = PatternPixel(x, y);
      image.rgba.insert(image.rgba.end(), p.begin(), p.end());
    }
  }
  return EncodePng(image);
}

// The picture in the file `path` is the screen's rectangle at (left, top) of width×height.
inline void ExpectPatternCut(const std::string& path, int left, int top, int width, int height) {
  PngImage image;
  std::string error;
  ASSERT_TRUE(ReadPngFile(path, image, error)) << error;
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* got = &image.rgba[(y * width + x) * 4];
      ASSERT_EQ((std::array<uint8_t, 4>{got[0], got[1], got[2], got[3]}), PatternPixel(left + x, top + y))
          << "pixel " << x << "," << y;
    }
  }
}

}  // namespace lingqiao::testing
