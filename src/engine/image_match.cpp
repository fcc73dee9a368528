/*
 * Finds a picture on a screen and scores single places, in grey and in colour, on top of the grey
 * search in the detail namespace. A grey search checks that the picture fits, then uses a run scan
 * for a flat picture and the bounded best-place search otherwise, turning the chosen place into an
 * ImageMatch. A colour search crops to the area and converts both images to grey. It runs the same
 * grey search, letting a place count only where the colour correlation there also reaches the
 * threshold, and then shifts the result back to screen coordinates.
 */
#include "engine/image_match.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/image_search.h"

namespace lingqiao {
namespace {

using detail::Place;
using detail::Plane;

Plane PlaneOf(const GreyImage& image) { return {image.width, image.height, image.pixels.data()}; }

// The lowest score whose similarity reaches the threshold (round half up), a hair lower so
// that rounding in the last bit cannot drop a place whose similarity does reach it.
double FloorOf(int threshold) { return (threshold - 0.5) / 100.0 - 1e-9; }

// The colours' sums over the red, green and blue values of the picture (or of the window under
// it at `left`, `top`) and their cross term; alpha is not looked at.
struct ColourTerms {
  // Every red, green and blue value added up, three per pixel; alpha bytes are skipped.
  int64_t sum = 0;
  int64_t squares = 0;
};

// The caller must keep the window inside the image; rows are walked with a stride of width * 4
// bytes.
ColourTerms ColourTermsOf(const ColourImage& image, int left, int top, int width, int height) {
  ColourTerms t;
  for (int y = 0; y < height; ++y) {
    // The byte offset is formed in size_t, so large screens cannot overflow int.
    const uint8_t* p = image.rgba.data() + (static_cast<size_t>(top + y) * image.width + left) * 4;
    for (int x = 0; x < width; ++x, p += 4) {
      for (int c = 0; c < 3; ++c) {
        t.sum += p[c];
        t.squares += p[c] * p[c];
      }
    }
  }
  return t;
}

// Each channel of each pixel is one sample, so the score is the grey correlation formula applied
// to 3 * width * height values, with the picture's terms computed once by the caller.
double ColourScoreAt(const ColourImage& screen, const ColourImage& picture, const ColourTerms& pictureTerms,
                     int left, int top) {
  const ColourTerms window = ColourTermsOf(screen, left, top, picture.width, picture.height);
  int64_t cross = 0;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* a = screen.rgba.data() + (static_cast<size_t>(top + y) * screen.width + left) * 4;
    const uint8_t* b = picture.rgba.data() + static_cast<size_t>(y) * picture.width * 4;
    uint32_t row = 0;  // at most 3 * 16384 * 255^2 < 2^32
    for (int x = 0; x < picture.width * 4; x += 4) row += a[x] * b[x] + a[x + 1] * b[x + 1] + a[x + 2] * b[x + 2];
    cross += row;
  }
  // Three samples per pixel: a 10 by 20 picture gives n = 600.
  const detail::PictureTerms t{3 * static_cast<int64_t>(picture.width) * picture.height, pictureTerms.sum,
                               pictureTerms.squares};
  return detail::ScoreOf(t, {window.sum, window.squares, cross});
}

// The centre uses integer halving: a 5-pixel-wide picture at x = 10 has centreX 12.
ImageMatch MatchAt(const Place& place, const GreyImage& picture) {
  ImageMatch match;
  match.similarity = SimilarityOf(place.score);
  match.left = place.x;
  match.top = place.y;
  match.centreX = place.x + picture.width / 2;
  match.centreY = place.y + picture.height / 2;
  return match;
}

bool Fits(const GreyImage& screen, const GreyImage& picture) {
  return screen.Valid() && picture.Valid() && picture.width <= screen.width && picture.height <= screen.height;
}

// The search in grey, each place that would be the best put to `check` (none: every place
// counts).
ImageMatch Search(const GreyImage& screen, const GreyImage& picture, int threshold, const detail::PlaceCheck& check) {
  // Nothing is searched: not found, similarity 0, place 0,0 and colourSimilarity -1.
  if (!Fits(screen, picture)) return {};
  const Plane s = PlaneOf(screen), p = PlaneOf(picture);
  const detail::PictureTerms terms = detail::TermsOf(p);
  // A flat picture has no spread to correlate, so only a window of exactly its grey scores 1, and
  // FindFlat returns the first such window in reading order.
  if (detail::IsFlat(terms.n, terms.sum, terms.squares)) {
    Place flat = detail::FindFlat(s, p.width, p.height, picture.pixels.front(), check);
    ImageMatch match = MatchAt(flat, picture);
    // FindFlat gives score 0 at 0,0 when no window matches, so the score test keeps that place
    // from counting.
    match.found = flat.score > 0 && match.similarity >= threshold;
    if (!match.found && check) {
      // A window of the grey whose colours differ is still the most similar place met.
      const Place grey = detail::FindFlat(s, p.width, p.height, picture.pixels.front(), {});
      if (grey.score > 0) match = MatchAt(grey, picture);
    }
    return match;
  }
  const detail::SearchOutcome outcome = detail::SearchBest(s, p, FloorOf(threshold), check);
  // SearchBest leaves best at score -2 when no place passed both the floor and the check; the most
  // similar place seen is then reported as not found.
  const bool counted = outcome.best.score > -2;
  ImageMatch match = MatchAt(counted ? outcome.best : outcome.bestSeen, picture);
  match.found = counted && match.similarity >= threshold;
  return match;
}

}  // namespace

