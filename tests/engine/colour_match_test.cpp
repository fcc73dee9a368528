// Colour counts: a picture is found only where its colours agree too; a search area keeps
// the search to a part of the screen; colour patterns ("multi-point colour") are read from
// their text and found in reading order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/colour_pattern.h"
#include "engine/image_match.h"

namespace lingqiao {
namespace {

uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

ColourImage Filled(int width, int height, uint32_t rgb) {
  ColourImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                         static_cast<uint8_t>(rgb), 255});
  }
  return image;
}

void Fill(ColourImage& image, int left, int top, int width, int height, uint32_t rgb) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      p[0] = static_cast<uint8_t>(rgb >> 16);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb);
    }
  }
}

ColourImage Cut(const ColourImage& image, int left, int top, int width, int height) {
  int x = 0, y = 0;
  return CropToArea(image, {left, top, left + width - 1, top + height - 1}, x, y);
}

// A button: a rounded-off block of its colour with a white bar and a dark mark on it, on a
// light page.
void Button(ColourImage& screen, int left, int top, uint32_t colour) {
  Fill(screen, left + 2, top, 56, 30, colour);
  Fill(screen, left, top + 2, 60, 26, colour);
  Fill(screen, left + 10, top + 12, 40, 6, Rgb(255, 255, 255));
  Fill(screen, left + 28, top + 6, 4, 18, Rgb(20, 20, 20));
}

// Red and green of one grey level (BT.601): 230,0,0 and 0,117,0 both come out as 69.
constexpr uint32_t kRed = 0xE60000;
constexpr uint32_t kGreen = 0x007500;

TEST(ColourCounts, ARedButtonIsNotFoundWhereOnlyTheGreenOneIs) {
  ColourImage screen = Filled(300, 200, Rgb(245, 245, 245));
  Button(screen, 40, 30, kGreen);
  ColourImage redPage = screen;
  Button(redPage, 180, 120, kRed);
  const ColourImage red = Cut(redPage, 178, 118, 64, 34);
  ASSERT_EQ(GreyLevels(Cut(screen, 38, 28, 64, 34)).pixels, GreyLevels(red).pixels) << "the same in grey";

  // In grey the green button is the red one; in colour it is not.
  EXPECT_TRUE(FindImage(GreyLevels(screen), GreyLevels(red)).found);
  ImageMatch m = FindColourImage(screen, red);
  EXPECT_FALSE(m.found);
  EXPECT_EQ(m.similarity, 100);
  EXPECT_EQ(m.left, 38);
  EXPECT_EQ(m.top, 28);
  EXPECT_GE(m.colourSimilarity, 0);
  EXPECT_LT(m.colourSimilarity, 50);
  // With both on the screen, the red one is found where it is, though the green one comes
  // first in reading order.
  m = FindColourImage(redPage, red);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.left, 178);
  EXPECT_EQ(m.top, 118);
  EXPECT_EQ(m.colourSimilarity, 100);
  // A low threshold lets colours differ that much.
  EXPECT_TRUE(FindColourImage(screen, red, 20).found);
}

TEST(ColourCounts, APictureBrighterOrDarkerAsAWholeStillMatches) {
  ColourImage screen = Filled(200, 120, Rgb(30, 40, 60));
  Button(screen, 100, 50, kRed);
  Fill(screen, 20, 20, 30, 30, Rgb(0, 90, 200));
  ColourImage picture = Cut(screen, 98, 48, 64, 34);
  for (size_t i = 0; i < picture.rgba.size(); ++i) {
    if (i % 4 != 3) picture.rgba[i] = static_cast<uint8_t>(20 + picture.rgba[i] * 3 / 4);
  }
  const ImageMatch m = FindColourImage(screen, picture);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.left, 98);
  EXPECT_EQ(m.top, 48);
  EXPECT_GE(m.colourSimilarity, 99);
}

TEST(ColourCounts, FlatPicturesMatchOnlyTheirOwnColour) {
  ColourImage screen = Filled(60, 40, Rgb(200, 200, 200));
  Fill(screen, 10, 10, 10, 10, Rgb(255, 0, 0) /* grey 76 */);
  Fill(screen, 40, 20, 10, 10, Rgb(0, 130, 0) /* grey 76 */);
  const ColourImage green = Filled(6, 6, Rgb(0, 130, 0));
  ImageMatch m = FindColourImage(screen, green);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.left, 40);
  EXPECT_EQ(m.top, 20);
  EXPECT_EQ(ColourScore(screen, green, 40, 20), 1.0);
  EXPECT_LT(ColourScore(screen, green, 10, 10), 0.0);  // the same grey, no colour in common
  EXPECT_FALSE(FindColourImage(screen, Filled(6, 6, Rgb(0, 0, 255))).found);
}

