// Colour patterns ("multi-point colour"): a pixel of one colour with given colours at given
// offsets from it, found anywhere on a capture. Written in a script as the first point's
// colour and then "|dx,dy,colour" for each further point, colours as hex RRGGBB and offsets in
// device pixels from the first point:
//
//   FF8800|12,0,FFFFFF|0,9,202020
//
// A point matches a pixel whose red, green and blue each differ from its colour by at most the
// tolerance that the similarity gives (ColourTolerance); the pattern matches where every point
// does, all of them on the screen (and in the area, where one is given).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image_match.h"

namespace lingqiao {

struct ColourPoint {
  int dx = 0;  // from the first point; the first point's own are 0
  int dy = 0;
  uint8_t red = 0, green = 0, blue = 0;
};

struct ColourPattern {
  std::vector<ColourPoint> points;  // the first point first
};

// Offsets stay within this many pixels either way (the largest picture side).
inline constexpr int kMaxColourOffset = 16384;

// The pattern in `text` (blanks around each part allowed). On failure false, and `error` (GBK)
// names what is wrong and where: "第2个点" counts the first point as the first.
bool ParseColourPattern(std::string_view text, ColourPattern& pattern, std::string& error);

// The pattern written back in its own form, colours in upper case.
std::string ColourPatternText(const ColourPattern& pattern);

// How far each of red, green and blue may differ at a similarity of 1..100:
// (100 - similarity) * 255 / 100, rounded down: 0 at 100, 25 at 90 (the default), 252 at 1.
int ColourTolerance(int similarity);

struct ColourMatch {
  bool found = false;
  int x = 0;  // the first point, in screen pixels
  int y = 0;
};

// The first place in reading order (rows top to bottom, each left to right) where the pattern
// matches, its first point within `area` where one is given and every point in it.
ColourMatch FindColourPattern(const ColourImage& screen, const ColourPattern& pattern, int similarity,
                              const SearchArea* area = nullptr);

}  // namespace lingqiao
