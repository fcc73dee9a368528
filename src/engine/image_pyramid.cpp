// The first guess of the picture search: a full search at the coarsest level of an image
// pyramid, a few of its best places followed down level by level. It is quick and usually
// right, and its only use is to give the bounds a high score to beat: the bounds decide.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/image_search.h"

namespace lingqiao::detail {
namespace {

// The coarsest level still shows the picture at least this many pixels wide and high, and
// this many pixels in all; below that a picture has too little shape for its coarse places to
// be worth following.
constexpr int kMinCoarseSide = 4;
constexpr int kMinCoarseArea = 64;
// Places taken from the coarse full search; each finer level keeps those within a margin of its
// best score, at most kCandidates of them; the guess is the best few at full size.
constexpr size_t kCoarseCandidates = 32;
constexpr size_t kCandidates = 8;
constexpr double kDroppedBelowBest = 0.2;
constexpr size_t kGuesses = 4;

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
  const ScreenSums sums(screen);
  std::vector<float> values(static_cast<size_t>(screen.Area()));
  std::copy(screen.pixels, screen.pixels + screen.Area(), values.begin());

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
    for (int x = 0; x < columns; ++x) {
      const int64_t s = sums.Sum(x, y, picture.width, picture.height);
      const int64_t q = sums.Squares(x, y, picture.width, picture.height);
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

}  // namespace

std::vector<Place> GuessPlaces(const Plane& screen, const Plane& picture) {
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
    if (!refined.empty()) {
      const double floor = refined.front().score - kDroppedBelowBest;
      refined.erase(std::find_if(refined.begin(), refined.end(), [&](const Place& r) { return r.score < floor; }),
                    refined.end());
      if (refined.size() > (level > 0 ? kCandidates : kGuesses)) refined.resize(level > 0 ? kCandidates : kGuesses);
    }
    candidates = std::move(refined);
  }
  return candidates;
}

}  // namespace lingqiao::detail
