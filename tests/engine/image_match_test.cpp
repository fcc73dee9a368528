/*
 * Tests FindImage on screens built by synthetic_screen.h, checking the place, the found flag and
 * the 0–100 similarity it reports. A table of named cases runs as one parameterised test, where
 * each case builds its screen and then its picture from that screen. The exhaustive test compares
 * FindImage with MatchScore tried at every place. ReferenceScore checks MatchScore itself against
 * the definition, and the last test pins the rounding of SimilarityOf.
 */
#include "engine/image_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "synthetic_screen.h"

namespace lingqiao {
namespace {

using testing::AddNoise;
using testing::Cut;
using testing::FillBox;
using testing::FlatImage;
using testing::Paste;
using testing::Random;
using testing::SyntheticScreen;

// The score written out with doubles from its definition.
double ReferenceScore(const GreyImage& screen, const GreyImage& picture, int left, int top) {
  // The zero-mean normalised cross-correlation, in two passes: the window's and the picture's
  // means first, then the deviations from them. A flat window or flat picture makes the
  // denominator zero, so it is only called on noisy cuts.
  const double n = picture.width * picture.height;
  double meanS = 0, meanP = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      meanS += screen.pixels[(top + y) * screen.width + left + x];
      meanP += picture.pixels[y * picture.width + x];
    }
  }
  meanS /= n;
  meanP /= n;
  double cross = 0, spreadS = 0, spreadP = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double s = screen.pixels[(top + y) * screen.width + left + x] - meanS;
      const double p = picture.pixels[y * picture.width + x] - meanP;
      cross += s * p;
      spreadS += s * s;
      spreadP += p * p;
    }
  }
  return cross / std::sqrt(spreadS * spreadP);
}

struct Expected {
  bool found;
  int left, top;        // -1: any place
  // Inclusive bounds on the reported similarity, as a percentage: a score of 1.0 reports 100.
  int minSimilarity, maxSimilarity;
};

struct MatchCase {
  std::string name;
  std::function<GreyImage()> screen;
  std::function<GreyImage(const GreyImage& screen)> picture;
  // Passed to FindImage as its threshold; every invalid-input case uses 0, so only the size checks
  // can make those fail.
  int threshold;
  Expected expected;
};

// One fixed seed, so every case that uses Screen sees the same pixels.
GreyImage Screen() { return SyntheticScreen(360, 640, 5); }

// Two places that differ only in a fine checkerboard: halved, both are the same grey, so the
// coarse levels cannot tell them apart. The first in reading order has the checkerboard turned
// over; the picture is the second.
GreyImage NearDuplicates() {
  GreyImage screen = SyntheticScreen(360, 640, 9);
  // The pattern keeps an 8-pixel border of the real screen around a 48x32 checkerboard. At (8,8)
  // x+y is even, so pattern is 40 and turned is 200; any 2x2 average is 120 in both.
  GreyImage pattern = Cut(screen, 16, 96, 64, 48);
  GreyImage turned = pattern;
  for (int y = 8; y < 40; ++y) {
    for (int x = 8; x < 56; ++x) {
      const bool dark = (x + y) % 2 == 0;
      pattern.pixels[y * 64 + x] = dark ? 40 : 200;
      turned.pixels[y * 64 + x] = dark ? 200 : 40;
    }
  }
  // The turned copy is pasted higher, so it comes first in reading order, and a search that
  // settled ties at a coarse level would stop there.
  Paste(screen, turned, 128, 160);
  Paste(screen, pattern, 128, 320);
  return screen;
}

// A piece of the screen with noise of its own, as a capture taken at another moment.
GreyImage NoisyCut(const GreyImage& screen) {
  // Shared by NoisyCopy and BelowAStricterThreshold, so both see the same picture and the same
  // 95–99 similarity. Only the threshold decides whether it counts as found, and its place is
  // still reported when it does not.
  GreyImage p = Cut(screen, 41, 300, 64, 64);
  AddNoise(p, 6, 77);
  return p;
}

