#include "engine/image_match.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <unordered_map>

namespace lingqiao {
namespace {

// The coarsest level still shows the picture at least this many pixels wide and high, and
// this many pixels in all; below that a picture has too little shape for the coarse places to
// be worth refining. A long, narrow picture goes deeper than a square one of the same width.
constexpr int kMinCoarseSide = 4;
constexpr int kMinCoarseArea = 64;
// Places taken from the coarse full search; each finer level keeps those within a margin of its
// best score, at most kCandidates of them.
constexpr size_t kCoarseCandidates = 256;
constexpr size_t kCandidates = 64;
constexpr double kDroppedBelowBest = 0.2;

// A grey plane the caller owns.
struct Plane {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* Row(int y) const { return pixels + static_cast<size_t>(y) * width; }
  int64_t Area() const { return static_cast<int64_t>(width) * height; }
};

struct Level {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  Plane View() const { return {width, height, pixels.data()}; }
};

// Half the size in each direction, after a low-pass filter (1 3 3 1)/8 down the columns and
// along the rows, so that a picture halved from any offset looks alike: a plain 2x2 mean would
// let fine detail such as text alias differently at odd and even places. An odd last row or
// column is dropped; the filter's reach past the edges repeats the edge pixels.
Level Halve(const Plane& fine) {
  Level coarse{fine.width / 2, fine.height / 2, {}};
  coarse.pixels.resize(static_cast<size_t>(coarse.width) * coarse.height);
  std::vector<uint16_t> column(static_cast<size_t>(fine.width) + 2);
  for (int y = 0; y < coarse.height; ++y) {
    const uint8_t* r0 = fine.Row(std::max(0, 2 * y - 1));
    const uint8_t* r1 = fine.Row(2 * y);
    const uint8_t* r2 = fine.Row(2 * y + 1);
    const uint8_t* r3 = fine.Row(std::min(fine.height - 1, 2 * y + 2));
    uint16_t* c = column.data() + 1;
    for (int x = 0; x < fine.width; ++x) c[x] = static_cast<uint16_t>(r0[x] + 3 * (r1[x] + r2[x]) + r3[x]);
    c[-1] = c[0];
    c[fine.width] = c[fine.width - 1];
    uint8_t* out = coarse.pixels.data() + static_cast<size_t>(y) * coarse.width;
    for (int x = 0; x < coarse.width; ++x) {
      const int sum = c[2 * x - 1] + 3 * (c[2 * x] + c[2 * x + 1]) + c[2 * x + 2];
      out[x] = static_cast<uint8_t>((sum + 32) >> 6);
    }
  }
  return coarse;
}

// The picture's sums: constant over the whole search at one level.
struct PictureTerms {
  int64_t n = 0;
  int64_t sum = 0;
  int64_t squares = 0;
};

// One screen window's sums and its cross term with the picture.
struct WindowTerms {
  int64_t sum = 0;
  int64_t squares = 0;
  int64_t cross = 0;
};

// A row's sums stay in 32 bits for up to this many pixels (255 * 255 * 66051 < 2^32).
constexpr int kRowChunk = 16384;

PictureTerms TermsOf(const Plane& picture) {
  PictureTerms t;
  t.n = picture.Area();
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* p = picture.Row(y);
    for (int x = 0; x < picture.width; ++x) {
      t.sum += p[x];
      t.squares += p[x] * p[x];
    }
  }
  return t;
}

// Exact sums of the window at (left, top), computed directly: refinement looks at a few
// hundred places per level at most, mostly overlapping, and wants them exact.
WindowTerms TermsAt(const Plane& screen, const Plane& picture, int left, int top) {
  WindowTerms w;
  for (int r = 0; r < picture.height; ++r) {
    const uint8_t* a = screen.Row(top + r) + left;
    const uint8_t* b = picture.Row(r);
    for (int c0 = 0; c0 < picture.width; c0 += kRowChunk) {
      const int end = std::min(picture.width, c0 + kRowChunk);
      uint32_t sum = 0, squares = 0, cross = 0;
      for (int c = c0; c < end; ++c) {
        const uint32_t v = a[c];
        sum += v;
        squares += v * v;
        cross += v * b[c];
      }
      w.sum += sum;
      w.squares += squares;
      w.cross += cross;
    }
  }
  return w;
}

// All pixels equal, exactly: sum = n*q and squares = n*q^2 leave no spread around q.
bool IsFlat(int64_t n, int64_t sum, int64_t squares) {
  if (sum % n != 0) return false;
  const int64_t q = sum / n;
  return squares == q * q * n;
}

// n*a - b*c: exact in 64 bits for areas up to 2^23 pixels (n*a and b*c stay below
// 2^46 * 255^2), in doubles beyond.
constexpr int64_t kExactArea = int64_t{1} << 23;
double SpreadTerm(int64_t n, int64_t a, int64_t b, int64_t c) {
  if (n <= kExactArea) return static_cast<double>(n * a - b * c);
  return static_cast<double>(n) * static_cast<double>(a) - static_cast<double>(b) * static_cast<double>(c);
}

// Zero-mean NCC from the sums: (n*w.cross - t.sum*w.sum) /
// sqrt((n*t.squares - t.sum^2) (n*w.squares - w.sum^2)), with n = t.n.
double ScoreOf(const PictureTerms& t, const WindowTerms& w) {
  const bool flatPicture = IsFlat(t.n, t.sum, t.squares);
  const bool flatWindow = IsFlat(t.n, w.sum, w.squares);
  if (flatPicture || flatWindow) return flatPicture && flatWindow && t.sum == w.sum ? 1.0 : 0.0;
  const double spreadPicture = SpreadTerm(t.n, t.squares, t.sum, t.sum);
  const double spreadWindow = SpreadTerm(t.n, w.squares, w.sum, w.sum);
  if (!(spreadPicture > 0 && spreadWindow > 0)) return 0.0;
  const double score = SpreadTerm(t.n, w.cross, t.sum, w.sum) / std::sqrt(spreadPicture * spreadWindow);
  return std::clamp(score, -1.0, 1.0);
}

struct Place {
  int x = 0;
  int y = 0;
  double score = 0;
};

// Higher score first; among equal scores the place first in reading order.
bool Better(const Place& a, const Place& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.y != b.y) return a.y < b.y;
  return a.x < b.x;
}

