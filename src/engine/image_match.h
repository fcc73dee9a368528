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
// The answer is the one a full search gives, the place with the highest score (the first in
// reading order among equal ones), found without scoring every place: bounds on the score of
// every place from sums over blocks rule out all but a few, which are scored exactly
// (image_search.h; docs/image-match.md).
//
// In colour, a place counts only where the colours agree as well: the same correlation over the
// red, green and blue values of every pixel together (so that a picture made brighter or
// darker as a whole still matches) must reach the threshold too. Two buttons of one shape and
// brightness but another colour are then told apart.
//
// What it cannot find: a picture drawn at another scale or turned by some angle (a screenshot
// taken at another resolution or DPI, a rotated screen). It compares pixels one to one, so it
// then reports the best similarity it met at one-to-one size, normally well below the
// threshold, and the picture counts as not found.
#pragma once

#include <cstdint>
#include <string>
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

// A picture in colour, as PNG files are decoded (png_image.h): 8 bits for each of red, green,
// blue and alpha (not premultiplied), `height` rows of `width` pixels, top row first.
struct ColourImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // False for an empty picture or one whose byte count does not match its size.
  bool Valid() const;
};

// The threshold a found place must reach when a script names none.
inline constexpr int kDefaultSimilarity = 90;

// The part of the screen a search keeps to, in screen pixels: from (left, top) to (right,
// bottom), both corners inside. What lies beyond the screen is left out.
struct SearchArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The area as a script line writes it: "左,上,右,下".
std::string AreaText(const SearchArea& area);

struct ImageMatch {
  bool found = false;  // similarity >= threshold, and in colour the colours too
  int similarity = 0;  // 0..100, the grey similarity of the place reported
  // The place reported, in screen pixels: the picture's top-left corner and its centre. When
  // found, the best place; otherwise the most similar place met, or, where places reached the
  // threshold but their colours did not agree, the best of those. For an empty picture or
  // screen, or a picture larger than the screen (or the area), nothing is searched: not found,
  // similarity 0, place 0,0 (the area's top-left corner).
  int left = 0;
  int top = 0;
  int centreX = 0;
  int centreY = 0;
  // In colour: the colours' similarity at the place reported (0..100); -1 where colours were
  // not compared (a grey search, or a place whose grey similarity is below the threshold).
  int colourSimilarity = -1;
};

// The best place of a grey picture on a grey screen.
ImageMatch FindImage(const GreyImage& screen, const GreyImage& picture, int threshold = kDefaultSimilarity);

// The best place in grey whose colours agree too, within `area` where one is given.
ImageMatch FindColourImage(const ColourImage& screen, const ColourImage& picture, int threshold = kDefaultSimilarity,
                           const SearchArea* area = nullptr);

// The exact score (-1..1) of the picture with its top-left corner at (left, top); 0 for a place
// where the picture does not fit on the screen.
double MatchScore(const GreyImage& screen, const GreyImage& picture, int left, int top);

// The colours' score (-1..1) at (left, top): the correlation over the red, green and blue values
// of all pixels together; two flat pictures score 1 where their colours are the same, else 0.
// 0 where the picture does not fit.
double ColourScore(const ColourImage& screen, const ColourImage& picture, int left, int top);

// round(max(0, score) * 100).
int SimilarityOf(double score);

// Grey levels as the matcher compares them (ITU-R BT.601 weights); alpha is not looked at.
GreyImage GreyLevels(const ColourImage& image);

// The part of `image` inside `area` (clipped to the image); empty where nothing is left.
// `left` and `top` receive where the part begins in the image.
ColourImage CropToArea(const ColourImage& image, const SearchArea& area, int& left, int& top);

}  // namespace lingqiao
