// The system's PNG decoder (libpng natively, WIC under Wine) on real files: the pictures of
// tests/engine/png, written by make_fixtures.py after the formulas below.
#include "engine/png_image.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "platform/file_system.h"

namespace lingqiao {
namespace {

using Rgba = std::array<int, 4>;

std::string Fixture(const std::string& name) { return std::string(LINGQIAO_PNG_FIXTURES) + name; }

int Grey(int x, int y) { return (x * 19 + y * 41 + 3) & 255; }
int Alpha(int x, int y) { return (x * 23 + y * 61) & 255; }
Rgba Colour(int x, int y) { return {(x * 37 + y * 11) & 255, (x * 5 + y * 53 + 7) & 255, ((x * 71) ^ (y * 29)) & 255, 255}; }
Rgba Palette(int x, int y) {
  const int i = (x + 3 * y) % 16;
  return {i * 16, 255 - i * 16, (i * 7) & 255, (i * 17) & 255};
}

// A test's name from its file's: "grey_alpha8.png" gives "greyXalpha8".
template <typename Case>
std::string FileCaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name.substr(0, info.param.name.find('.'));
  for (char& c : name) c = c == '_' ? 'X' : c;
  return name;
}

struct GoodFile {
  std::string name;
  std::function<Rgba(int x, int y)> pixel;
};

const GoodFile kGoodFiles[] = {
    {"rgb8.png", Colour},
    {"rgba8.png", [](int x, int y) { Rgba c = Colour(x, y); c[3] = Alpha(x, y); return c; }},
    {"grey8.png", [](int x, int y) { return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255}; }},
    {"grey_alpha8.png", [](int x, int y) { return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), Alpha(x, y)}; }},
    {"palette4.png", Palette},
    {"rgb16.png", Colour},
    {"rgb8_interlaced.png", Colour},
};

void PrintTo(const GoodFile& f, std::ostream* os) { *os << f.name; }

class GoodPng : public ::testing::TestWithParam<GoodFile> {};

TEST_P(GoodPng, DecodesEveryPixelToRgba) {
  PngImage image;
  std::string error = "left from before";
  ASSERT_TRUE(ReadPngFile(Fixture(GetParam().name), image, error)) << error;
  EXPECT_EQ(error, "");
  ASSERT_EQ(image.width, 13);
  ASSERT_EQ(image.height, 7);
  ASSERT_EQ(image.rgba.size(), 13u * 7 * 4);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) {
      const uint8_t* p = &image.rgba[(y * 13 + x) * 4];
      EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), GetParam().pixel(x, y)) << "pixel " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, GoodPng, ::testing::ValuesIn(kGoodFiles),
                         FileCaseName<GoodFile>);

struct BadFile {
  std::string name;
  std::string reason;
};

const BadFile kBadFiles[] = {
    {"truncated.png", "PNG 图片已损坏或不完整"},
    {"bad_crc.png", "PNG 图片已损坏或不完整"},
    {"not_png.png", "不是 PNG 图片"},
    {"bmp_named.png", "不是 PNG 图片"},
    {"empty.png", "文件是空的或无法读取"},
    {"missing.png", "找不到文件"},
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class BadPng : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadPng, SaysWhatIsWrongAndNamesTheFile) {
  PngImage image{1, 1, {1, 2, 3, 4}};
  std::string error;
  EXPECT_FALSE(ReadPngFile(Fixture(GetParam().name), image, error));
  EXPECT_EQ(error, Fixture(GetParam().name) + "：" + GetParam().reason);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.rgba.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadPng, ::testing::ValuesIn(kBadFiles),
                         FileCaseName<BadFile>);

