// The exact score of a place, and the search that puts the guess and the bounds together.
#include "engine/image_search.h"

#include <algorithm>
#include <cmath>

namespace lingqiao::detail {
namespace {

// A row's sums stay in 32 bits for up to this many pixels (255 * 255 * 66051 < 2^32).
constexpr int kRowChunk = 16384;

// How many of the most promising places are scored whole, for the report of a picture not found.
constexpr int kScoredWhole = 32;

// n*a - b*c is exact in 64 bits for areas up to 2^23 pixels (n*a and b*c stay below
// 2^46 * 255^2).
constexpr int64_t kExactArea = int64_t{1} << 23;

}  // namespace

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

bool IsFlat(int64_t n, int64_t sum, int64_t squares) {
  // sum = n*q and squares = n*q^2 leave no spread around q.
  if (sum % n != 0) return false;
  const int64_t q = sum / n;
  return squares == q * q * n;
}

double SpreadTerm(int64_t n, int64_t a, int64_t b, int64_t c) {
  if (n <= kExactArea) return static_cast<double>(n * a - b * c);
  return static_cast<double>(n) * static_cast<double>(a) - static_cast<double>(b) * static_cast<double>(c);
}

// (n*w.cross - t.sum*w.sum) / sqrt((n*t.squares - t.sum^2) (n*w.squares - w.sum^2)), n = t.n.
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

Place FindFlat(const Plane& screen, int width, int height, uint8_t grey, const PlaceCheck& check) {
  // Runs of that grey along each row, then how many rows in a row have such a run.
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
      if (tall[x] >= height && (!check || check(x, y - height + 1))) return {x, y - height + 1, 1.0};
    }
  }
  return {0, 0, 0.0};
}

ScreenSums::ScreenSums(const Plane& screen) : stride_(static_cast<size_t>(screen.width) + 1) {
  sums_.assign(stride_ * (static_cast<size_t>(screen.height) + 1), 0);
  squares_.assign(sums_.size(), 0);
  for (int y = 0; y < screen.height; ++y) {
    const uint8_t* p = screen.Row(y);
    const int64_t* sumAbove = sums_.data() + static_cast<size_t>(y) * stride_;
    const int64_t* squaresAbove = squares_.data() + static_cast<size_t>(y) * stride_;
    int64_t* sum = sums_.data() + static_cast<size_t>(y + 1) * stride_;
    int64_t* squares = squares_.data() + static_cast<size_t>(y + 1) * stride_;
    int64_t rowSum = 0, rowSquares = 0;
    for (int x = 0; x < screen.width; ++x) {
      rowSum += p[x];
      rowSquares += p[x] * p[x];
      sum[x + 1] = sumAbove[x + 1] + rowSum;
      squares[x + 1] = squaresAbove[x + 1] + rowSquares;
    }
  }
}

