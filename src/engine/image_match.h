// Finding a small picture (a template cut from an earlier screenshot) on the device's screen.
//
// The score of a place is the zero-mean normalised cross-correlation of the grey levels of the
// picture and of the screen window under it: 1 where the window is the picture (or the picture
// with its brightness or contrast changed), 0 where they have nothing in common, -1 for the
// negative. Two flat pictures (zero variance) have no correlation to speak of: a flat picture on
// a flat window of the same grey scores 1, on anything else 0. The similarity is that score in
// percent, round(max(0, score) * 100); a place is found when its similarity reaches the
// threshold.
//
// The search runs coarse to fine: a full search at the coarsest level of an image pyramid
// (window sums and sums of squares from integral images, the picture's own term computed once),
// then several of the best coarse places refined in small neighbourhoods at each finer level,
// so that a near-duplicate that wins at the coarse level does not hide the true best place.
//
// What it cannot find: a picture drawn at another scale or turned by some angle (a screenshot
// taken at another resolution or DPI, a rotated screen). It compares pixels one to one, so it
// then reports the best similarity it met at one-to-one size, normally well below the
// threshold, and the picture counts as not found. Colour is not looked at: two pictures that
// differ only in hue at equal grey levels are the same picture to it.
#pragma once

#include <cstdint>
#include <vector>

namespace lingqiao {

// An 8-bit grey picture: `height` rows of `width` pixels, top row first.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  // False for an empty picture or one whose pixel count does not match its size.
  bool Valid() const;
};

// The threshold a found place must reach when a script names none.
inline constexpr int kDefaultSimilarity = 90;

struct ImageMatch {
  bool found = false;  // similarity >= threshold
  int similarity = 0;  // 0..100, the best place's
  // The best place in screen pixels: the picture's top-left corner and its centre. For an empty
  // picture or screen, or a picture larger than the screen, nothing is searched: not found,
  // similarity 0, place 0,0.
  int left = 0;
  int top = 0;
  int centreX = 0;
  int centreY = 0;
};

ImageMatch FindImage(const GreyImage& screen, const GreyImage& picture, int threshold = kDefaultSimilarity);

// The exact score (-1..1) of the picture with its top-left corner at (left, top); 0 for a place
// where the picture does not fit on the screen.
double MatchScore(const GreyImage& screen, const GreyImage& picture, int left, int top);

// round(max(0, score) * 100).
int SimilarityOf(double score);

}  // namespace lingqiao