bool GreyImage::Valid() const {
  return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool ColourImage::Valid() const {
  return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

int SimilarityOf(double score) {
  // Negative scores clamp to 0; for example 0.895 gives 89.5, which lround takes to 90.
  return static_cast<int>(std::lround(std::clamp(score, 0.0, 1.0) * 100.0));
}

double MatchScore(const GreyImage& screen, const GreyImage& picture, int left, int top) {
  // The last valid left is screen.width - picture.width, where the picture touches the right edge.
  if (!Fits(screen, picture) || left < 0 || top < 0 || left > screen.width - picture.width ||
      top > screen.height - picture.height) {
    return 0.0;
  }
  const Plane s = PlaneOf(screen), p = PlaneOf(picture);
  return detail::ScoreOf(detail::TermsOf(p), detail::TermsAt(s, p, left, top));
}

double ColourScore(const ColourImage& screen, const ColourImage& picture, int left, int top) {
  if (!screen.Valid() || !picture.Valid() || left < 0 || top < 0 || left > screen.width - picture.width ||
      top > screen.height - picture.height) {
    return 0.0;
  }
  return ColourScoreAt(screen, picture, ColourTermsOf(picture, 0, 0, picture.width, picture.height), left, top);
}

ImageMatch FindImage(const GreyImage& screen, const GreyImage& picture, int threshold) {
  return Search(screen, picture, threshold, {});
}

ImageMatch FindColourImage(const ColourImage& screen, const ColourImage& picture, int threshold,
                           const SearchArea* area) {
  int left = 0, top = 0;
  ColourImage part;
  const ColourImage* searched = &screen;
  if (area != nullptr) {
    // The crop's offset is added back at the end, even when the crop is empty and the search
    // returns its default place.
    part = CropToArea(screen, *area, left, top);
    searched = &part;
  }
  const GreyImage grey = GreyLevels(picture);
  // An invalid picture gets zero terms; its grey image is empty, so Fits fails and the colour
  // check is never called.
  const ColourTerms pictureColours =
      picture.Valid() ? ColourTermsOf(picture, 0, 0, picture.width, picture.height) : ColourTerms{};
  auto colourSimilarity = [&](int x, int y) {
    return SimilarityOf(ColourScoreAt(*searched, picture, pictureColours, x, y));
  };
  const GreyImage greyScreen = GreyLevels(*searched);
  ImageMatch match =
      Search(greyScreen, grey, threshold, [&](int x, int y) { return colourSimilarity(x, y) >= threshold; });
  // Colour similarity is filled in only when the grey similarity reaches the threshold; otherwise
  // it stays -1.
  if (Fits(greyScreen, grey) && match.similarity >= threshold) {
    match.colourSimilarity = colourSimilarity(match.left, match.top);
  }
  match.left += left;
  match.top += top;
  match.centreX += left;
  match.centreY += top;
  return match;
}

std::string AreaText(const SearchArea& area) {
  return std::to_string(area.left) + "," + std::to_string(area.top) + "," + std::to_string(area.right) + "," +
         std::to_string(area.bottom);
}

GreyImage GreyLevels(const ColourImage& image) {
  GreyImage grey;
  if (!image.Valid()) return grey;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  grey.width = image.width;
  grey.height = image.height;
  grey.pixels.resize(count);
  const uint8_t* p = image.rgba.data();
  for (size_t i = 0; i < count; ++i, p += 4) {
    // 0.299, 0.587 and 0.114 in 14-bit fixed point, rounded.
    grey.pixels[i] = static_cast<uint8_t>((p[0] * 4899 + p[1] * 9617 + p[2] * 1868 + 8192) >> 14);
  }
  return grey;
}

ColourImage CropToArea(const ColourImage& image, const SearchArea& area, int& left, int& top) {
  left = std::max(area.left, 0);
  top = std::max(area.top, 0);
  if (!image.Valid()) return {};
  // Left and top were clipped to 0 above, right and bottom to the last pixel, so an area reaching
  // past the image keeps only its overlapping part.
  const int right = std::min(area.right, image.width - 1), bottom = std::min(area.bottom, image.height - 1);
  if (right < left || bottom < top) return {};
  // Rows are copied whole, each width * 4 bytes long, starting at the clipped left column.
  ColourImage part{right - left + 1, bottom - top + 1, {}};
  part.rgba.reserve(static_cast<size_t>(part.width) * part.height * 4);
  for (int y = top; y <= bottom; ++y) {
    const auto row = image.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * image.width + left) * 4;
    part.rgba.insert(part.rgba.end(), row, row + static_cast<std::ptrdiff_t>(part.width) * 4);
  }
  return part;
}

}  // namespace lingqiao
