/*
 * Turns a pattern string into a list of points, writes such a list back out, and finds the first
 * place on a capture where every point matches. ParseColourPattern splits the text on '|' and then
 * on ','. FindColourPattern narrows the rows and columns where the first point may sit, so that
 * every offset point stays on the screen and in the area. ScanBody then walks those rows top to
 * bottom, passing each point's run of pixels through MarkRun, which keeps only the columns that
 * still match. The same body is built for AVX2 and for the plain instruction set, and the choice
 * between them is made at run time.
 */
#include "engine/colour_pattern.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace lingqiao {
namespace {

// Only spaces are removed; tabs and other blanks stay and then fail the later checks.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Always gives at least one piece: empty text gives one empty piece, and two separators in a row
// give an empty piece between them.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const size_t at = text.find(separator);
    pieces.push_back(Trimmed(text.substr(0, at)));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly six hex digits in either case; "FF8800" gives red 255, green 136, blue 0. On failure the
// point's colour is left as it was.
bool ReadColour(std::string_view text, ColourPoint& point) {
  if (text.size() != 6) return false;
  uint8_t channels[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    channels[i] = static_cast<uint8_t>(high * 16 + low);
  }
  point.red = channels[0];
  point.green = channels[1];
  point.blue = channels[2];
  return true;
}

// The whole text must be read: "12px", "+3" and "" fail, while "-3" passes.
bool ReadOffset(std::string_view text, int& value) {
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  return !text.empty() && ec == std::errc() && end == last;
}

// What a point's place in the pattern is called in a reason.
std::string PointName(size_t index) { return "第" + std::to_string(index + 1) + "个点"; }

bool Wrong(std::string& error, const std::string& what) {
  error = "颜色串不对：" + what;
  return false;
}

// The pixels of a run of `count` places whose colour is within `tolerance` of the point's:
// `hits` keeps a place only where it matches (`first`: sets it). Whether any is left.
// Written for the vectoriser: a channel v is near c when (v - low) wraps to at most the width
// of [low, high].
[[gnu::always_inline]] inline bool MarkRun(const uint8_t* pixels, int count, const ColourPoint& point, int tolerance,
                                           bool first, uint8_t* hits) {
  // Example: red 250 and tolerance 25 give low 225 and span 30. A channel of 240 gives 15, which
  // passes; a channel of 10 wraps to 41, which fails.
  const uint8_t lows[3] = {static_cast<uint8_t>(std::max(0, point.red - tolerance)),
                           static_cast<uint8_t>(std::max(0, point.green - tolerance)),
                           static_cast<uint8_t>(std::max(0, point.blue - tolerance))};
  const uint8_t spans[3] = {static_cast<uint8_t>(std::min(255, point.red + tolerance) - lows[0]),
                            static_cast<uint8_t>(std::min(255, point.green + tolerance) - lows[1]),
                            static_cast<uint8_t>(std::min(255, point.blue + tolerance) - lows[2])};
  uint8_t any = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* p = pixels + 4 * static_cast<ptrdiff_t>(i);
    const uint8_t near = static_cast<uint8_t>(static_cast<uint8_t>(p[0] - lows[0]) <= spans[0]) &
                         static_cast<uint8_t>(static_cast<uint8_t>(p[1] - lows[1]) <= spans[1]) &
                         static_cast<uint8_t>(static_cast<uint8_t>(p[2] - lows[2]) <= spans[2]);
    // The first point sets the flags and each later point ANDs into them, so a column survives
    // only where all points so far matched.
    const uint8_t hit = first ? near : static_cast<uint8_t>(hits[i] & near);
    hits[i] = hit;
    any |= hit;
  }
  return any != 0;
}

struct Scan {
  const ColourImage& screen;
  const ColourPattern& pattern;
  int tolerance;
  int left, top, right, bottom;  // where the first point may be, inclusive
};

