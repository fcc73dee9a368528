// Colour patterns over a 1080x1920 screen, one thread:
//
//   colour_bench
//
// The screen is a synthetic app screen (synthetic_screen.h) in colour; the pattern has five
// points, its first one of the page's background colour, so that the first point matches
// nearly everywhere and the others decide. "Found" has the pattern at the bottom of the screen
// (the whole screen is read before it), "Absent" the same pattern with its last point's colour
// nowhere on the screen. The last point is a pixel of a colour of its own put near the bottom,
// so that the pattern is there once.
#include <benchmark/benchmark.h>

#include "engine/colour_pattern.h"
#include "synthetic_screen.h"

namespace lingqiao {
namespace {

constexpr int kMarkX = 50, kMarkY = 1905;

const ColourImage& Screen() {
  static const ColourImage screen = [] {
    const GreyImage grey = testing::SyntheticScreen(1080, 1920, 2024);
    ColourImage colour{grey.width, grey.height, {}};
    for (const uint8_t g : grey.pixels) {
      colour.rgba.insert(colour.rgba.end(),
                         {g, static_cast<uint8_t>(g * 9 / 10 + 10), static_cast<uint8_t>(255 - g / 2), 255});
    }
    uint8_t* mark = &colour.rgba[(static_cast<size_t>(kMarkY) * colour.width + kMarkX) * 4];
    mark[0] = 0x12, mark[1] = 0xEE, mark[2] = 0x34;
    return colour;
  }();
  return screen;
}

ColourPattern PatternAt(int x, int y, bool present) {
  const ColourImage& s = Screen();
  const int offsets[][2] = {{0, 0}, {14, 0}, {0, 11}, {-9, 20}, {30, 25}};
  ColourPattern pattern;
  for (const auto& [dx, dy] : offsets) {
    const uint8_t* p = &s.rgba[(static_cast<size_t>(y + dy) * s.width + x + dx) * 4];
    pattern.points.push_back({dx, dy, p[0], p[1], p[2]});
  }
  if (!present) pattern.points.back().blue ^= 0x80;
  return pattern;
}

void Search(benchmark::State& state, bool present) {
  // Near the bottom left, on the plain page below the last row of buttons.
  const ColourPattern pattern = PatternAt(kMarkX - 30, kMarkY - 25, present);
  const ColourMatch first = FindColourPattern(Screen(), pattern, kDefaultSimilarity);
  if (first.found != present) {
    state.SkipWithError(present ? "not found" : "found");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindColourPattern(Screen(), pattern, kDefaultSimilarity));
  state.counters["row"] = first.y;
}

void BM_ColourPatternFound(benchmark::State& state) { Search(state, true); }
void BM_ColourPatternAbsent(benchmark::State& state) { Search(state, false); }
BENCHMARK(BM_ColourPatternFound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourPatternAbsent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lingqiao