TEST(SearchArea, KeepsToItsPartAndTellsDuplicatesApart) {
  ColourImage screen = Filled(300, 200, Rgb(245, 245, 245));
  Button(screen, 20, 20, kRed);
  Button(screen, 200, 150, kRed);
  const ColourImage button = Cut(screen, 18, 18, 64, 34);
  // Without an area, the first in reading order; with one around the second, the second.
  ImageMatch m = FindColourImage(screen, button);
  EXPECT_EQ(m.left, 18);
  EXPECT_EQ(m.top, 18);
  const SearchArea lower{150, 100, 299, 199};
  m = FindColourImage(screen, button, kDefaultSimilarity, &lower);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.left, 198);
  EXPECT_EQ(m.top, 148);
  EXPECT_EQ(m.centreX, 198 + 32);
  EXPECT_EQ(m.centreY, 148 + 17);
  // The area's edges belong to it: a picture that just fits is found; one pixel less, not.
  const SearchArea exact{198, 148, 198 + 63, 148 + 33};
  EXPECT_TRUE(FindColourImage(screen, button, kDefaultSimilarity, &exact).found);
  const SearchArea tight{198, 148, 198 + 62, 148 + 33};
  m = FindColourImage(screen, button, kDefaultSimilarity, &tight);
  EXPECT_FALSE(m.found);
  EXPECT_EQ(m.similarity, 0);
  // An area reaching beyond the screen keeps to the screen; one wholly beside it finds nothing.
  const SearchArea beyond{150, 100, 5000, 5000};
  EXPECT_TRUE(FindColourImage(screen, button, kDefaultSimilarity, &beyond).found);
  const SearchArea beside{400, 0, 500, 100};
  m = FindColourImage(screen, button, kDefaultSimilarity, &beside);
  EXPECT_FALSE(m.found);
  EXPECT_EQ(m.left, 400);
  EXPECT_EQ(m.top, 0);
}

TEST(ColourPatterns, AreReadFromTheirTextOrSayWhatIsWrong) {
  const struct {
    const char* text;
    std::vector<ColourPoint> points;
    const char* error;
  } cases[] = {
      {"FF8800", {{0, 0, 0xFF, 0x88, 0x00}}, ""},
      {"ff8800|12,0,FFFFFF|0,9,202020",
       {{0, 0, 0xFF, 0x88, 0x00}, {12, 0, 0xFF, 0xFF, 0xFF}, {0, 9, 0x20, 0x20, 0x20}},
       ""},
      {" 00AAff | -3 , 7 , 010203 ", {{0, 0, 0x00, 0xAA, 0xFF}, {-3, 7, 0x01, 0x02, 0x03}}, ""},
      {"FF880", {}, "颜色串不对：第1个点的颜色“FF880”不是六位十六进制数（RRGGBB）"},
      {"#FF8800", {}, "颜色串不对：第1个点的颜色“#FF8800”不是六位十六进制数（RRGGBB）"},
      {"FF8800|12,0", {}, "颜色串不对：第2个点应写成 dx,dy,RRGGBB"},
      {"FF8800|12,0,FFFFFF,1", {}, "颜色串不对：第2个点应写成 dx,dy,RRGGBB"},
      {"FF8800|x,0,FFFFFF", {}, "颜色串不对：第2个点的偏移“x”不是整数"},
      {"FF8800|1,2,FFFFFF|1.5,0,FFFFFF", {}, "颜色串不对：第3个点的偏移“1.5”不是整数"},
      {"FF8800|1,99999,FFFFFF", {}, "颜色串不对：第2个点的偏移“99999”超出了 ±16384"},
      {"FF8800||1,2,FFFFFF", {}, "颜色串不对：第2个点应写成 dx,dy,RRGGBB"},
      {"", {}, "颜色串不对：第1个点只写颜色（RRGGBB）"},
      {"1,2,FF8800", {}, "颜色串不对：第1个点只写颜色（RRGGBB）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ColourPattern pattern;
    std::string error;
    const bool ok = ParseColourPattern(c.text, pattern, error);
    EXPECT_EQ(ok, c.points.size() > 0);
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(pattern.points.size(), ok ? c.points.size() : pattern.points.size());
    for (size_t i = 0; ok && i < c.points.size(); ++i) {
      const ColourPoint& got = pattern.points[i];
      const ColourPoint& want = c.points[i];
      EXPECT_EQ(std::vector<int>({got.dx, got.dy, got.red, got.green, got.blue}),
                std::vector<int>({want.dx, want.dy, want.red, want.green, want.blue}));
    }
  }
  ColourPattern pattern;
  std::string error;
  ASSERT_TRUE(ParseColourPattern("ff8800|12,0,FFFFFF|-1,9,0a0b0c", pattern, error));
  EXPECT_EQ(ColourPatternText(pattern), "FF8800|12,0,FFFFFF|-1,9,0A0B0C");
}

TEST(ColourPatterns, ToleranceFollowsTheSimilarity) {
  EXPECT_EQ(ColourTolerance(100), 0);
  EXPECT_EQ(ColourTolerance(90), 25);
  EXPECT_EQ(ColourTolerance(95), 12);
  EXPECT_EQ(ColourTolerance(1), 252);
  // A point 25 off in one channel matches at 90, 26 off does not; 0 off is needed at 100.
  ColourImage screen = Filled(10, 10, Rgb(100, 100, 100));
  Fill(screen, 4, 4, 1, 1, Rgb(125, 100, 75));
  const ColourPattern off{{{0, 0, 125, 100, 75}}};
  EXPECT_TRUE(FindColourPattern(screen, off, 100).found);
  const ColourPattern near{{{0, 0, 150, 100, 100}}};
  const ColourMatch m = FindColourPattern(screen, near, 90);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 4);
  EXPECT_EQ(m.y, 4);
  const ColourPattern far{{{0, 0, 151, 100, 100}}};
  EXPECT_FALSE(FindColourPattern(screen, far, 90).found);
}