[[gnu::always_inline]] inline ColourMatch ScanBody(const Scan& s) {
  const int count = s.right - s.left + 1;
  // One flag per candidate column. Each row reuses them, because the first point overwrites every
  // flag.
  std::vector<uint8_t> hits(static_cast<size_t>(count));
  auto at = [&](int x, int y) { return s.screen.rgba.data() + (static_cast<size_t>(y) * s.screen.width + x) * 4; };
  for (int y = s.top; y <= s.bottom; ++y) {
    bool any = true;
    // Stops at the first point that leaves no column standing, which skips the remaining points
    // for that row.
    for (size_t j = 0; j < s.pattern.points.size() && any; ++j) {
      const ColourPoint& p = s.pattern.points[j];
      // Each point's run starts at its own offset from the leftmost candidate. The bounds were
      // shrunk by the smallest and largest offsets, so every run lies inside the picture.
      any = MarkRun(at(s.left + p.dx, y + p.dy), count, p, s.tolerance, j == 0, hits.data());
    }
    if (!any) continue;
    // The leftmost surviving column, which gives the reading order the header promises.
    const auto first = std::find(hits.begin(), hits.end(), uint8_t{1});
    return {true, s.left + static_cast<int>(first - hits.begin()), y};
  }
  return {};
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
[[gnu::target("avx2")]] ColourMatch ScanWide(const Scan& s) { return ScanBody(s); }
bool HasWideVectors() {
  // Static, so the processor is asked only once.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
ColourMatch ScanWide(const Scan& s) { return ScanBody(s); }
bool HasWideVectors() { return false; }
#endif
ColourMatch ScanPlain(const Scan& s) { return ScanBody(s); }

}  // namespace

bool ParseColourPattern(std::string_view text, ColourPattern& pattern, std::string& error) {
  pattern.points.clear();
  const std::vector<std::string_view> points = Pieces(text, '|');
  for (size_t i = 0; i < points.size(); ++i) {
    const std::vector<std::string_view> parts = Pieces(points[i], ',');
    ColourPoint point;
    if (i == 0) {
      // The first point is a bare colour; its offsets stay 0.
      if (parts.size() != 1 || parts[0].empty()) return Wrong(error, PointName(i) + "只写颜色（RRGGBB）");
    } else {
      if (parts.size() != 3) return Wrong(error, PointName(i) + "应写成 dx,dy,RRGGBB");
      for (int k = 0; k < 2; ++k) {
        int& offset = k == 0 ? point.dx : point.dy;
        if (!ReadOffset(parts[k], offset)) {
          return Wrong(error, PointName(i) + "的偏移“" + std::string(parts[k]) + "”不是整数");
        }
        // Checked after parsing, so a value too large for an int fails as "not an integer"
        // instead.
        if (offset < -kMaxColourOffset || offset > kMaxColourOffset) {
          return Wrong(error, PointName(i) + "的偏移“" + std::string(parts[k]) + "”超出了 ±" +
                                  std::to_string(kMaxColourOffset));
        }
      }
    }
    const std::string_view colour = parts.back();
    if (!ReadColour(colour, point)) {
      return Wrong(error, PointName(i) + "的颜色“" + std::string(colour) + "”不是六位十六进制数（RRGGBB）");
    }
    pattern.points.push_back(point);
  }
  // A successful parse leaves `error` empty.
  error.clear();
  return true;
}

std::string ColourPatternText(const ColourPattern& pattern) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < pattern.points.size(); ++i) {
    const ColourPoint& p = pattern.points[i];
    if (i > 0) {
      text += '|';
      text += std::to_string(p.dx);
      text += ',';
      text += std::to_string(p.dy);
      text += ',';
    }
    for (const uint8_t c : {p.red, p.green, p.blue}) {
      text += kDigits[c >> 4];
      text += kDigits[c & 15];
    }
  }
  return text;
}

// Out-of-range similarities act as 1 or 100. At 90: (100 - 90) * 255 / 100 = 25.
int ColourTolerance(int similarity) { return (100 - std::clamp(similarity, 1, 100)) * 255 / 100; }

ColourMatch FindColourPattern(const ColourImage& screen, const ColourPattern& pattern, int similarity,
                              const SearchArea* area) {
  if (!screen.Valid() || pattern.points.empty()) return {};
  // The area is cut to the screen first, so an area partly off the screen still searches its
  // visible part.
  int left = 0, top = 0, right = screen.width - 1, bottom = screen.height - 1;
  if (area != nullptr) {
    left = std::max(left, area->left);
    top = std::max(top, area->top);
    right = std::min(right, area->right);
    bottom = std::min(bottom, area->bottom);
  }
  // Where the first point may be, so that every point lies in the rectangle.
  int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
  for (const ColourPoint& p : pattern.points) {
    minDx = std::min(minDx, p.dx);
    maxDx = std::max(maxDx, p.dx);
    minDy = std::min(minDy, p.dy);
    maxDy = std::max(maxDy, p.dy);
  }
  // Example: points at dx 0 and 12 on a 100-pixel-wide screen give first-point columns 0 to 87.
  const Scan scan{screen, pattern, ColourTolerance(similarity), left - minDx, top - minDy, right - maxDx,
                  bottom - maxDy};
  // Nothing to search when the pattern is wider or taller than the cut rectangle, or the area lies
  // off the screen.
  if (scan.right < scan.left || scan.bottom < scan.top) return {};
  return HasWideVectors() ? ScanWide(scan) : ScanPlain(scan);
}

}  // namespace lingqiao
