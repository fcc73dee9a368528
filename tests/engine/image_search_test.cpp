// The picture search against a full search: the bounds never rule out a place that could be
// the best, pictures the coarse-to-fine search alone placed wrong are placed right, and over a
// corpus of screens every picture whose best place is clear is found where a plain full search
// finds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image_match.h"
#include "engine/image_search.h"
#include "engine/png_image.h"
#include "full_search.h"
#include "synthetic_screen.h"

namespace lingqiao {
namespace {

using testing::AddNoise;
using testing::Cut;
using testing::FillBox;
using testing::Random;

const std::string kScreens = LINGQIAO_SCREENS;

GreyImage LoadScreen(const std::string& name) {
  PngImage png;
  std::string error;
  EXPECT_TRUE(ReadPngFile(kScreens + name + ".png", png, error)) << error;
  return GreyLevels(png);
}

detail::Plane PlaneOf(const GreyImage& image) { return {image.width, image.height, image.pixels.data()}; }

// Screens whose windows are unkind to bounds: nearly flat ones (a pixel or two off), bright
// and dark ones, noise, and the same stroke pattern again and again.
GreyImage UnkindScreen(int width, int height, uint64_t seed) {
  Random random(seed);
  GreyImage screen = testing::FlatImage(width, height, 250);
  FillBox(screen, 0, height / 2, width, height, 3);
  for (int i = 0; i < 40; ++i) {
    screen.pixels[random.Below(width * height)] ^= 1;  // a grey level off here and there
  }
  for (int i = 0; i < 12; ++i) {
    const int x = random.Below(width - 8), y = random.Below(height - 8);
    FillBox(screen, x, y, x + random.Between(1, 8), y + random.Between(1, 8), random.Between(0, 255));
  }
  GreyImage noisy = testing::SyntheticScreen(width / 2, height / 2, seed);
  for (int y = 0; y < noisy.height; ++y) {
    std::copy_n(noisy.pixels.begin() + static_cast<std::ptrdiff_t>(y) * noisy.width, noisy.width,
                screen.pixels.begin() + static_cast<std::ptrdiff_t>(y + height / 4) * width + width / 2);
  }
  return screen;
}

// For every place: its bound is at least its exact score, and no place whose exact score
// reaches the floor is left out. Pictures of odd sizes leave a rest beside the block grid;
// thin ones have blocks of one row; tiny ones are scored exactly.
TEST(PictureBounds, NeverFallBelowTheScoreOfAnyPlace) {
  const struct {
    int width, height;
  } sizes[] = {{33, 21}, {64, 16}, {80, 3}, {5, 40}, {12, 12}, {47, 47}, {3, 2}};
  for (const uint64_t seed : {1u, 2u}) {
    const GreyImage screen = UnkindScreen(150, 120, seed);
    Random random(seed * 7);
    for (const auto& size : sizes) {
      const int left = random.Below(screen.width - size.width + 1), top = random.Below(screen.height - size.height + 1);
      GreyImage picture = Cut(screen, left, top, size.width, size.height);
      AddNoise(picture, 2, seed + size.width);
      const detail::PictureTerms terms = detail::TermsOf(PlaneOf(picture));
      if (detail::IsFlat(terms.n, terms.sum, terms.squares)) continue;
      for (const double floor : {0.3, 0.8}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " floor " + std::to_string(floor));
        const std::vector<detail::Candidate> places = detail::PlacesAbove(PlaneOf(screen), PlaneOf(picture), floor);
        std::vector<double> bounds(static_cast<size_t>(screen.width) * screen.height, -1.0);
        for (const detail::Candidate& c : places) bounds[static_cast<size_t>(c.y) * screen.width + c.x] = c.bound;
        int missed = 0, under = 0;
        for (int y = 0; y + picture.height <= screen.height; ++y) {
          for (int x = 0; x + picture.width <= screen.width; ++x) {
            const double score = MatchScore(screen, picture, x, y);
            const double bound = bounds[static_cast<size_t>(y) * screen.width + x];
            if (score >= floor && bound < 0) ++missed;
            if (bound >= 0 && bound < score) ++under;
          }
        }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(under, 0);
      }
    }
  }
}

// Pictures that the search before the bounds (a coarse-to-fine search alone) placed wrong, from
// a comparison with a full search over the guide's screenshots at their own size (15 of 2061
// clear pictures of 16 to 160 pixels a side, 8 of 2017 square ones of 50 to 150): pieces found
// elsewhere with a similarity above the threshold (a wrong tap), one of them 55 pixels off, thin
// rows of text not found at all, and others not found. Each was cut at its place
// and given noise of ±3 with its seed; the answers are the full search's.
struct WrongBefore {
  const char* screen;
  int width, height, left, top;
  uint64_t noise;
  int similarity;
};

TEST(FindImage, PlacesPicturesTheCoarseSearchAlonePlacedWrong) {
  const WrongBefore cases[] = {
      {"window-full-about", 118, 26, 524, 638, 7509038840164537737ull, 100},   // 491,237 with 92
      {"window-full-run", 92, 58, 91, 28, 2718565146223309102ull, 100},        // 297,392 with 94
      {"window-full-run", 123, 53, 678, 475, 10603752076201151412ull, 98},     // 177,475 with 92
      {"window-full-about", 138, 34, 377, 307, 5705161937137244402ull, 100},   // 33
      {"window-full-skin", 74, 22, 439, 673, 16496128610474849532ull, 100},    // 48
      {"window-full-about", 56, 49, 788, 444, 9927230506869586851ull, 99},     // 58
      {"window-full-run", 64, 91, 782, 496, 7380536527714770692ull, 100},      // 83
      {"window-full-large-view", 37, 150, 696, 209, 7713740182636559430ull, 97},  // 46
      {"window-full-about", 63, 63, 49, 22, 15149325990402979528ull, 100},       // 297,196 with 93
      {"window-full-skin", 98, 95, 444, 596, 3365820320607958700ull, 100},       // 499,596 with 93
      {"window-full-emulators", 65, 64, 56, 27, 17598408950133504085ull, 100},   // 297,391 with 96
  };
  for (const WrongBefore& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const GreyImage screen = LoadScreen(c.screen);
    GreyImage picture = Cut(screen, c.left, c.top, c.width, c.height);
    AddNoise(picture, 3, c.noise);
    const ImageMatch m = FindImage(screen, picture);
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.left, c.left);
    EXPECT_EQ(m.top, c.top);
    EXPECT_EQ(m.similarity, c.similarity);
  }
}