TEST(ColourPatterns, AreFoundFirstInReadingOrderWithEveryPointOnTheScreen) {
  ColourImage screen = Filled(120, 80, Rgb(250, 250, 250));
  // Two copies of an orange pixel with white to its right and dark below; a third orange
  // pixel with the wrong colour below; another at the right edge, whose right point is off
  // the screen.
  for (const auto& [x, y] : {std::pair{60, 20}, std::pair{10, 50}}) {
    Fill(screen, x, y, 1, 1, 0xFF8800);
    Fill(screen, x + 12, y, 1, 1, 0xFFFFFF);
    Fill(screen, x, y + 9, 1, 1, 0x202020);
  }
  Fill(screen, 5, 5, 1, 1, 0xFF8800);
  Fill(screen, 17, 5, 1, 1, 0xFFFFFF);
  Fill(screen, 5, 14, 1, 1, 0x808080);
  Fill(screen, 119, 0, 1, 1, 0xFF8800);
  ColourPattern pattern;
  std::string error;
  ASSERT_TRUE(ParseColourPattern("FF8800|12,0,FFFFFF|0,9,202020", pattern, error));
  ColourMatch m = FindColourPattern(screen, pattern, 100);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 60);
  EXPECT_EQ(m.y, 20);
  // An area below the first copy finds the second; an area that leaves out the second's
  // lowest point finds nothing.
  const SearchArea lower{0, 30, 119, 79};
  m = FindColourPattern(screen, pattern, 100, &lower);
  EXPECT_EQ(m.x, 10);
  EXPECT_EQ(m.y, 50);
  const SearchArea cut{0, 30, 119, 58};
  EXPECT_FALSE(FindColourPattern(screen, pattern, 100, &cut).found);
  // Points to the left of and above the first.
  ASSERT_TRUE(ParseColourPattern("FFFFFF|-12,0,FF8800|-12,9,202020", pattern, error));
  m = FindColourPattern(screen, pattern, 100);
  EXPECT_EQ(m.x, 72);
  EXPECT_EQ(m.y, 20);
  // The pixel at the right edge comes first alone; with a point to its right, which would lie
  // off the screen, it does not count.
  const ColourPattern alone{{{0, 0, 0xFF, 0x88, 0}}};
  m = FindColourPattern(screen, alone, 100);
  EXPECT_EQ(m.x, 119);
  EXPECT_EQ(m.y, 0);
  ASSERT_TRUE(ParseColourPattern("FF8800|1,0,FAFAFA", pattern, error));
  m = FindColourPattern(screen, pattern, 100);
  EXPECT_EQ(m.x, 5);
  EXPECT_EQ(m.y, 5);
  // A pattern larger than the screen, and an empty screen, find nothing.
  const ColourPattern wide{{{0, 0, 250, 250, 250}, {200, 0, 250, 250, 250}}};
  EXPECT_FALSE(FindColourPattern(screen, wide, 100).found);
  EXPECT_FALSE(FindColourPattern(ColourImage{}, alone, 100).found);
}

}  // namespace
}  // namespace lingqiao