// The approximate score of every place at one level, row by row (width - picture width + 1
// places a row). The picture enters with its mean taken off, so its cross term with a window
// is already the numerator; the window's sum and sum of squares come from integral images.
std::vector<float> ScoreMap(const Plane& screen, const Plane& picture) {
  const int columns = screen.width - picture.width + 1;
  const int rows = screen.height - picture.height + 1;
  const int64_t n = picture.Area();
  const PictureTerms terms = TermsOf(picture);
  const double mean = static_cast<double>(terms.sum) / static_cast<double>(n);
  std::vector<float> zeroMean(static_cast<size_t>(n));
  double energy = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double v = picture.Row(y)[x] - mean;
      zeroMean[static_cast<size_t>(y) * picture.width + x] = static_cast<float>(v);
      energy += v * v;
    }
  }

  const size_t stride = static_cast<size_t>(screen.width) + 1;
  std::vector<int64_t> sums(stride * (screen.height + 1), 0);
  std::vector<int64_t> squares(sums.size(), 0);
  std::vector<float> values(static_cast<size_t>(screen.Area()));
  for (int y = 0; y < screen.height; ++y) {
    const uint8_t* p = screen.Row(y);
    int64_t rowSum = 0, rowSquares = 0;
    for (int x = 0; x < screen.width; ++x) {
      rowSum += p[x];
      rowSquares += p[x] * p[x];
      sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + rowSum;
      squares[(y + 1) * stride + x + 1] = squares[y * stride + x + 1] + rowSquares;
      values[static_cast<size_t>(y) * screen.width + x] = p[x];
    }
  }

  std::vector<float> map(static_cast<size_t>(columns) * rows);
  std::vector<float> cross(columns);
  for (int y = 0; y < rows; ++y) {
    std::fill(cross.begin(), cross.end(), 0.0f);
    float* out = cross.data();
    for (int r = 0; r < picture.height; ++r) {
      const float* row = values.data() + static_cast<size_t>(y + r) * screen.width;
      const float* t = zeroMean.data() + static_cast<size_t>(r) * picture.width;
      for (int c = 0; c < picture.width; ++c) {
        const float weight = t[c];
        const float* in = row + c;
        for (int x = 0; x < columns; ++x) out[x] += weight * in[x];
      }
    }
    const size_t top = y * stride, bottom = (y + picture.height) * stride;
    for (int x = 0; x < columns; ++x) {
      const size_t l = x, r = x + picture.width;
      const int64_t s = sums[bottom + r] - sums[top + r] - sums[bottom + l] + sums[top + l];
      const int64_t q = squares[bottom + r] - squares[top + r] - squares[bottom + l] + squares[top + l];
      const double spread = SpreadTerm(n, q, s, s) / static_cast<double>(n);
      map[static_cast<size_t>(y) * columns + x] =
          spread > 0 && energy > 0 ? static_cast<float>(cross[x] / std::sqrt(energy * spread)) : 0.0f;
    }
  }
  return map;
}

