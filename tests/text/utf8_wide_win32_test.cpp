// UTF-8 <-> UTF-16 by the system's calls, as adb-bridge, the fake adb and window-driver use it
// for paths, environment values and command-line words.
#include <gtest/gtest.h>

#include <string>

#include "text/wide_text_win32.h"

namespace lingqiao {
namespace {

TEST(Utf8Wide, ConvertsBothWaysWholeTextsWithTheirNuls) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"adb.exe", L"adb.exe"},
      {"C:\\\xE8\x84\x9A\xE6\x9C\xAC\\\xE6\xB5\x8B\xE8\xAF\x95.Wexil", L"C:\\\u811A\u672C\\\u6D4B\u8BD5.Wexil"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // beyond the BMP: a surrogate pair
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
  }
}

TEST(Utf8Wide, WhatIsNotTextBecomesTheReplacementCharacter) {
  EXPECT_EQ(WideFromUtf8("a\xFF" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(Utf8FromWide(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace lingqiao
