// Grey screens that look like an app's: a status bar, a title bar, list rows with icons and
// lines of text-like glyphs, buttons, a little noise. Icons repeat from row to row, so that a
// picture of one row has near-duplicates in the others. The same seed gives the same pixels on
// every platform.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/image_match.h"

namespace lingqiao::testing {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // splitmix64
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }

 private:
  uint64_t state_;
};

inline GreyImage FlatImage(int width, int height, uint8_t grey) {
  return GreyImage{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, grey)};
}

// Fills [left, right) x [top, bottom), clipped to the picture.
inline void FillBox(GreyImage& image, int left, int top, int right, int bottom, int grey) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width);
  bottom = std::min(bottom, image.height);
  for (int y = top; y < bottom; ++y) {
    std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width + left, std::max(0, right - left),
                static_cast<uint8_t>(std::clamp(grey, 0, 255)));
  }
}

// A glyph: a few strokes in a cell of `size` pixels high.
inline void DrawGlyph(GreyImage& image, int left, int top, int size, int grey, Random& random) {
  const int width = size * 3 / 4, stroke = std::max(1, size / 8);
  for (int strokes = random.Between(2, 4); strokes > 0; --strokes) {
    if (random.Below(2)) {
      const int y = top + random.Below(std::max(1, size - stroke));
      const int x = left + random.Below(std::max(1, width / 2));
      FillBox(image, x, y, x + random.Between(width / 3, width), y + stroke, grey);
    } else {
      const int x = left + random.Below(std::max(1, width - stroke));
      const int y = top + random.Below(std::max(1, size / 2));
      FillBox(image, x, y, x + stroke, y + random.Between(size / 3, size), grey);
    }
  }
}

// A line of words; returns where it ended.
inline int DrawText(GreyImage& image, int left, int top, int size, int right, int grey, Random& random) {
  int x = left;
  while (x + size < right) {
    for (int letters = random.Between(2, 6); letters > 0 && x + size < right; --letters) {
      DrawGlyph(image, x, top, size, grey, random);
      x += size * 3 / 4 + std::max(1, size / 6);
    }
    x += size / 2;
    if (random.Below(4) == 0) break;
  }
  return x;
}

// One of a few icon designs, drawn the same wherever it appears.
inline void DrawIcon(GreyImage& image, int left, int top, int size, int design) {
  Random random(1000 + design);
  FillBox(image, left, top, left + size, top + size, 60 + 40 * (design % 4));
  const int inner = size / 5;
  FillBox(image, left + inner, top + inner, left + size - inner, top + size - inner, 200 - 30 * (design % 3));
  for (int marks = 0; marks < 5; ++marks) {
    const int x = left + random.Between(inner, size - 2 * inner), y = top + random.Between(inner, size - 2 * inner);
    FillBox(image, x, y, x + random.Between(2, inner), y + random.Between(2, inner), random.Between(0, 255));
  }
}

// Adds noise of up to `amount` grey levels either way.
inline void AddNoise(GreyImage& image, int amount, uint64_t seed) {
  if (amount <= 0) return;
  Random random(seed);
  for (uint8_t& p : image.pixels) p = static_cast<uint8_t>(std::clamp(p + random.Between(-amount, amount), 0, 255));
}

inline GreyImage SyntheticScreen(int width, int height, uint64_t seed, int noise = 3) {
  Random random(seed);
  GreyImage screen = FlatImage(width, height, 0);
  for (int y = 0; y < height; ++y) FillBox(screen, 0, y, width, y + 1, 238 - 20 * y / height);
  const int unit = std::max(8, width / 45);  // about 16 pixels on a 720-pixel-wide screen
  // Status bar and title bar.
  const int status = unit * 3 / 2, title = status + unit * 7 / 2;
  FillBox(screen, 0, 0, width, status, 30);
  DrawText(screen, unit / 2, unit / 4, unit, width / 4, 220, random);
  FillBox(screen, width - 5 * unit, unit / 4, width - 4 * unit, status - unit / 4, 200);
  FillBox(screen, 0, status, width, title, 85);
  DrawText(screen, unit, status + unit, unit * 3 / 2, width * 2 / 3, 245, random);
  // List rows down to the buttons.
  const int row = unit * 5, buttons = height - unit * 6;
  for (int y = title + unit / 2; y + row < buttons; y += row) {
    const int icon = row - unit * 3 / 2;
    DrawIcon(screen, unit, y + unit * 3 / 4, icon, random.Below(3));
    const int textLeft = unit * 2 + icon;
    DrawText(screen, textLeft, y + unit, unit * 5 / 4, width - unit, 40, random);
    DrawText(screen, textLeft, y + unit * 3, unit * 3 / 4, width * 3 / 4, 120, random);
    if (random.Below(3) == 0) {
      FillBox(screen, width - unit * 5, y + unit * 3 / 2, width - unit, y + unit * 7 / 2, 120);
      DrawText(screen, width - unit * 9 / 2, y + unit * 2, unit, width - unit * 3 / 2, 250, random);
    }
    FillBox(screen, textLeft, y + row - 2, width, y + row - 1, 205);
  }
  // Two buttons at the bottom.
  for (int b = 0; b < 2; ++b) {
    const int left = unit + b * (width / 2), right = (b + 1) * (width / 2) - unit;
    FillBox(screen, left, buttons + unit, right, buttons + unit * 4, b ? 70 : 150);
    DrawText(screen, left + unit, buttons + unit * 2, unit, right - unit, b ? 240 : 20, random);
  }
  AddNoise(screen, noise, seed * 31 + 7);
  return screen;
}

inline GreyImage Cut(const GreyImage& image, int left, int top, int width, int height) {
  GreyImage part = FlatImage(width, height, 0);
  for (int y = 0; y < height; ++y) {
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * image.width + left, width,
                part.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  return part;
}

inline void Paste(GreyImage& image, const GreyImage& part, int left, int top) {
  for (int y = 0; y < part.height; ++y) {
    std::copy_n(part.pixels.begin() + static_cast<std::ptrdiff_t>(y) * part.width, part.width,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * image.width + left);
  }
}

}  // namespace lingqiao::testing