// The best places of a score map, taken greedily and never two side by side. Not only local
// maxima: a picture of part of a bar or a row scores almost alike all along it at the coarse
// level, where the true place is often no peak of its own.
std::vector<Place> BestPlaces(const std::vector<float>& map, int columns, size_t count) {
  std::vector<uint32_t> order(map.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto higher = [&](uint32_t a, uint32_t b) { return map[a] > map[b] || (map[a] == map[b] && a < b); };
  // Each place kept can rule out its eight neighbours.
  const size_t pool = std::min(order.size(), count * 9);
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(pool - 1), order.end(), higher);
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(pool), higher);
  std::vector<Place> kept;
  for (size_t i = 0; i < pool && kept.size() < count; ++i) {
    const Place p{static_cast<int>(order[i] % columns), static_cast<int>(order[i] / columns), map[order[i]]};
    const bool beside = std::any_of(kept.begin(), kept.end(), [&](const Place& k) {
      return std::abs(k.x - p.x) <= 1 && std::abs(k.y - p.y) <= 1;
    });
    if (!beside) kept.push_back(p);
  }
  return kept;
}

// Exact scores at one level, each place computed once however many candidates look at it.
class LevelScores {
 public:
  LevelScores(const Plane& screen, const Plane& picture)
      : screen_(screen), picture_(picture), terms_(TermsOf(picture)), maxX_(screen.width - picture.width),
        maxY_(screen.height - picture.height) {}

  // The best place in the square of `radius` around (x, y); with `climb`, then single steps
  // on towards a better neighbour until none is better.
  Place Refine(int x, int y, int radius, bool climb) {
    Place best{-1, -1, -2.0};
    auto consider = [&](int cx, int cy, int r) {
      for (int py = std::max(0, cy - r); py <= std::min(maxY_, cy + r); ++py) {
        for (int px = std::max(0, cx - r); px <= std::min(maxX_, cx + r); ++px) {
          const Place p = At(px, py);
          if (Better(p, best)) best = p;
        }
      }
    };
    consider(std::clamp(x, 0, maxX_), std::clamp(y, 0, maxY_), radius);
    for (int step = 0; climb && step < 64; ++step) {
      const Place from = best;
      consider(from.x, from.y, 1);
      if (best.x == from.x && best.y == from.y) break;
    }
    return best;
  }

 private:
  Place At(int x, int y) {
    const int64_t key = static_cast<int64_t>(y) * (maxX_ + 1) + x;
    const auto known = scores_.find(key);
    if (known != scores_.end()) return {x, y, known->second};
    const double score = ScoreOf(terms_, TermsAt(screen_, picture_, x, y));
    scores_.emplace(key, score);
    return {x, y, score};
  }

  Plane screen_, picture_;
  PictureTerms terms_;
  int maxX_, maxY_;
  std::unordered_map<int64_t, double> scores_;
};

// A flat picture: the first window in reading order whose pixels all have its grey, found from
// runs of that grey along each row and then down each column.
Place FindFlat(const Plane& screen, int width, int height, uint8_t grey) {
  const int columns = screen.width - width + 1;
  std::vector<int> run(screen.width);
  std::vector<int> tall(columns, 0);
  for (int y = 0; y < screen.height; ++y) {
    const uint8_t* p = screen.Row(y);
    int length = 0;
    for (int x = 0; x < screen.width; ++x) {
      length = p[x] == grey ? length + 1 : 0;
      run[x] = length;
    }
    for (int x = 0; x < columns; ++x) {
      tall[x] = run[x + width - 1] >= width ? tall[x] + 1 : 0;
      if (tall[x] >= height) return {x, y - height + 1, 1.0};
    }
  }
  return {0, 0, 0.0};
}