// Every length the good file can be cut to, and every byte of it spoiled in turn: an error or
// a picture of the header's size, never a crash.
TEST(DecodePng, CutOrSpoiledBytesGiveAnErrorOrAWholePicture) {
  const std::string good = ReadWholeFile(Fixture("rgb8.png"));
  ASSERT_FALSE(good.empty());
  PngImage image;
  std::string error;
  for (size_t length = 0; length < good.size(); ++length) {
    // The last 12 bytes are the IEND chunk, which the picture does not need.
    if (length >= good.size() - 12) continue;
    EXPECT_FALSE(DecodePng(good.substr(0, length), image, error)) << length;
    EXPECT_FALSE(error.empty());
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string spoiled = good;
    spoiled[at] = static_cast<char>(spoiled[at] ^ 0x5a);
    if (DecodePng(spoiled, image, error)) {
      EXPECT_EQ(image.rgba.size(), static_cast<size_t>(image.width) * image.height * 4) << at;
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(image.rgba.empty());
    }
  }
}

// A header that claims more pixels than any screen is refused before pixel memory is taken.
TEST(DecodePng, RefusesAHugeHeader) {
  std::string huge = ReadWholeFile(Fixture("rgb8.png"));
  ASSERT_GE(huge.size(), 24u);
  huge.replace(16, 8, std::string("\x00\x00\x40\x00\x00\x00\x40\x00", 8));  // 16384 x 16384
  PngImage image;
  std::string error;
  EXPECT_FALSE(DecodePng(huge, image, error));
  EXPECT_EQ(error, "图片太大：16384x16384");
}

// A template named in Chinese, as scripts name them, in a folder of its own.
TEST(ReadPngFile, ReadsAFileWithAChineseName) {
  const std::string folder = MakeUniqueFolder(TempFolder(), "lingqiao-png-");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "图片1.png";
  ASSERT_TRUE(WriteWholeFile(path, ReadWholeFile(Fixture("grey8.png"))));
  PngImage image;
  std::string error;
  EXPECT_TRUE(ReadPngFile(path, image, error)) << error;
  EXPECT_EQ(image.width, 13);
  RemoveFolder(folder);
}

// What EncodePng writes, read back by the system's decoder: every pixel, opaque pictures as
// RGB and others with their alpha, and rows long enough to need several stored blocks.
TEST(EncodePng, TheSystemsDecoderReadsBackEveryPixel) {
  struct Case {
    int width, height;
    bool withAlpha;
  };
  for (const Case c : {Case{1, 1, false}, Case{13, 7, false}, Case{13, 7, true}, Case{300, 120, false},
                       Case{120, 300, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.withAlpha ? " rgba" : " rgb"));
    PngImage image{c.width, c.height, {}};
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const Rgba p = Colour(x, y);
        image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]),
                                             static_cast<uint8_t>(p[2]),
                                             static_cast<uint8_t>(c.withAlpha ? Alpha(x, y) : 255)});
      }
    }
    const std::string png = EncodePng(image);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png[25], c.withAlpha ? 6 : 2);  // the header's colour type
    PngImage back;
    std::string error;
    ASSERT_TRUE(DecodePng(png, back, error)) << error;
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    EXPECT_TRUE(back.rgba == image.rgba);
  }
}

TEST(EncodePng, WritesNothingForAnInconsistentImage) {
  EXPECT_EQ(EncodePng(PngImage{}), "");
  EXPECT_EQ(EncodePng(PngImage{2, 2, {1, 2, 3, 4}}), "");
  EXPECT_EQ(EncodePng(PngImage{kMaxPngSide + 1, 1, std::vector<uint8_t>((kMaxPngSide + 1) * 4)}), "");
}

TEST(GreyLevels, WeighsRedGreenAndBlue) {
  const PngImage image{4, 1, {255, 255, 255, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}};
  const GreyImage grey = GreyLevels(image);
  ASSERT_TRUE(grey.Valid());
  EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{255, 76, 150, 29}));
  EXPECT_FALSE(GreyLevels(PngImage{2, 2, {1, 2, 3}}).Valid());
}

}  // namespace
}  // namespace lingqiao