// Hard shapes on a synthetic app screen, each against the places tried one by one: a thin
// line of text, two places that differ only in a fine pattern, and pieces of a plain bar.
TEST(FindImage, ThinNearDuplicateAndPlainPiecesAsAFullSearchPlacesThem) {
  GreyImage screen = testing::SyntheticScreen(240, 400, 77);
  // A bar of one grey with a single edge in it, and a copy of a text row lower down with
  // one glyph's stroke moved.
  FillBox(screen, 0, 300, 240, 330, 140);
  FillBox(screen, 100, 300, 101, 330, 90);
  GreyImage row = Cut(screen, 60, 120, 120, 14);
  row.pixels[5 * row.width + 40] ^= 0x40;
  for (int y = 0; y < row.height; ++y) {
    std::copy_n(row.pixels.begin() + y * row.width, row.width, screen.pixels.begin() + (350 + y) * screen.width + 60);
  }
  const struct {
    const char* name;
    int width, height, left, top;
  } cases[] = {
      {"ThinText", 80, 12, 62, 121},     {"TextRowWithItsNearCopy", 120, 14, 60, 120},
      {"NearCopyItself", 120, 14, 60, 350}, {"PlainBarWithAnEdge", 38, 30, 80, 300},
      {"PlainBarOnly", 30, 20, 10, 305},  {"Tiny", 6, 5, 100, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage picture = Cut(screen, c.left, c.top, c.width, c.height);
    AddNoise(picture, 3, c.width);
    double best = -2;
    int bestLeft = 0, bestTop = 0;
    for (int y = 0; y + c.height <= screen.height; ++y) {
      for (int x = 0; x + c.width <= screen.width; ++x) {
        const double s = MatchScore(screen, picture, x, y);
        if (s > best) best = s, bestLeft = x, bestTop = y;
      }
    }
    const ImageMatch m = FindImage(screen, picture, 1);
    EXPECT_EQ(m.left, bestLeft);
    EXPECT_EQ(m.top, bestTop);
    EXPECT_EQ(m.similarity, SimilarityOf(best));
  }
}

// The corpus (tests/engine/screens: pieces of the guide's window screenshots and of
// lingqiao-sim's pages) against the full search of full_search.h. A picture whose own grey
// levels spread less than 8 either way from their mean cannot be clear: ±3 of noise of its
// own would keep its best score below 0.95; such cuts are passed over unsearched. Builds
// without optimisation take fewer.
#ifdef NDEBUG
constexpr int kClearPerScreen = 50;
#else
constexpr int kClearPerScreen = 4;
#endif

TEST(FindImage, PlacesEveryClearPictureWhereAFullSearchDoes) {
  const char* names[] = {"window-about",     "window-emulators", "window-top",       "window-output",
                         "window-skin",      "window-editor",    "window-large-view", "phone-home-left",
                         "phone-home-right", "phone-settings",   "phone-browser"};
  int clear = 0, screensWithClear = 0, misplaced = 0, cut = 0, compared = 0;
  for (const char* name : names) {
    const GreyImage screen = LoadScreen(name);
    ASSERT_TRUE(screen.Valid()) << name;
    const testing::FullSearch full(screen);
    Random random(std::hash<std::string>{}(name));
    int clearHere = 0;
    for (int tries = 0; clearHere < kClearPerScreen && tries < 4 * kClearPerScreen;) {
      std::vector<GreyImage> pictures;
      while (pictures.size() < 2) {
        const int width = random.Between(16, 160), height = random.Between(16, 160);
        GreyImage p = Cut(screen, random.Below(screen.width - width + 1), random.Below(screen.height - height + 1),
                          width, height);
        AddNoise(p, 3, random.Next());
        ++cut;
        double mean = 0, squares = 0;
        for (const uint8_t v : p.pixels) mean += v;
        mean /= static_cast<double>(p.pixels.size());
        for (const uint8_t v : p.pixels) squares += (v - mean) * (v - mean);
        if (squares / static_cast<double>(p.pixels.size()) >= 64) pictures.push_back(std::move(p));
      }
      testing::FullSearch::Best best[2];
      full.Search(pictures[0], &pictures[1], 2, 0.05, best[0], best[1]);
      for (int i = 0; i < 2; ++i, ++tries) {
        ++compared;
        const testing::FullSearch::Best& b = best[i];
        if (!b.decided || b.score < 0.95 || b.runnerUp >= b.score - 0.03) continue;
        ++clearHere;
        const ImageMatch m = FindImage(screen, pictures[i]);
        const bool same = std::abs(m.left - b.x) <= 1 && std::abs(m.top - b.y) <= 1 &&
                          m.similarity == SimilarityOf(MatchScore(screen, pictures[i], m.left, m.top)) &&
                          m.similarity == SimilarityOf(b.score);
        if (!same) {
          ++misplaced;
          ADD_FAILURE() << name << ": " << pictures[i].width << "x" << pictures[i].height << " at " << b.x << ","
                        << b.y << " (score " << b.score << ") found at " << m.left << "," << m.top
                        << " with similarity " << m.similarity;
        }
      }
    }
    clear += clearHere;
    screensWithClear += clearHere > 0;
  }
  RecordProperty("clear", clear);
  RecordProperty("cut", cut);
  RecordProperty("compared", compared);
  EXPECT_GE(clear, kClearPerScreen * 10);
  EXPECT_GE(screensWithClear, 8);
  EXPECT_EQ(misplaced, 0);
}

}  // namespace
}  // namespace lingqiao
