// The skin file: its reader refuses anything malformed, and the file kept with the sources
// is what its description gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "skin/library/skin_format.h"
#include "skin_description.h"

namespace lingqiao::skin {
namespace {

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Committed() { return ReadFile(LINGQIAO_SKIN_FILE); }

// Puts the checksum right after a change, so that a case tests the rule it names rather
// than the checksum.
void Reseal(std::vector<std::uint8_t>& b) {
  b.resize(b.size() - 4);
  const std::uint32_t sum = Fnv1a(b.data(), b.size());
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(sum >> (8 * i)));
}

std::size_t RecordOffset(const std::vector<std::uint8_t>& b, std::uint8_t tag) {
  for (std::size_t at = 8; at + 2 <= b.size() - 4; at += 2 + b[at + 1]) {
    if (b[at] == tag) return at;
  }
  ADD_FAILURE() << "no record " << int(tag);
  return 0;
}

TEST(SkinFile, TheCommittedFileIsWhatItsDescriptionGives) {
  const std::vector<std::uint8_t> description = ReadFile(LINGQIAO_SKIN_DESCRIPTION);
  ASSERT_FALSE(description.empty());
  std::string error;
  const auto made = SkinFromDescription(std::string(description.begin(), description.end()), &error);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(*made, Committed()) << "run skin-maker again: see the description's header";
}

TEST(SkinFile, ReadsEveryColourAndTheFont) {
  const std::vector<std::uint8_t> b = Committed();
  Skin skin;
  ASSERT_TRUE(ParseSkin(b.data(), b.size(), &skin));
  EXPECT_EQ(skin.colours[kWindow], 0xF8F5F3u);  // #F3F5F8 as 0x00BBGGRR
  EXPECT_EQ(skin.colours[kAccent], 0xEB6F2Fu);
  EXPECT_EQ(skin.colours[kStatusText], 0xFFFFFFu);
  EXPECT_STREQ(skin.face, "微软雅黑");
  EXPECT_EQ(skin.points, 9);
}

struct MalformedCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> spoil;
  bool reseal = true;
};

class MalformedSkin : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSkin, IsRefused) {
  std::vector<std::uint8_t> b = Committed();
  GetParam().spoil(b);
  if (GetParam().reseal && b.size() >= 12) Reseal(b);
  Skin skin;
  EXPECT_FALSE(ParseSkin(b.data(), b.size(), &skin));
}

void SetCount(std::vector<std::uint8_t>& b, int count) {
  b[6] = std::uint8_t(count);
  b[7] = std::uint8_t(count >> 8);
}

const MalformedCase kMalformed[] = {
    {"empty", [](auto& b) { b.clear(); }, false},
    {"header_only", [](auto& b) { b.resize(11); }, false},
    {"not_SHE", [](auto& b) { b[1] = 's'; }},
    {"major_version_2", [](auto& b) { b[4] = 2; }},
    {"checksum_wrong", [](auto& b) { b.back() ^= 1; }, false},
    {"a_colour_changed_without_the_checksum", [](auto& b) { b[10] ^= 0x10; }, false},
    {"cut_in_the_last_record", [](auto& b) { b.erase(b.end() - 6, b.end() - 4); }},
    {"more_records_counted_than_there_are", [](auto& b) { SetCount(b, b[6] + 1); }},
    {"fewer_records_counted", [](auto& b) { SetCount(b, b[6] - 1); }},
    {"a_record_longer_than_the_file", [](auto& b) { b[RecordOffset(b, kTagFontSize) + 1] = 200; }},
    {"a_colour_of_two_bytes",
     [](auto& b) {
       const std::size_t at = RecordOffset(b, kWindow);
       b[at + 1] = 2;
       b.erase(b.begin() + at + 4);
     }},
    {"a_colour_missing",
     [](auto& b) {
       const std::size_t at = RecordOffset(b, kShadow);
       b.erase(b.begin() + at, b.begin() + at + 5);
       SetCount(b, b[6] - 1);
     }},
    {"a_colour_twice", [](auto& b) { b[RecordOffset(b, kShadow)] = kWindow; }},
    {"font_size_0", [](auto& b) { b[RecordOffset(b, kTagFontSize) + 2] = 0; }},
    {"font_size_200", [](auto& b) { b[RecordOffset(b, kTagFontSize) + 2] = 200; }},
    {"font_face_empty",
     [](auto& b) {
       const std::size_t at = RecordOffset(b, kTagFontFace);
       b.erase(b.begin() + at + 2, b.begin() + at + 2 + b[at + 1]);
       b[at + 1] = 0;
     }},
    {"font_face_with_a_zero_byte", [](auto& b) { b[RecordOffset(b, kTagFontFace) + 3] = 0; }},
    {"font_face_not_utf8", [](auto& b) { b[RecordOffset(b, kTagFontFace) + 3] = 0xFF; }},
    {"font_face_cut_in_a_character",
     [](auto& b) {
       const std::size_t at = RecordOffset(b, kTagFontFace);
       b.erase(b.begin() + at + 2 + b[at + 1] - 1);
       b[at + 1] -= 1;
     }},
    {"bytes_after_the_records", [](auto& b) { b.insert(b.end() - 4, 0x00); }},
    {"larger_than_64_KiB", [](auto& b) { b.insert(b.end() - 4, 70000, 0x00); }},
};