namespace {

// Exact scores of candidates, each given up as soon as the rows not yet added cannot bring it
// up to the score it must reach: the rows added so far count exactly, the rest at most as much
// as Cauchy-Schwarz allows the zero-mean rest of the picture and of the window. The rows go in
// the order of how far the picture's pixels in them stray from its mean, most first: a row of
// text counts before a row of plain background, and once the rows that carry the picture are
// in, what is left can add little.
class ExactScores {
 public:
  ExactScores(const Plane& screen, const Plane& picture)
      : screen_(screen), picture_(picture), terms_(TermsOf(picture)),
        rowsPerCheck_(std::max(1, 256 / picture.width)), order_(picture.height), sums_(picture.height + 1, 0),
        squares_(sums_.size(), 0) {
    mean_ = static_cast<double>(terms_.sum) / static_cast<double>(terms_.n);
    spread_ = SpreadTerm(terms_.n, terms_.squares, terms_.sum, terms_.sum) / static_cast<double>(terms_.n);
    std::vector<double> strays(picture.height, 0.0);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) strays[y] += (picture.Row(y)[x] - mean_) * (picture.Row(y)[x] - mean_);
      order_[y] = y;
    }
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return strays[a] > strays[b]; });
    for (int i = 0; i < picture.height; ++i) {
      int64_t s = 0, q = 0;
      for (int x = 0; x < picture.width; ++x) {
        const int v = picture.Row(order_[i])[x];
        s += v;
        q += v * v;
      }
      sums_[i + 1] = sums_[i] + s;
      squares_[i + 1] = squares_[i] + q;
    }
  }

  // The score at the candidate, or false where it is sure to stay below `floor`.
  bool ScoreAbove(const Candidate& c, double floor, double& score) const {
    const double n = static_cast<double>(terms_.n);
    const double windowSpread = SpreadTerm(terms_.n, c.squares, c.sum, c.sum) / n;
    const double scale = std::sqrt(spread_ * windowSpread);
    WindowTerms w;
    for (int i = 0; i < picture_.height; ++i) {
      const uint8_t* a = screen_.Row(c.y + order_[i]) + c.x;
      const uint8_t* b = picture_.Row(order_[i]);
      uint32_t sum = 0, squares = 0, cross = 0;  // a row of at most 16384 pixels
      for (int x = 0; x < picture_.width; ++x) {
        const uint32_t v = a[x];
        sum += v;
        squares += v * v;
        cross += v * b[x];
      }
      w.sum += sum;
      w.squares += squares;
      w.cross += cross;
      const int done = i + 1;
      if (done % rowsPerCheck_ != 0 || done == picture_.height || !(scale > 0)) continue;
      if (BoundAfter(done, w, c) / scale + 1e-9 < floor) return false;
    }
    score = ScoreOf(terms_, w);
    return true;
  }

 private:
  // The exact cross term of the first `done` rows in order (zero-mean picture) plus the most
  // the other rows can add.
  double BoundAfter(int done, const WindowTerms& w, const Candidate& c) const {
    const double restN = static_cast<double>(picture_.height - done) * picture_.width;
    const double crossSoFar = static_cast<double>(w.cross) - mean_ * static_cast<double>(w.sum);
    const double pictureSum = static_cast<double>(terms_.sum - sums_[done]);
    const double pictureSquares = static_cast<double>(terms_.squares - squares_[done]);
    const double windowSum = static_cast<double>(c.sum - w.sum);
    const double windowSquares = static_cast<double>(c.squares - w.squares);
    // Rounding allowances: a few units in the last place of the squares.
    const double pictureSpread = pictureSquares - pictureSum * pictureSum / restN + 1e-12 * pictureSquares;
    const double windowSpread = windowSquares - windowSum * windowSum / restN + 1e-12 * windowSquares;
    const double restMean = pictureSum / restN - mean_;
    return crossSoFar + restMean * windowSum + std::sqrt(std::max(0.0, pictureSpread) * std::max(0.0, windowSpread)) +
           1e-12 * (std::abs(static_cast<double>(w.cross)) + std::abs(mean_ * windowSum) + 1);
  }

  Plane screen_, picture_;
  PictureTerms terms_;
  int rowsPerCheck_;
  std::vector<int> order_;               // the picture's rows in the order they are added
  std::vector<int64_t> sums_, squares_;  // the sums of the first i rows in that order
  double mean_ = 0, spread_ = 0;
};

}  // namespace

SearchOutcome SearchBest(const Plane& screen, const Plane& picture, double floor, const PlaceCheck& check) {
  SearchOutcome outcome;
  outcome.best = {-1, -1, -2.0};
  outcome.bestSeen = {0, 0, -2.0};
  // A place scored: kept for the report, and the best place when it counts.
  auto consider = [&](const Place& p) {
    if (Better(p, outcome.bestSeen)) outcome.bestSeen = p;
    if (p.score < floor || !Better(p, outcome.best)) return;
    if (!check || check(p.x, p.y)) outcome.best = p;
  };
  for (const Place& guess : GuessPlaces(screen, picture)) consider(guess);

  // Every place that may beat the best known, most promising first; once the best score met
  // is above a place's bound, that place and all after it are left.
  std::vector<Candidate> candidates = PlacesAbove(screen, picture, std::max(floor, outcome.best.score));
  auto lower = [](const Candidate& a, const Candidate& b) {
    if (a.bound != b.bound) return a.bound < b.bound;
    if (a.y != b.y) return a.y > b.y;
    return a.x > b.x;
  };
  std::make_heap(candidates.begin(), candidates.end(), lower);
  const ExactScores exact(screen, picture);
  // The first few are scored whole even where they cannot reach the floor: when nothing does,
  // the most similar place met is reported, and the most promising bounds are where it lies.
  for (int scored = 0; !candidates.empty(); ++scored) {
    std::pop_heap(candidates.begin(), candidates.end(), lower);
    const Candidate c = candidates.back();
    candidates.pop_back();
    const double toBeat = std::max(floor, outcome.best.score);
    if (c.bound < toBeat) break;
    if (c.x == outcome.best.x && c.y == outcome.best.y) continue;
    double score = 0;
    if (exact.ScoreAbove(c, scored < kScoredWhole ? -2.0 : toBeat, score)) consider({c.x, c.y, score});
  }
  return outcome;
}

}  // namespace lingqiao::detail
