// Upper bounds on the score of every place, from sums over blocks.
//
// Cut the picture into a grid of blocks (and the rest the grid leaves at its right and bottom
// edges). Its zero-mean pixels are the block means plus what varies inside each block, the
// detail. The cross term of a window with the block means needs only the window's block sums,
// one number per block from a table of box sums; the cross term with the detail is at most the
// detail's size times the window's own variation inside the blocks (Cauchy-Schwarz), which the
// window's sum of squares less its block sums' squares gives. A place whose bound stays below
// the best score known cannot be the best. The bound is tight where the picture's block means
// carry most of it and where the window is unlike the picture; finer blocks make it tighter at
// a higher cost. The block sums are exact integers; the one sum taken in floats carries its own
// proved rounding allowance, so a bound is never below the true score.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/image_search.h"

namespace lingqiao::detail {
namespace {

// The first pass bounds every place with about this many blocks, fewer where the score to beat
// is high (a picture found well: coarse blocks already rule out nearly every place); while more
// than this share of the places is left, another pass halves the blocks, as long as they keep
// this many pixels (smaller blocks cost about as much as the exact score).
constexpr int64_t kFirstPassBlocks = 64;
constexpr int64_t kFirstPassBlocksAboveHigh = 16;
constexpr double kHighScore = 0.95;
constexpr double kDenseShare = 1.0 / 32;
constexpr int kMinBlockArea = 4;
// Blocks at most this many pixels a side: a block's sum then stays below 2^24, exact in a float.
constexpr int kMaxBlockSide = 256;
// Float rounding: one unit in the last place of a float; and the margin for the rounding of
// what is computed in doubles (far below any difference of scores that matters).
const double kFloatUnit = std::ldexp(1.0, -23);
constexpr double kDoubleMargin = 1e-9;

struct BlockGrid {
  int blockWidth = 1;
  int blockHeight = 1;
  int columns = 0;  // blocks across
  int rows = 0;     // blocks down
  int64_t BlockArea() const { return static_cast<int64_t>(blockWidth) * blockHeight; }
  int Count() const { return columns * rows; }
  int Width() const { return columns * blockWidth; }
  int Height() const { return rows * blockHeight; }
};

BlockGrid GridOf(const Plane& picture, int blockWidth, int blockHeight) {
  BlockGrid grid;
  grid.blockWidth = std::clamp(blockWidth, 1, picture.width);
  grid.blockHeight = std::clamp(blockHeight, 1, picture.height);
  grid.columns = picture.width / grid.blockWidth;
  grid.rows = picture.height / grid.blockHeight;
  return grid;
}

// The picture's side of the bound for one grid.
struct PictureBlocks {
  BlockGrid grid;
  int64_t n = 0;
  int64_t restArea = 0;          // pixels outside the grid
  std::vector<double> weights;   // per block, row by row: its share of the window's block sums
  double windowWeight = 0;       // the share of the window's whole sum
  double largestWeight = 0;
  double detail = 0;             // the size of what the block means leave of the zero-mean picture
  double spread = 0;             // the zero-mean picture's sum of squares
};

// With B the block area, R the rest's area, T_k the picture's block sums, T_R the rest's sum:
// the cross term of the block means with a window is the sum over k of (T_k/B - T_R/R) S_k
// plus (T_R/R - mean) times the window's sum, where S_k are the window's block sums.
PictureBlocks DescribePicture(const Plane& picture, BlockGrid grid) {
  PictureBlocks d;
  d.grid = grid;
  d.n = picture.Area();
  const PictureTerms terms = TermsOf(picture);
  const int64_t blockArea = grid.BlockArea();
  d.restArea = d.n - blockArea * grid.Count();
  std::vector<int64_t> blockSums(static_cast<size_t>(grid.Count()), 0);
  for (int y = 0; y < grid.Height(); ++y) {
    const uint8_t* row = picture.Row(y);
    int64_t* sums = blockSums.data() + static_cast<size_t>(y / grid.blockHeight) * grid.columns;
    for (int x = 0; x < grid.Width(); ++x) sums[x / grid.blockWidth] += row[x];
  }
  int64_t gridSum = 0;
  double meansSquares = 0;  // the block means' share of the sum of squares
  for (const int64_t s : blockSums) {
    gridSum += s;
    meansSquares += static_cast<double>(s) * static_cast<double>(s) / static_cast<double>(blockArea);
  }
  const double n = static_cast<double>(d.n);
  const double mean = static_cast<double>(terms.sum) / n;
  double restMean = mean;
  if (d.restArea > 0) {
    const double restSum = static_cast<double>(terms.sum - gridSum);
    restMean = restSum / static_cast<double>(d.restArea);
    meansSquares += restSum * restMean;
  }
  d.weights.resize(blockSums.size());
  for (size_t k = 0; k < blockSums.size(); ++k) {
    d.weights[k] = static_cast<double>(blockSums[k]) / static_cast<double>(blockArea) - restMean;
    d.largestWeight = std::max(d.largestWeight, std::abs(d.weights[k]));
  }
  d.windowWeight = restMean - mean;
  d.spread = SpreadTerm(d.n, terms.squares, terms.sum, terms.sum) / n;
  // Rounded up a little: the squares are exact, the means' share is not quite.
  const double detailSquares = static_cast<double>(terms.squares) - meansSquares;
  d.detail = std::sqrt(std::max(0.0, detailSquares) + 1e-9 * static_cast<double>(terms.squares)) * (1 + 1e-12);
  return d;
}

// The last `count` rows of a table, each `width` long.
template <typename T>
class RowRing {
 public:
  RowRing(int count, int width) : count_(count), width_(width), cells_(static_cast<size_t>(count) * width) {}
  T* Row(int y) { return cells_.data() + static_cast<size_t>(y % count_) * width_; }