INSTANTIATE_TEST_SUITE_P(SkinFile, MalformedSkin, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkinFile, RecordsOfALaterMinorVersionAreSkipped) {
  std::vector<std::uint8_t> b = Committed();
  b[5] = 3;
  const std::uint8_t record[] = {0x70, 2, 0xAB, 0xCD};
  b.insert(b.end() - 4, std::begin(record), std::end(record));
  SetCount(b, b[6] + 1);
  Reseal(b);
  Skin skin;
  EXPECT_TRUE(ParseSkin(b.data(), b.size(), &skin));
}

// What a parse makes of `file` while other bytes (`tail`) follow it in memory: "refused", or
// the skin it read. The same answer whatever follows shows that nothing past the end was read.
std::string ParsedWithTail(const std::vector<std::uint8_t>& file, std::uint8_t tail) {
  std::vector<std::uint8_t> memory = file;
  memory.resize(file.size() + 64, tail);
  Skin skin;
  std::memset(&skin, 0xA5, sizeof skin);
  if (!ParseSkin(memory.data(), file.size(), &skin)) return "refused";
  // The face is a zero-terminated text inside its field.
  if (std::memchr(skin.face, 0, sizeof skin.face) == nullptr) return "face without its end";
  std::string read = std::string(skin.face) + " " + std::to_string(skin.points);
  for (int role = 1; role < kRoleCount; ++role) read += " " + std::to_string(skin.colours[role]);
  return read;
}

// Any byte changed, even with a fresh checksum, and any file cut short, is refused or read;
// never read outside.
TEST(SkinFile, ChangedBytesNeverReadOutsideTheFile) {
  const std::vector<std::uint8_t> whole = Committed();
  ASSERT_NE(ParsedWithTail(whole, 0), "refused");
  std::mt19937 random(7);
  for (std::size_t at = 0; at + 4 < whole.size(); ++at) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint8_t> b = whole;
      b[at] = std::uint8_t(random());
      Reseal(b);
      const std::vector<std::uint8_t> cut(b.begin(), b.begin() + (random() % b.size()));
      const std::vector<std::uint8_t>* files[] = {&b, &cut};
      for (const std::vector<std::uint8_t>* file : files) {
        const std::string read = ParsedWithTail(*file, 0x00);
        ASSERT_EQ(ParsedWithTail(*file, 0xFF), read) << "byte " << at << ", " << file->size() << " bytes";
        ASSERT_NE(read, "face without its end") << "byte " << at;
      }
    }
  }
}

TEST(SkinDescription, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"window #12345", "line 1: a colour is written #RRGGBB"},
                        Case{"\nwindow #123456\nwindow #123456", "line 3: given twice: window"},
                        Case{"colour.nothing #123456", "line 1: unknown setting: colour.nothing"},
                        Case{"font.size 99", "line 1: the font size must be 6 to 36 points"},
                        Case{"window", "line 1: a name without a value"},
                        Case{"# only a comment", "line 0: missing: accent"}}) {
    std::string error;
    EXPECT_FALSE(SkinFromDescription(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace lingqiao::skin
