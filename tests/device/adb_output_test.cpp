/*
 * Tests the helpers that read adb's output: whether a PNG or UI dump arrived whole, the centre of
 * a node's bounds, finding a node's bounds by its text in a converted UI dump, and picking adb's
 * complaint out of the console's answer to "adb connect". Each test builds its input and checks
 * the helper's result directly.
 */
#include "device/adb_output.h"

#include <gtest/gtest.h>

#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

// The standard PNG IEND chunk (zero length, type, CRC). The explicit length of 12 keeps the
// leading NUL bytes, which a plain literal would cut off.
const std::string kIend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

TEST(AdbOutput, WholeFiles) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "....data...." + kIend;
  EXPECT_TRUE(IsWholePng(png));
  // Dropping the last CRC byte, or adding a byte after IEND, both fail. So a whole PNG must end
  // exactly with the IEND chunk.
  EXPECT_FALSE(IsWholePng(png.substr(0, png.size() - 1)));
  EXPECT_FALSE(IsWholePng(""));
  EXPECT_FALSE(IsWholePng(png + "x"));
  EXPECT_TRUE(IsWholeUiDump("<?xml?><hierarchy rotation=\"0\"></hierarchy>"));
  // Line breaks and spaces after the closing tag still count as a whole dump.
  EXPECT_TRUE(IsWholeUiDump("<hierarchy></hierarchy>\r\n  "));
  EXPECT_FALSE(IsWholeUiDump("<hierarchy><node text=\"a\" /></hier"));
  EXPECT_FALSE(IsWholeUiDump(""));
}

// An odd width such as 0..101 expects the centre at 51, and 0..51 expects 26, so halves round up
// here.
TEST(AdbOutput, CentreOfBounds) {
  struct Case {
    int l, t, r, b, x, y;
  } cases[] = {
      {0, 0, 101, 51, 51, 26},
      {10, 20, 30, 40, 20, 30},
      {0, 0, 0, 0, 0, 0},
      {5, 5, 6, 6, 6, 6},
      {100, 200, 99, 199, 99, 199},  // inverted bounds: halves truncate toward zero
  };
  for (const Case& c : cases) {
    const TapPoint p = CentreOfBounds(c.l, c.t, c.r, c.b);
    // Streaming the bounds labels which case failed, since the loop gives no other name.
    EXPECT_EQ(p.x, c.x) << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(p.y, c.y);
  }
}

// A UI dump as uiautomator writes it, in GBK after the client's conversion.
std::string FindBounds(const std::string& dump, const std::string& text) {
  RegexObject regex;
  regex.Execute(TextBoundsPattern(text), dump);
  return regex.MatchCount() ? regex.SubMatchText(1, 1) : "<none>";
}

TEST(AdbOutput, TextPatternOverDumps) {
  const std::string dump = Utf8ToAnsi(
      "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><hierarchy rotation=\"0\">"
      "<node index=\"0\" text=\"\xE8\xAE\xBE\xE7\xBD\xAE\" resource-id=\"\" class=\"android.widget.TextView\" "
      "bounds=\"[10,20][30,40]\" />"
      "<node index=\"1\" text=\"Browser\" class=\"android.widget.TextView\" bounds=\"[0,0][101,51]\" />"
      "<node index=\"2\" text=\"\xE8\xAE\xBE\xE7\xBD\xAE\" class=\"android.widget.Button\" "
      "bounds=\"[500,500][600,600]\" />"
      "<node index=\"3\" text=\"Browser history\" bounds=\"[1,1][2,2]\" />"
      "</hierarchy>");
  // Nodes 0 and 2 carry the same text, so the first node in the dump wins.
  EXPECT_EQ(FindBounds(dump, "设置"), "[10,20][30,40]") << "the first of two nodes";
  EXPECT_EQ(FindBounds(dump, "browser"), "[0,0][101,51]") << "letter case does not matter";
  // Only a node's whole text matches, ignoring letter case.
  EXPECT_EQ(FindBounds(dump, "Brow"), "<none>") << "part of a node's text";
  EXPECT_EQ(FindBounds(dump, "history"), "<none>");
  EXPECT_EQ(FindBounds(dump, "不在"), "<none>");

  // The bounds pattern yields four submatches, one per number. A single corner pair yields none.
  RegexObject bounds;
  bounds.Execute(kBoundsPattern, "[0,0][101,51]");
  ASSERT_EQ(bounds.SubMatchCount(), 4);
  EXPECT_EQ(bounds.SubMatchText(1, 3), "101");
  bounds.Execute(kBoundsPattern, "[0,0]");
  EXPECT_EQ(bounds.SubMatchCount(), 0);
}

// The console's answers to "adb connect" as the interpreters print them: the echo of the
// command, adb's line, the blank line and the prompt.
TEST(AdbOutput, ConnectComplaint) {
  // Each expected complaint is adb's line alone. An empty one means no complaint: already
  // connected, no answer yet, or no output.
  const struct {
    const char* output;
    const char* complaint;
  } cases[] = {
      {"C:\\lq\\Orvane>adb connect 127.0.0.1:5555\r\n"
       "failed to connect to '127.0.0.1:5555': Connection refused\r\n\r\nC:\\lq\\Orvane>",
       "failed to connect to '127.0.0.1:5555': Connection refused"},
      {"/opt/lq/Orvane>adb connect 127.0.0.1:5555\r\nfailed to authenticate to 127.0.0.1:5555\r\n\r\n",
       "failed to authenticate to 127.0.0.1:5555"},
      // Wine's cmd echoes nothing; a bell in adb's text is not passed on.
      {"Z:\\lq>cannot connect to 127.0.0.1:1: \x07refused\r\n", "cannot connect to 127.0.0.1:1: refused"},
      {"C:\\lq>adb connect 127.0.0.1:5555\r\nalready connected to 127.0.0.1:5555\r\n\r\nC:\\lq>", ""},
      {"C:\\lq>adb connect 127.0.0.1:5555\r\n", ""},  // adb's answer not come yet
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AdbConnectComplaint(c.output), c.complaint) << c.output;
}

}  // namespace
}  // namespace lingqiao
