#include "shadow_picture.h"

namespace lingqiao::skin {

void FillShadowPicture(uint32_t* pixels, int width, int height, int spread, int offset, uint32_t rgb,
                       int maxAlpha) {
  const int left = spread, right = width - spread;
  const int windowTop = spread, windowBottom = height - spread - offset;
  const int top = windowTop + offset, bottom = windowBottom + offset;
  const int64_t spread2 = int64_t(spread) * spread;
  const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  for (int y = 0; y < height; ++y) {
    const int dy = y < top ? top - y : y >= bottom ? y - bottom + 1 : 0;
    const bool windowRow = y >= windowTop && y < windowBottom;
    for (int x = 0; x < width; ++x) {
      const int dx = x < left ? left - x : x >= right ? x - right + 1 : 0;
      const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
      uint32_t pixel = 0;
      if (!(windowRow && dx == 0) && d2 < spread2) {
        // A smooth bump: maxAlpha × (1 − d²/spread²)².
        const int64_t falloff = spread2 - d2;
        const uint32_t alpha = uint32_t(maxAlpha * falloff / spread2 * falloff / spread2);
        pixel = alpha << 24 | (red * alpha / 255) << 16 | (green * alpha / 255) << 8 | (blue * alpha / 255);
      }
      pixels[int64_t(y) * width + x] = pixel;
    }
  }
}

}  // namespace lingqiao::skin