const MatchCase kCases[] = {
    {"ExactPlace", Screen, [](const GreyImage& s) { return Cut(s, 137, 211, 48, 40); }, 90, {true, 137, 211, 100, 100}},
    {"NoisyCopy", Screen,
     NoisyCut,
     90, {true, 41, 300, 95, 99}},
    {"BrighterAndFlatter", Screen,
     [](const GreyImage& s) {
       GreyImage p = Cut(s, 200, 90, 40, 56);
       // A gain of 3/4 plus an offset of 40 (200 becomes 190, 0 becomes 40) leaves the correlation
       // unchanged except for integer rounding, hence 99 to 100.
       for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(40 + v * 3 / 4);
       return p;
     },
     90, {true, 200, 90, 99, 100}},
    {"NearDuplicateSeenCoarse", NearDuplicates, [](const GreyImage& s) { return Cut(s, 128, 320, 64, 48); }, 90,
     {true, 128, 320, 100, 100}},
    // The right-hand end of the title bar and the row under it: at the coarse levels every place
    // along the bar scores almost alike, and the true one is no peak there.
    {"AlongARidge", [] { return SyntheticScreen(720, 1280, 51); },
     [](const GreyImage& s) {
       // A picture this wide lies mostly along the bar, which is why it needs its own noise to be
       // tested near the ridge.
       GreyImage p = Cut(s, 605, 38, 109, 76);
       AddNoise(p, 8, 129);
       return p;
     },
     90, {true, 605, 38, 99, 100}},
    {"TopLeftCorner", Screen, [](const GreyImage& s) { return Cut(s, 0, 0, 50, 30); }, 90, {true, 0, 0, 100, 100}},
    {"BottomRightCorner", [] { return SyntheticScreen(361, 643, 6); },
     [](const GreyImage& s) { return Cut(s, 361 - 45, 643 - 37, 45, 37); }, 90, {true, 316, 606, 100, 100}},
    {"WholeScreen", [] { return SyntheticScreen(120, 90, 4); }, [](const GreyImage& s) { return s; }, 90,
     {true, 0, 0, 100, 100}},
    {"NoMatch", Screen, [](const GreyImage&) { return Cut(SyntheticScreen(360, 640, 99, 40), 100, 100, 48, 48); }, 90,
     {false, -1, -1, 0, 60}},
    {"Negative", Screen,
     [](const GreyImage& s) {
       GreyImage p = Cut(s, 137, 211, 48, 40);
       // At its own place the inverted picture scores about -1, which is a negative score and not
       // a match.
       for (uint8_t& v : p.pixels) v = static_cast<uint8_t>(255 - v);
       return p;
     },
     90, {false, -1, -1, 0, 60}},
    {"BelowAStricterThreshold", Screen,
     NoisyCut,
     100, {false, 41, 300, 95, 99}},
    {"FlatPictureOnItsGrey",
     [] {
       GreyImage s = Screen();
       // The 20x20 picture fits the first box exactly and the 30x30 second box in many places. The
       // expected 50,60 is the first in reading order among equal scores.
       FillBox(s, 50, 60, 70, 80, 201);
       FillBox(s, 300, 60, 330, 90, 201);
       return s;
     },
     [](const GreyImage&) { return FlatImage(20, 20, 201); }, 90, {true, 50, 60, 100, 100}},
    {"FlatPictureNowhere", Screen, [](const GreyImage&) { return FlatImage(20, 20, 201); }, 90, {false, -1, -1, 0, 0}},
    {"FlatPictureOnFlatScreen", [] { return FlatImage(100, 80, 7); }, [](const GreyImage&) { return FlatImage(9, 3, 7); },
     90, {true, 0, 0, 100, 100}},
    {"FlatPictureOnOtherGrey", [] { return FlatImage(100, 80, 7); }, [](const GreyImage&) { return FlatImage(9, 3, 8); },
     90, {false, -1, -1, 0, 0}},
    {"PictureOnFlatScreen", [] { return FlatImage(100, 80, 7); },
     [](const GreyImage&) { return Cut(Screen(), 137, 211, 48, 40); }, 90, {false, -1, -1, 0, 0}},
    {"OnePixel",
     [] {
       GreyImage s = FlatImage(30, 20, 100);
       s.pixels[7 * 30 + 21] = 33;
       // Row 7 comes before row 9, so 21,7 is expected over 2,9 even though both match.
       s.pixels[9 * 30 + 2] = 33;
       return s;
     },
     [](const GreyImage&) { return FlatImage(1, 1, 33); }, 90, {true, 21, 7, 100, 100}},
    {"OnePixelNowhere", [] { return FlatImage(30, 20, 100); }, [](const GreyImage&) { return FlatImage(1, 1, 33); }, 90,
     {false, 0, 0, 0, 0}},
    {"SmallPicture", Screen, [](const GreyImage& s) { return Cut(s, 20, 33, 5, 4); }, 90, {true, -1, -1, 100, 100}},
    {"WiderThanTheScreen", [] { return FlatImage(40, 40, 9); }, [](const GreyImage&) { return FlatImage(41, 10, 9); },
     0, {false, 0, 0, 0, 0}},
    {"TallerThanTheScreen", [] { return SyntheticScreen(100, 60, 3); },
     [](const GreyImage&) { return Cut(SyntheticScreen(100, 61, 3), 0, 0, 20, 61); }, 0, {false, 0, 0, 0, 0}},
    {"EmptyScreen", [] { return GreyImage{}; }, [](const GreyImage&) { return FlatImage(1, 1, 0); }, 0,
     {false, 0, 0, 0, 0}},
    {"EmptyPicture", Screen, [](const GreyImage&) { return GreyImage{}; }, 0, {false, 0, 0, 0, 0}},
    {"PixelsShortOfTheSize", Screen, [](const GreyImage&) { return GreyImage{4, 4, std::vector<uint8_t>(15, 1)}; }, 0,
     {false, 0, 0, 0, 0}},
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class FindImageCase : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindImageCase, FindsThePlaceWithItsSimilarity) {
  const MatchCase& c = GetParam();
  const GreyImage screen = c.screen();
  const GreyImage picture = c.picture(screen);
  const ImageMatch m = FindImage(screen, picture, c.threshold);
  EXPECT_EQ(m.found, c.expected.found);
  EXPECT_GE(m.similarity, c.expected.minSimilarity);
  EXPECT_LE(m.similarity, c.expected.maxSimilarity);
  if (c.expected.left >= 0) {
    EXPECT_EQ(m.left, c.expected.left);
    EXPECT_EQ(m.top, c.expected.top);
  }
  // The centre and the exact similarity at the reported place are only checked for inputs
  // FindImage can search; for the others, both centres must be 0.
  if (screen.Valid() && picture.Valid() && picture.width <= screen.width && picture.height <= screen.height) {
    EXPECT_EQ(m.centreX, m.left + picture.width / 2);
    EXPECT_EQ(m.centreY, m.top + picture.height / 2);
    // The similarity is the one of the place reported.
    EXPECT_EQ(m.similarity, SimilarityOf(MatchScore(screen, picture, m.left, m.top)));
  } else {
    EXPECT_EQ(m.centreX, 0);
    EXPECT_EQ(m.centreY, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindImageCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

// Against every place tried one by one: pictures of many sizes cut from random places of a
// screen and disturbed with noise, so that the best place is not trivially a perfect one.
TEST(FindImage, FindsTheBestPlaceOfAnExhaustiveSearch) {
  const GreyImage screen = SyntheticScreen(180, 300, 21);
  Random random(4);
  for (int i = 0; i < 10; ++i) {
    const int width = random.Between(12, 56), height = random.Between(12, 56);
    const int left = random.Below(screen.width - width + 1), top = random.Below(screen.height - height + 1);
    GreyImage picture = Cut(screen, left, top, width, height);
    // Noise of 10 with its own seed per picture, so the cut place need not be the best one; the
    // loop below decides what the best place is.
    AddNoise(picture, 10, i);
    double best = -2;
    int bestLeft = 0, bestTop = 0;
    for (int y = 0; y + height <= screen.height; ++y) {
      for (int x = 0; x + width <= screen.width; ++x) {
        const double s = MatchScore(screen, picture, x, y);
        // The strict comparison keeps the first place in reading order among equal scores, which
        // is what FindImage is expected to report.
        if (s > best) best = s, bestLeft = x, bestTop = y;
      }
    }
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(left) + "," +
                 std::to_string(top));
    const ImageMatch m = FindImage(screen, picture);
    EXPECT_EQ(m.left, bestLeft);
    EXPECT_EQ(m.top, bestTop);
    EXPECT_EQ(m.similarity, SimilarityOf(best));
    // Ties MatchScore to the definition at the cut place, within 1e-12.
    EXPECT_NEAR(MatchScore(screen, picture, left, top), ReferenceScore(screen, picture, left, top), 1e-12);
  }
}

TEST(SimilarityOf, RoundsAndCutsOffNegativeScores) {
  EXPECT_EQ(SimilarityOf(1.0), 100);
  // Rounds to the nearest percent: 89.49 gives 89 and 89.51 gives 90, just either side of the
  // 0.895 boundary.
  EXPECT_EQ(SimilarityOf(0.8949), 89);
  EXPECT_EQ(SimilarityOf(0.8951), 90);
  EXPECT_EQ(SimilarityOf(0.0), 0);
  // Negative scores are reported as 0 rather than below it.
  EXPECT_EQ(SimilarityOf(-0.7), 0);
}

}  // namespace
}  // namespace lingqiao