Place SearchPyramid(const Plane& screen, const Plane& picture) {
  // Levels of the picture, as deep as it keeps some size and is not flat.
  std::vector<Level> pictures;
  for (;;) {
    const Plane last = pictures.empty() ? picture : pictures.back().View();
    if (last.width / 2 < kMinCoarseSide || last.height / 2 < kMinCoarseSide ||
        (last.width / 2) * (last.height / 2) < kMinCoarseArea) {
      break;
    }
    Level next = Halve(last);
    const PictureTerms t = TermsOf(next.View());
    if (IsFlat(t.n, t.sum, t.squares)) break;
    pictures.push_back(std::move(next));
  }
  std::vector<Level> screens;
  for (size_t i = 0; i < pictures.size(); ++i) {
    screens.push_back(Halve(screens.empty() ? screen : screens.back().View()));
  }
  auto screenAt = [&](size_t level) { return level == 0 ? screen : screens[level - 1].View(); };
  auto pictureAt = [&](size_t level) { return level == 0 ? picture : pictures[level - 1].View(); };

  const size_t depth = pictures.size();
  const Plane coarseScreen = screenAt(depth), coarsePicture = pictureAt(depth);
  std::vector<Place> candidates = BestPlaces(ScoreMap(coarseScreen, coarsePicture),
                                             coarseScreen.width - coarsePicture.width + 1, kCoarseCandidates);

  // At the coarsest level itself only the exact scores are wanted; each finer level looks
  // around the doubled place, one coarse pixel either way. Only the finest climbs on from
  // there: at coarser levels, climbing would gather the places along a ridge of near-equal
  // scores into its one peak, which need not be the true place.
  for (size_t level = depth + 1; level-- > 0;) {
    const bool finer = level < depth;
    LevelScores scores(screenAt(level), pictureAt(level));
    std::vector<Place> refined;
    for (const Place& c : candidates) {
      const Place r = finer ? scores.Refine(2 * c.x, 2 * c.y, 2, level == 0) : scores.Refine(c.x, c.y, 0, level == 0);
      const bool twice = std::any_of(refined.begin(), refined.end(),
                                     [&](const Place& o) { return o.x == r.x && o.y == r.y; });
      if (!twice) refined.push_back(r);
    }
    std::sort(refined.begin(), refined.end(), Better);
    if (level > 0 && !refined.empty()) {
      const double floor = refined.front().score - kDroppedBelowBest;
      refined.erase(std::find_if(refined.begin(), refined.end(), [&](const Place& r) { return r.score < floor; }),
                    refined.end());
      if (refined.size() > kCandidates) refined.resize(kCandidates);
    }
    candidates = std::move(refined);
  }
  return candidates.empty() ? Place{} : candidates.front();
}

}  // namespace

bool GreyImage::Valid() const {
  return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

int SimilarityOf(double score) {
  return static_cast<int>(std::lround(std::clamp(score, 0.0, 1.0) * 100.0));
}

double MatchScore(const GreyImage& screen, const GreyImage& picture, int left, int top) {
  if (!screen.Valid() || !picture.Valid() || left < 0 || top < 0 || left > screen.width - picture.width ||
      top > screen.height - picture.height) {
    return 0.0;
  }
  const Plane s{screen.width, screen.height, screen.pixels.data()};
  const Plane p{picture.width, picture.height, picture.pixels.data()};
  return ScoreOf(TermsOf(p), TermsAt(s, p, left, top));
}

ImageMatch FindImage(const GreyImage& screen, const GreyImage& picture, int threshold) {
  ImageMatch match;
  if (!screen.Valid() || !picture.Valid() || picture.width > screen.width || picture.height > screen.height) {
    return match;
  }
  const Plane s{screen.width, screen.height, screen.pixels.data()};
  const Plane p{picture.width, picture.height, picture.pixels.data()};
  const PictureTerms terms = TermsOf(p);
  const Place best = IsFlat(terms.n, terms.sum, terms.squares)
                         ? FindFlat(s, p.width, p.height, picture.pixels.front())
                         : SearchPyramid(s, p);
  match.similarity = SimilarityOf(best.score);
  match.found = match.similarity >= threshold;
  match.left = best.x;
  match.top = best.y;
  match.centreX = best.x + picture.width / 2;
  match.centreY = best.y + picture.height / 2;
  return match;
}

}  // namespace lingqiao