 private:
  int count_, width_;
  std::vector<T> cells_;
};

// An integer below 2^52 as a double, by its bits, so that whole rows convert in vector registers.
inline double ExactDouble(uint64_t v) {
  return std::bit_cast<double>(v | 0x4330000000000000ull) - 4503599627370496.0;
}

// Sums over `height` rows of a plane, column by column, moved down one row at a time.
class ColumnSums {
 public:
  ColumnSums(const Plane& plane, int height) : plane_(plane), height_(height), sums_(plane.width), squares_(plane.width) {}
  // Moves to the rows from y on: y is 0 or one more than the last time.
  void MoveTo(int y) {
    if (y == 0) {
      for (int r = 0; r < height_; ++r) Add(plane_.Row(r));
    } else {
      Add(plane_.Row(y + height_ - 1));
      Take(plane_.Row(y - 1));
    }
  }
  // Column sums stay below 2^32: at most 16384 rows of 255^2.
  const uint32_t* Sums() const { return sums_.data(); }
  const uint32_t* Squares() const { return squares_.data(); }

 private:
  void Add(const uint8_t* row) {
    for (int x = 0; x < plane_.width; ++x) {
      sums_[x] += row[x];
      squares_[x] += static_cast<uint32_t>(row[x]) * row[x];
    }
  }
  void Take(const uint8_t* row) {
    for (int x = 0; x < plane_.width; ++x) {
      sums_[x] -= row[x];
      squares_[x] -= static_cast<uint32_t>(row[x]) * row[x];
    }
  }
  Plane plane_;
  int height_;
  std::vector<uint32_t> sums_, squares_;
};

// Sums of `width` neighbouring values from each x in [0, count), from running totals.
inline void RunningTotals(const uint32_t* values, int length, uint64_t* totals) {
  uint64_t t = 0;
  totals[0] = 0;
  for (int x = 0; x < length; ++x) totals[x + 1] = t += values[x];
}
inline void WidthSums(const uint64_t* totals, int width, int count, double* out) {
  for (int x = 0; x < count; ++x) out[x] = ExactDouble(totals[x + width] - totals[x]);
}

// The first pass over every place, row by row, in vector registers. The block sums come from
// rows of box sums kept for the grid's height (floats, exact: a block's sum stays below 2^24);
// the cross term with the block means is summed in floats, eight blocks at a time, along whole
// rows of places; the rest is in doubles. Written once, compiled for the plain instruction set
// and, where the processor has them, for AVX2 and FMA.
// Per row of places, the first and the last place a pass looks at (none where first > last).
using Spans = std::vector<std::pair<int, int>>;

struct FirstPassJob {
  const Plane& screen;
  const Plane& picture;
  const PictureBlocks& p;
  double floor;
  const Spans* spans;  // null: every place
  std::vector<Candidate>& out;
};

[[gnu::always_inline]] inline void FirstPassBody(const FirstPassJob& job) {
  const Plane& screen = job.screen;
  const PictureBlocks& p = job.p;
  const BlockGrid& g = p.grid;
  const int columns = screen.width - job.picture.width + 1, rows = screen.height - job.picture.height + 1;
  const int boxColumns = screen.width - g.blockWidth + 1;
  const int ringRows = (g.rows - 1) * g.blockHeight + 1;
  const bool rest = p.restArea > 0;
  RowRing<float> boxes(ringRows, boxColumns);
  // Per box row and place column: the sum of the squares of the block sums along the grid's
  // row of blocks, and the sum of the block sums (exact in doubles: integers below 2^53).
  RowRing<double> blockSquares(ringRows, columns), blockSums(rest ? ringRows : 1, columns);
  ColumnSums boxColumnSums(screen, g.blockHeight), windowColumnSums(screen, job.picture.height);
  std::vector<uint64_t> totals(static_cast<size_t>(screen.width) + 1), squareTotals(totals.size());
  int nextBoxRow = 0;

  std::vector<float> cross(columns);
  std::vector<double> sums(columns), squares(columns), squaresOfBlocks(columns), gridSums(columns), tops(columns);
  std::vector<uint8_t> keep(columns);
  // Compared squared: the floor is above 0 (PlacesAbove).
  const double floorSquared = job.floor * job.floor;
  const std::vector<float> weights(p.weights.begin(), p.weights.end());
  const double n = static_cast<double>(p.n), perBlock = 1.0 / static_cast<double>(g.BlockArea());
  const double perPixel = 1.0 / n;
  const double perRest = rest ? 1.0 / static_cast<double>(p.restArea) : 0.0;
  // What rounding to float may cost: each block's weight once, and each addition of the sum;
  // every term is at most the largest weight times its block sum.
  const double errorPerSum = (g.Count() + 2) * kFloatUnit * p.largestWeight;
  // n*squares - sum^2 in doubles: each product is off by at most half a unit in its last place.
  const double spreadAllowance = std::ldexp(1.0, -51);
  constexpr int kTaps = 8;
  for (int y = 0; y < rows; ++y) {
    // The box rows this row of places needs, each made once (the loop body, not a lambda, so
    // that it is compiled for the same instructions as the rest).
    while (nextBoxRow <= y + (g.rows - 1) * g.blockHeight) {
      boxColumnSums.MoveTo(nextBoxRow);
      RunningTotals(boxColumnSums.Sums(), screen.width, totals.data());
      float* box = boxes.Row(nextBoxRow);
      for (int x = 0; x < boxColumns; ++x) {
        box[x] = static_cast<float>(static_cast<int32_t>(totals[x + g.blockWidth] - totals[x]));
      }
      double* squares = blockSquares.Row(nextBoxRow);
      double* sums = blockSums.Row(nextBoxRow);
      // The first block's width of places directly; after that each place's sums are those of
      // the place a block to its left, less the block that falls out, plus the one that comes in.
      const int step = std::min(g.blockWidth, columns), last = (g.columns - 1) * g.blockWidth;
      std::fill(squares, squares + step, 0.0);
      if (rest) std::fill(sums, sums + step, 0.0);
      for (int k = 0; k < g.columns; ++k) {
        const float* b = box + static_cast<ptrdiff_t>(k) * g.blockWidth;
        for (int x = 0; x < step; ++x) squares[x] += static_cast<double>(b[x]) * static_cast<double>(b[x]);
        if (rest) {
          for (int x = 0; x < step; ++x) sums[x] += static_cast<double>(b[x]);
        }
      }
      for (int from = step; from < columns; from += step) {
        const int count = std::min(step, columns - from);
        const float* __restrict gone = box + from - step;
        const float* __restrict come = box + from + last;
        const double* __restrict before = squares + from - step;
        double* __restrict after = squares + from;
        for (int i = 0; i < count; ++i) {
          after[i] = before[i] - static_cast<double>(gone[i]) * gone[i] + static_cast<double>(come[i]) * come[i];
        }
        if (rest) {
          const double* __restrict sumsBefore = sums + from - step;
          double* __restrict sumsAfter = sums + from;
          for (int i = 0; i < count; ++i) sumsAfter[i] = sumsBefore[i] - gone[i] + come[i];
        }
      }
      ++nextBoxRow;
    }
    windowColumnSums.MoveTo(y);
    const int first = job.spans ? (*job.spans)[y].first : 0, last = job.spans ? (*job.spans)[y].second : columns - 1;
    if (first > last) continue;
    const int count = last - first + 1;
    RunningTotals(windowColumnSums.Sums() + first, count + job.picture.width - 1, totals.data());
    RunningTotals(windowColumnSums.Squares() + first, count + job.picture.width - 1, squareTotals.data());
    WidthSums(totals.data(), job.picture.width, count, sums.data() + first);
    WidthSums(squareTotals.data(), job.picture.width, count, squares.data() + first);

    float* c = cross.data();
    std::fill(c + first, c + last + 1, 0.0f);
    for (int k = 0; k < g.Count(); k += kTaps) {
      float w[kTaps];
      const float* s[kTaps];
      for (int i = 0; i < kTaps; ++i) {
        const int tap = std::min(k + i, g.Count() - 1);
        w[i] = k + i < g.Count() ? weights[k + i] : 0.0f;
        s[i] = boxes.Row(y + (tap / g.columns) * g.blockHeight) + (tap % g.columns) * g.blockWidth;
      }
      for (int x = first; x <= last; ++x) {
        c[x] += (w[0] * s[0][x] + w[1] * s[1][x]) + (w[2] * s[2][x] + w[3] * s[3][x]) +
                ((w[4] * s[4][x] + w[5] * s[5][x]) + (w[6] * s[6][x] + w[7] * s[7][x]));
      }
    }
    std::fill(squaresOfBlocks.begin() + first, squaresOfBlocks.begin() + last + 1, 0.0);
    if (rest) std::fill(gridSums.begin() + first, gridSums.begin() + last + 1, 0.0);
    for (int r = 0; r < g.rows; ++r) {
      const double* q = blockSquares.Row(y + r * g.blockHeight);
      for (int x = first; x <= last; ++x) squaresOfBlocks[x] += q[x];
      if (rest) {
        const double* t = blockSums.Row(y + r * g.blockHeight);
        for (int x = first; x <= last; ++x) gridSums[x] += t[x];
      }
    }
    const double* grid = rest ? gridSums.data() : sums.data();
    for (int x = first; x <= last; ++x) {
      const double outside = sums[x] - grid[x];
      const double inside = std::max(0.0, squares[x] - squaresOfBlocks[x] * perBlock - outside * outside * perRest) +
                            1e-12 * squares[x];
      const double top = c[x] + p.windowWeight * sums[x] + errorPerSum * grid[x] + p.detail * std::sqrt(inside);
      // The window's spread, n times over, less what rounding may have added; a flat window
      // (exactly 0, both products rounding alike) scores 0. The place is kept where
      // top / sqrt(spread of the picture * spread of the window) may reach the floor.
      const double spread = n * squares[x] - sums[x] * sums[x];
      const double scale = p.spread * (spread - spreadAllowance * n * squares[x]) * perPixel;
      const double reach = top - kDoubleMargin * std::sqrt(std::max(scale, 0.0));
      tops[x] = top;
      keep[x] = spread > 0 && (!(scale > 0) || (reach > 0 && reach * reach >= floorSquared * scale));
    }
    for (int x = first; x <= last; ++x) {
      if (!keep[x]) continue;
      const double scale =
          p.spread * (n * squares[x] - sums[x] * sums[x] - spreadAllowance * n * squares[x]) / n;
      const double bound = scale > 0 ? tops[x] / std::sqrt(scale) + kDoubleMargin : 2.0;
      if (bound >= job.floor) {
        job.out.push_back({x, y, bound, static_cast<int64_t>(sums[x]), static_cast<int64_t>(squares[x])});
      }
    }
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
[[gnu::target("avx2,fma")]] void FirstPassWide(const FirstPassJob& job) { FirstPassBody(job); }
bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}
#else
void FirstPassWide(const FirstPassJob& job) { FirstPassBody(job); }
bool HasWideVectors() { return false; }
#endif
void FirstPassPlain(const FirstPassJob& job) { FirstPassBody(job); }

void FirstPass(const Plane& screen, const Plane& picture, const PictureBlocks& p, double floor, const Spans* spans,
               std::vector<Candidate>& out) {
  const FirstPassJob job{screen, picture, p, floor, spans, out};
  if (HasWideVectors()) {
    FirstPassWide(job);
  } else {
    FirstPassPlain(job);
  }
}

int PowerOfTwoAtMost(double v) {
  int p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

}  // namespace

std::vector<Candidate> PlacesAbove(const Plane& screen, const Plane& picture, double floor) {
  // Places that score 0 or less never matter: nothing below a similarity of 1 is reported.
  floor = std::max(floor, kDoubleMargin);
  const double area = static_cast<double>(picture.Area());
  const int64_t blocks = floor >= kHighScore ? kFirstPassBlocksAboveHigh : kFirstPassBlocks;
  const int side = std::min(kMaxBlockSide, PowerOfTwoAtMost(std::sqrt(area / static_cast<double>(blocks))));
  BlockGrid grid = GridOf(picture, side, side);
  std::vector<Candidate> places;
  FirstPass(screen, picture, DescribePicture(picture, grid), floor, nullptr, places);
  // Where many places are left, another pass with blocks half the size over the rows and
  // stretches of them where they are; where few are, their exact scores cost less.
  const double all = static_cast<double>(screen.width - picture.width + 1) * (screen.height - picture.height + 1);
  while (static_cast<double>(places.size()) > all * kDenseShare) {
    const BlockGrid finer = GridOf(picture, std::max(1, grid.blockWidth / 2), std::max(1, grid.blockHeight / 2));
    if (finer.BlockArea() < kMinBlockArea || finer.BlockArea() == grid.BlockArea()) break;
    grid = finer;
    Spans spans(static_cast<size_t>(screen.height - picture.height + 1), {1, 0});
    for (const Candidate& c : places) {
      auto& [first, last] = spans[c.y];
      if (first > last) first = c.x;
      last = c.x;
    }
    places.clear();
    FirstPass(screen, picture, DescribePicture(picture, grid), floor, &spans, places);
  }
  return places;
}

}  // namespace lingqiao::detail
