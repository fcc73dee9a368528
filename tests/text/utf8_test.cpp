// The shared UTF-8 coder: what a sequence decodes to and how much of it is taken, for valid
// characters of every length and for each kind of bytes that are not UTF-8.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lingqiao::utf8 {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t code;
  std::size_t length;
  bool valid;
};

TEST(Utf8, DecodesTheCharacterAtTheStartAndSaysHowManyBytesItTook) {
  const DecodeCase cases[] = {
      {"ascii", "A", U'A', 1, true},
      {"nul", std::string(1, '\0'), U'\0', 1, true},
      {"two bytes, smallest", "\xC2\x80", 0x80, 2, true},
      {"two bytes, largest", "\xDF\xBF", 0x7FF, 2, true},
      {"three bytes, smallest", "\xE0\xA0\x80", 0x800, 3, true},
      {"three bytes, CJK", "\xE5\xB1\x8F", 0x5C4F, 3, true},
      {"last before surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
      {"first after surrogates", "\xEE\x80\x80", 0xE000, 3, true},
      {"four bytes, smallest", "\xF0\x90\x80\x80", 0x10000, 4, true},
      {"four bytes, largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"followed by more", "\xE5\xB1\x8Fx", 0x5C4F, 3, true},
      // Truncated: the valid start is the ill-formed part.
      {"two bytes, cut", "\xC3", kReplacement, 1, false},
      {"three bytes, cut after one", "\xE5\xB1", kReplacement, 2, false},
      {"four bytes, cut after two", "\xF0\x9F\x98", kReplacement, 3, false},
      {"cut by an ascii byte", "\xE5" "a", kReplacement, 1, false},
      // Overlong forms: refused at the first byte that shows it.
      {"overlong two bytes (C0)", "\xC0\xAF", kReplacement, 1, false},
      {"overlong two bytes (C1)", "\xC1\xBF", kReplacement, 1, false},
      {"overlong three bytes", "\xE0\x80\xAF", kReplacement, 1, false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", kReplacement, 1, false},
      // Surrogates and code points above U+10FFFF.
      {"high surrogate", "\xED\xA0\x80", kReplacement, 1, false},
      {"low surrogate", "\xED\xBF\xBF", kReplacement, 1, false},
      {"above U+10FFFF (F4 90)", "\xF4\x90\x80\x80", kReplacement, 1, false},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", kReplacement, 1, false},
      {"lead F5", "\xF5\x80\x80\x80", kReplacement, 1, false},
      {"FF", "\xFF", kReplacement, 1, false},
      // A continuation byte without its lead.
      {"stray continuation", "\x80", kReplacement, 1, false},
      {"bad third byte", "\xE5\xB1" "A", kReplacement, 2, false},
  };
  for (const DecodeCase& c : cases) {
    const Character got = DecodeAt(c.bytes, 0);
    EXPECT_EQ(got.code, c.code) << c.name;
    EXPECT_EQ(got.length, c.length) << c.name;
    EXPECT_EQ(got.valid, c.valid) << c.name;
    EXPECT_EQ(IsValid(c.bytes.substr(0, got.length)), c.valid) << c.name;
  }
}

TEST(Utf8, DecodesAtAnyPosition) {
  const std::string text = "a\xE5\xB1\x8F\xF0\x9F\x98\x80";
  EXPECT_EQ(DecodeAt(text, 1).code, 0x5C4F);
  EXPECT_EQ(DecodeAt(text, 4).code, 0x1F600);
  EXPECT_FALSE(DecodeAt(text, 2).valid);  // inside a character
}

TEST(Utf8, TheTwoWaysOfTakingBytesThatAreNotUtf8) {
  const std::string text = "a\xE5\xB1" "b\xC0\xAF\xED\xA0\x80" "c";
  // One U+FFFD per ill-formed part: E5 B1 is one, C0 and AF are one each, ED, A0 and 80 too.
  EXPECT_EQ(DecodeUtf8(text, Invalid::kReplace), U"a\uFFFD" "b\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD" "c");
  // Each byte that does not start a valid sequence stands for itself.
  EXPECT_EQ(DecodeUtf8(text, Invalid::kByteAsCode),
            (std::u32string{U'a', 0xE5, 0xB1, U'b', 0xC0, 0xAF, 0xED, 0xA0, 0x80, U'c'}));
  // Valid text is decoded alike both ways.
  const std::string valid = "x\xE5\xB1\x8F\xF4\x8F\xBF\xBF";
  EXPECT_EQ(DecodeUtf8(valid, Invalid::kReplace), (std::u32string{U'x', 0x5C4F, 0x10FFFF}));
  EXPECT_EQ(DecodeUtf8(valid, Invalid::kByteAsCode), DecodeUtf8(valid, Invalid::kReplace));
  EXPECT_TRUE(DecodeUtf8("", Invalid::kReplace).empty());
}

TEST(Utf8, EncodesEveryLengthAndWhatUtf8CannotHoldAsReplacement) {
  const struct {
    char32_t code;
    std::string bytes;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out = "<";
    Append(out, c.code);
    EXPECT_EQ(out, "<" + c.bytes) << std::hex << static_cast<unsigned long>(c.code);
    const Character back = DecodeAt(c.bytes, 0);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.length, c.bytes.size());
  }
}

}  // namespace
}  // namespace lingqiao::utf8
