#include "text/text_helpers.h"

#include <gtest/gtest.h>

namespace lingqiao {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitText, Table) {
  struct Case {
    std::string text, sep;
    Pieces pieces;
  } cases[] = {
      {"1,2", ",", {"1", "2"}},
      {"1,2,", ",", {"1", "2"}},
      {"1,,2", ",", {"1", "", "2"}},
      {",2", ",", {"", "2"}},
      {"", ",", {}},
      {",", ",", {""}},
      {"a\r\nb\r\n", "\r\n", {"a", "b"}},
      {"a\r\nb\r\n\r\n", "\r\n", {"a", "b", ""}},
      {"a\nb\nc", "\r\n", {"a\nb\nc"}},
      {"\r\n\r\nx", "\r\n", {"", "", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.sep), c.pieces) << c.text;
}

TEST(SplitText, NeverFindsTheSeparatorInsideADoubleByteCharacter) {
  // No GBK trail byte is a comma, but '@' (0x40) and '|' (0x7C) are.
  const std::string k40 = "\x81\x40";  // trail byte '@'
  const std::string k7c = "\x81\x7C";  // trail byte '|'
  EXPECT_EQ(SplitText("a" + k40 + "b@c", "@"), (Pieces{"a" + k40 + "b", "c"}));
  EXPECT_EQ(SplitText(k7c + "|" + k7c, "|"), (Pieces{k7c, k7c}));
  // A GBK separator itself: the full-width comma.
  EXPECT_EQ(SplitText("1，2", "，"), (Pieces{"1", "2"}));
}

TEST(TextToInt, Table) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {" -5", -5},
      {"１２", 12},        // full-width digits
      {"　－３", -3},      // ideographic space, full-width minus
      {"", 0},
      {"+7", 7},
      {"\t\r\n 42 43", 42},
      {"- 5", 0},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
      {"3点", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

TEST(Utf8ToAnsi, ConvertsUpToTheFirstZero) {
  EXPECT_EQ(Utf8ToAnsi("\xE8\xAE\xBE\xE7\xBD\xAE"), "设置");
  EXPECT_EQ(Utf8ToAnsi("plain ascii"), "plain ascii");
  EXPECT_EQ(Utf8ToAnsi(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(TextBetween, Table) {
  struct Case {
    std::string text, open, close;
    int start;
    bool ignoreCase;
    std::string value;
  } cases[] = {
      {"ab[x]cd[/x]ef", "[x]", "[/x]", 0, false, "cd"},
      {"ab[x][/x]ef", "[x]", "[/x]", 0, false, ""},
      {"ab[x]cd", "[x]", "[/x]", 0, false, ""},             // no close marker
      {"ab cd[/x]", "[x]", "[/x]", 0, false, ""},           // no open marker
      {"[/x]ab[x]cd", "[x]", "[/x]", 0, false, ""},         // close marker only before the open one
      {"[/x]ab[x]cd[/x]", "[x]", "[/x]", 0, false, "cd"},
      {"[x]1[/x][x]2[/x]", "[x]", "[/x]", 0, false, "1"},   // the first open marker counts
      {"[x]a[x]b[/x]c[/x]", "[x]", "[/x]", 0, false, "a[x]b"},
      {"[x] 1.0\r\n[/x]", "[x]", "[/x]", 0, false, " 1.0\r\n"},  // nothing trimmed
      {"页面[软件版本]2.0[/软件版本]尾", "[软件版本]", "[/软件版本]", 0, false, "2.0"},
      {"[x]v[/x]", "", "[/x]", 0, false, ""},               // an empty marker is never found
      {"[x]v[/x]", "[x]", "", 0, false, ""},
      {"", "[x]", "[/x]", 0, false, ""},
      // Positions count bytes from 1; 1 or less is the beginning.
      {"[x]1[/x][x]2[/x]", "[x]", "[/x]", -5, false, "1"},
      {"[x]1[/x][x]2[/x]", "[x]", "[/x]", 1, false, "1"},
      {"[x]1[/x][x]2[/x]", "[x]", "[/x]", 2, false, "2"},
      {"[x]1[/x][x]2[/x]", "[x]", "[/x]", 9, false, "2"},
      {"[x]1[/x][x]2[/x]", "[x]", "[/x]", 10, false, ""},
      {"[x]1[/x]", "[x]", "[/x]", 1000, false, ""},
      // "#引号" in a marker stands for a double quote.
      {"<a href=\"http://h/\">", "href=#引号", "#引号>", 0, false, "http://h/"},
      // A marker never matches from the second byte of a double-byte character: 0x81 0x40 is
      // one character whose second byte is '@'.
      {"\x81@[a]@[b]", "@[", "]", 0, false, "b"},
      {"<a\x81@>b@>", "<", "@>", 0, false, "a\x81@>b"},
      {"x\x81@[a]", "@[", "]", 3, false, ""},               // a start inside a character moves past it
      {"[x]ab\x81", "[x]", "\x81@", 0, false, ""},          // a lone lead byte at the end
      // Letter case: ASCII letters only, and never the second byte of a double-byte character
      // (0x81 0x41 and 0x81 0x61 are two different characters).
      {"[X]v[/x]", "[x]", "[/X]", 0, true, "v"},
      {"[X]v[/x]", "[x]", "[/X]", 0, false, ""},
      {"\x81\x41=v;", "\x81\x61=", ";", 0, true, ""},
      {"\x81\x61=v;", "\x81\x61=", ";", 0, true, "v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.open, c.close, c.start, c.ignoreCase), c.value)
        << c.text << " | " << c.open << " | " << c.close << " from " << c.start;
  }
}

TEST(Base64Decode, TheStoredUpdateMessageGivesItsThirtySixBytes) {
  const std::string message = Base64Decode("yO28/tPQuPzQwqOhx+u147v3yLe2qLrztPK/qs/C1Ni12Na3");
  EXPECT_EQ(message, "软件有更新！请点击确定后打开下载地址");
  EXPECT_EQ(message.size(), 36u);
}

TEST(Base64Decode, Table) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},       // one padding character: two bytes
      {"TQ==", "M"},        // two: one byte
      {"AP8=", std::string("\x00\xFF", 2)},
      {"+/+/", "\xFB\xFF\xBF"},
      // Blanks and CR LF pairs go first; spaces before the pairs, so CR space LF is a pair too.
      {" TW Fu ", "Man"},
      {"TW　Fu", "Man"},     // full-width space
      {"TW\r\nFu\r\n", "Man"},
      {"TW\r \nFu", "Man"},
      // Malformed: empty, never a partial result.
      {"TW\nFu", ""},       // lone LF
      {"TW\rFu", ""},       // lone CR
      {"TW\tFu", ""},
      {"TW!u", ""},
      {"TW、u", ""},        // a double-byte character
      {"TWF", ""},          // length not a multiple of four
      {"TWFuTQ", ""},
      {"T===", ""},
      {"====", ""},
      {"TQ==TWFu", ""},     // padding before the end
      {"TW=u", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}

TEST(Base64Decode, EveryByteValueAcrossCrLfLines) {
  const std::string text =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
      "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\r\n"
      "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\r\n"
      "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\r\n"
      "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\r\n";
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Base64Decode(text), all);
}

// Control bytes are written out wherever they stand, next to double-byte characters too (none
// of those holds one); the rest of the text is left as it is.
TEST(ShowControlCharacters, WritesOutControlBytesOnly) {
  struct Case {
    std::string text;
    bool keep;
    std::string shown;
  } cases[] = {
      {"a\x1b[31mb", false, "a\\x1b[31mb"},
      {"\x1b]0;title\x07", false, "\\x1b]0;title\\x07"},
      {std::string("a\0b", 3), false, "a\\0b"},
      {"\r\n\t\x7f", false, "\\x0d\\x0a\\x09\\x7f"},
      {"\r\n\t\x7f", true, "\\x0d\n\t\\x7f"},
      {"设置\x1b誠\x80", false, "设置\\x1b誠\x80"},
      {"\xD5\x1b", false, "\xD5\\x1b"},  // a lead byte before a control byte makes no character
      {"C:\\adb\\", false, "C:\\adb\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowControlCharacters(c.text, c.keep), c.shown) << c.text;
}

TEST(QuotedText, CutsLongTextsWithoutSplittingACharacterAndWritesOutControls) {
  EXPECT_EQ(QuotedText("文本输入(abc)", 80), "文本输入(abc)");
  EXPECT_EQ(QuotedText("文本输入(abc)", 3), "文本输…（共 13 字节）");
  EXPECT_EQ(QuotedText("a\x1b[31m", 2), "a\\x1b…（共 6 字节）");
  EXPECT_EQ(QuotedText(std::string(100000, 'a'), 80), std::string(80, 'a') + "…（共 100000 字节）");
}

}  // namespace
}  // namespace lingqiao
