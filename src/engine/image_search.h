// The picture search behind FindImage, in three parts: the exact terms of one place
// (image_search.cpp), a quick guess from an image pyramid (image_pyramid.cpp) and bounds on the
// score of every place from sums over blocks (image_bounds.cpp), which rule out all places but
// a few; those few are scored exactly. docs/image-match.md tells how the parts fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lingqiao::detail {

// A grey plane the caller owns.
struct Plane {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* Row(int y) const { return pixels + static_cast<size_t>(y) * width; }
  int64_t Area() const { return static_cast<int64_t>(width) * height; }
};

// The picture's sums: constant over the whole search.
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

struct Place {
  int x = 0;
  int y = 0;
  double score = 0;
};

// Higher score first; among equal scores the place first in reading order.
inline bool Better(const Place& a, const Place& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.y != b.y) return a.y < b.y;
  return a.x < b.x;
}

PictureTerms TermsOf(const Plane& picture);
// Exact sums of the window at (left, top).
WindowTerms TermsAt(const Plane& screen, const Plane& picture, int left, int top);
// All pixels equal, exactly.
bool IsFlat(int64_t n, int64_t sum, int64_t squares);
// n*a - b*c, exact in 64 bits where it fits.
double SpreadTerm(int64_t n, int64_t a, int64_t b, int64_t c);
// Zero-mean normalised cross-correlation from the sums, -1..1; 0 where either side is flat
// (1 where both are flat and of the same grey).
double ScoreOf(const PictureTerms& t, const WindowTerms& w);

// Decides, for a place whose grey score is the best so far, whether it counts (its colours).
using PlaceCheck = std::function<bool(int x, int y)>;

// A flat picture of `grey`: the first window in reading order whose pixels all have that grey
// and that `check` accepts (any, where it is empty), score 1; else {0, 0, 0}.
Place FindFlat(const Plane& screen, int width, int height, uint8_t grey, const PlaceCheck& check);

// A few places likely to be the best, from a coarse-to-fine search over an image pyramid,
// each with its exact score, best first. Quick, and usually right; nothing is proved.
std::vector<Place> GuessPlaces(const Plane& screen, const Plane& picture);

// Integral images of a screen, for the sums of any rectangle in constant time.
class ScreenSums {
 public:
  explicit ScreenSums(const Plane& screen);
  int64_t Sum(int x, int y, int width, int height) const { return Box(sums_, x, y, width, height); }
  int64_t Squares(int x, int y, int width, int height) const { return Box(squares_, x, y, width, height); }

 private:
  int64_t Box(const std::vector<int64_t>& table, int x, int y, int width, int height) const {
    const size_t top = static_cast<size_t>(y) * stride_, bottom = static_cast<size_t>(y + height) * stride_;
    return table[bottom + x + width] - table[top + x + width] - table[bottom + x] + table[top + x];
  }
  size_t stride_ = 0;
  std::vector<int64_t> sums_, squares_;
};

// A place that the bounds could not rule out, with its bound and the sum and the sum of squares
// of the window there.
struct Candidate {
  int x = 0;
  int y = 0;
  double bound = 0;
  int64_t sum = 0;
  int64_t squares = 0;
};

// Every place whose score may reach `floor`: an upper bound on the score of each place from
// the picture's block means and the window's block sums, proved loose enough for rounding.
// Blocks get finer while many places remain; the last bound is still only a bound.
std::vector<Candidate> PlacesAbove(const Plane& screen, const Plane& picture, double floor);

struct SearchOutcome {
  Place best;      // the best place that counts, with score >= floor; score -2 when none
  Place bestSeen;  // the best place scored at all, whether it counts or not
};

// The place with the highest score among those that reach `floor` and that `check` accepts
// (every place where `check` is empty), ties to the first in reading order: the answer of a
// full search. The picture must fit on the screen and not be flat.
SearchOutcome SearchBest(const Plane& screen, const Plane& picture, double floor, const PlaceCheck& check);

}  // namespace lingqiao::detail
