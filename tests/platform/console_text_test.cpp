/*
 * Tests three helpers for CRLF-separated console text. RemoveLine drops the 1-based nth line and
 * returns the text unchanged for 0 or a number past the end. CountLines counts a trailing CRLF as
 * starting one more line. TrimConsoleLines keeps only what lies between the echoed command and the
 * blank line before the prompt.
 */
#include "platform/console_text.h"

#include <gtest/gtest.h>

namespace lingqiao {
namespace {

TEST(ConsoleText, RemoveLine) {
  struct Case {
    std::string text;
    int n;
    std::string out;
  } cases[] = {
      {"one", 1, ""},
      {"one", 2, "one"},
      {"a\r\nb\r\nc", 2, "a\r\nc"},
      {"a\r\nb\r\n", 2, "a"},
      {"a\r\n\r\nb", 2, "a\r\nb"},
      {"", 1, ""},
      {"a\r\nb", 0, "a\r\nb"},
      {"a\r\nb", 3, "a\r\nb"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveLine(c.text, c.n), c.out) << c.text << " " << c.n;
}

TEST(ConsoleText, CountLines) {
  EXPECT_EQ(CountLines("a\r\nb\r\n"), 3);
  EXPECT_EQ(CountLines("one"), 1);
  EXPECT_EQ(CountLines(""), 1);
}

TEST(ConsoleText, TrimConsoleLines) {
  // Echo, value, blank line, prompt: the value alone.
  EXPECT_EQ(TrimConsoleLines("C:\\adb>adb shell getprop x\r\nvalue\r\n\r\nC:\\adb>"), "value");
  EXPECT_EQ(TrimConsoleLines("echo\r\na\r\nb\r\n\r\nC:\\>"), "a\r\nb");
  // Without the blank line the value goes too.
  EXPECT_EQ(TrimConsoleLines("echo\r\nvalue\r\nC:\\>"), "");
  EXPECT_EQ(TrimConsoleLines(""), "");
}

}  // namespace
}  // namespace lingqiao
