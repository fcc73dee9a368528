// The shadow's picture: clear under the window, darkest just below it, fading to nothing at
// the spread, premultiplied.
#include <gtest/gtest.h>

#include <vector>

#include "skin/library/shadow_picture.h"

namespace lingqiao::skin {
namespace {

struct Picture {
  Picture(int windowWidth, int windowHeight, int spread, int offset)
      : spread(spread), offset(offset), width(windowWidth + 2 * spread), height(windowHeight + 2 * spread + offset),
        pixels(std::size_t(width) * height, 0xDEADBEEF) {
    FillShadowPicture(pixels.data(), width, height, spread, offset, 0x102030, 70);
  }
  std::uint32_t Alpha(int x, int y) const { return pixels[std::size_t(y) * width + x] >> 24; }
  int spread, offset, width, height;
  std::vector<std::uint32_t> pixels;
};

TEST(ShadowPicture, ClearUnderTheWindowDarkestBelowItFadingOutward) {
  for (int depth : {1, 6, 32}) {
    const Picture p(200, 120, 2 * depth, depth / 2);
    const int windowBottom = p.height - p.spread - p.offset;
    for (int y = p.spread; y < windowBottom; ++y) {
      for (int x = p.spread; x < p.width - p.spread; ++x) ASSERT_EQ(p.pixels[std::size_t(y) * p.width + x], 0u);
    }
    for (int y = windowBottom; y < windowBottom + p.offset; ++y) EXPECT_EQ(p.Alpha(p.width / 2, y), 70u) << depth;
    // Along each side the alpha never grows going outward, and the outermost ring is clear.
    const int middle = p.spread + (windowBottom - p.spread) / 2;
    for (int x = p.spread - 1; x > 0; --x) EXPECT_LE(p.Alpha(x - 1, middle), p.Alpha(x, middle));
    for (int y = windowBottom + p.offset; y + 1 < p.height; ++y) EXPECT_LE(p.Alpha(p.width / 2, y + 1), p.Alpha(p.width / 2, y));
    EXPECT_EQ(p.Alpha(0, middle), 0u);
    EXPECT_EQ(p.Alpha(p.width - 1, middle), 0u);
    EXPECT_EQ(p.Alpha(0, 0), 0u);
    EXPECT_EQ(p.Alpha(p.width / 2, p.height - 1), 0u);
    // Left and right alike; every colour channel premultiplied (no larger than the alpha).
    for (int x = 0; x < p.spread; ++x) EXPECT_EQ(p.Alpha(x, middle), p.Alpha(p.width - 1 - x, middle));
    for (std::uint32_t pixel : p.pixels) {
      const std::uint32_t a = pixel >> 24;
      ASSERT_LE((pixel >> 16) & 0xFF, a);
      ASSERT_LE((pixel >> 8) & 0xFF, a);
      ASSERT_LE(pixel & 0xFF, a);
    }
  }
}

}  // namespace
}  // namespace lingqiao::skin
