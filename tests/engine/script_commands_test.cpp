// The command table and the line parser; the commands that look at the screen, through the
// recording console and the clock that does not wait.
#include "engine/script_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/colour_commands.h"
#include "engine/png_image.h"
#include "engine/screen_commands.h"
#include "engine/script_line.h"
#include "recorded_client.h"

namespace lingqiao {
namespace {

using testing::RecordedClient;

// The cases pin down where the parser cuts. The arguments run from the first '(' to the first ')'
// after it, so "echo (hi))" keeps only "echo (hi" and any later command on the line is ignored.
// The name is what lies just before the '(': a blank directly before it leaves the name empty, and
// here the ASCII "abc" is dropped while Chinese characters in front are kept. Full-width brackets,
// a missing bracket, a line feed inside, or a blank line do not match.
TEST(ParseScriptLine, TakesALineApart) {
  const struct {
    const char* line;
    bool matched;
    const char* name;
    const char* arguments;
  } cases[] = {
      {"屏幕点击(100,200)", true, "屏幕点击", "100,200"},
      {"屏幕点击()", true, "屏幕点击", ""},
      {"屏幕点击 (1,2)", true, "", "1,2"},  // a blank ends the name
      {"abc屏幕点击(1,2)xyz", true, "屏幕点击", "1,2"},
      {"你好屏幕点击(1,2)", true, "你好屏幕点击", "1,2"},
      {"延时(1000)屏幕点击(1,2)", true, "延时", "1000"},
      {"执行命令(echo (hi))", true, "执行命令", "echo (hi"},
      {"点击屏幕图片(图片1.png,80)", true, "点击屏幕图片", "图片1.png,80"},
      {"(x)", true, "", "x"},
      {"", false, "", ""},
      {"   ", false, "", ""},
      {"屏幕点击（1,2）", false, "", ""},
      {"屏幕点击(1,2", false, "", ""},
      {"屏幕点击1,2)", false, "", ""},
      {"延时(1\n)", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A line that does not match must also leave name and arguments empty, not half-filled.
    const ParsedLine parsed = ParseScriptLine(c.line);
    EXPECT_EQ(parsed.matched, c.matched);
    EXPECT_EQ(parsed.name, c.name);
    EXPECT_EQ(parsed.arguments, c.arguments);
  }
}

// Every row of the command table must have a unique name and tree place, a call format with the
// fixed prefix, a description, an operation, and an argument range whose minimum is not above its
// maximum.
TEST(CommandTable, RowsAreWholeAndDistinct) {
  std::set<std::string_view> names;
  std::set<int> places;
  for (const ScriptCommand& c : ScriptCommands()) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_TRUE(names.insert(c.name).second);
    EXPECT_TRUE(places.insert(c.treePosition).second);
    // rfind(prefix, 0) looks for the prefix only at position 0, so this is a starts-with test.
    EXPECT_EQ(c.callFormat.rfind("调用格式：", 0), 0u);
    EXPECT_FALSE(c.Description().empty());
    EXPECT_NE(c.operation, nullptr);
    // The lookup must return the row itself, compared by address, not an equal copy.
    EXPECT_EQ(FindScriptCommand(c.name), &c);
    EXPECT_LE(c.arguments.minPieces, c.arguments.maxPieces);
  }
  // A name one character away from a real command finds nothing, so lookup is by exact name.
  EXPECT_EQ(FindScriptCommand("屏幕点机"), nullptr);
  EXPECT_EQ(ScriptCommands().size(), 17u);
  // The tree lists them by their places, which run from 1 without gaps.
  const std::vector<const ScriptCommand*> tree = CommandTreeOrder();
  // Places in tree order must read 1, 2, 3 and so on with no gap or repeat.
  for (size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(tree[i]->treePosition, static_cast<int>(i) + 1);
  EXPECT_EQ(tree[0]->name, "屏幕点击");
  EXPECT_EQ(tree[11]->name, "延时");
  EXPECT_EQ(tree[15]->name, "点击屏幕颜色");
  EXPECT_EQ(tree[16]->name, "等待屏幕颜色");
  // Index 9 is the row's position in ScriptCommands, not its tree place.
  EXPECT_EQ(ScriptCommands()[9].Description(), "可以点击屏幕所有可见文本.。已知海马玩模拟器不支持");
}

// For a known command, DescribeScriptLine returns false and writes that row's call format,
// whatever the arguments. For an unknown name it returns true and leaves the text alone. For a
// line that does not parse it returns false and also leaves the text alone.
TEST(DescribeScriptLine, NeedsNoClient) {
  const struct {
    const char* line;
    bool result;
    const char* commandOrOld;  // the command whose text is expected, or "old"
  } cases[] = {
      {"点击屏幕图片(a.png)", false, "点击屏幕图片"},
      {"等待屏幕文本()", false, "等待屏幕文本"},
      {"等待屏幕图片(a.png,1)", false, "等待屏幕图片"},
      {"延时(5)", false, "延时"},
      {"未知命令(1)", true, "old"},
      {"没有括号", false, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string callFormat = "old";
    EXPECT_EQ(DescribeScriptLine(c.line, callFormat), c.result);
    // FindScriptCommand("old") is null, so the "old" rows expect the value the text started with.
    const ScriptCommand* command = FindScriptCommand(c.commandOrOld);
    EXPECT_EQ(callFormat, command ? std::string(command->callFormat) : "old");
  }
}

// A folder of pictures for one test, removed afterwards.
class PictureFolder {
 public:
  // Names are appended to path_ directly, so MakeUniqueFolder's result ends in a separator. Folder
  // drops that last character to give the plain folder path.
  PictureFolder() : path_(MakeUniqueFolder(TempFolder(), "lingqiao-pictures-")) {}
  ~PictureFolder() { RemoveFolder(path_); }
  std::string Folder() const { return path_.substr(0, path_.size() - 1); }
  // Copies the bytes of sourcePath, which need not be a valid PNG, under `name` and returns the
  // full path.
  std::string Put(const std::string& name, const std::string& sourcePath) const {
    WriteWholeFile(path_ + name, ReadWholeFile(sourcePath));
    return path_ + name;
  }

 private:
  std::string path_;
};

const std::string kFixtures = LINGQIAO_PNG_FIXTURES;

struct LineRun {
  bool ok;
  LineFailure failure;
};

LineRun RunLine(RecordedClient& client, const std::string& line, const ScriptContext& context) {
  // The braces value-initialise the struct, so a line that never fills `failure` still leaves a
  // default LineFailure.
  LineRun run{};
  run.ok = ExecuteScriptLine(*client.adb, line, context, &run.failure);
  return run;
}

// Each malformed line must fail as an argument error carrying its own command's call format, and
// nothing may be sent to adb. That shows arguments are checked before any capture. Similarities of
// 0 and 101 are refused, a wait needs its timeout, and an area is four more pieces, so three or
// five are no form.
TEST(ScreenCommands, ArgumentFormsThatFailBeforeAnythingIsSent) {
  const char* lines[] = {
      "等待屏幕文本(设置)",        "等待屏幕文本(设置,)",        "等待屏幕文本(设置,abc)",
      "等待屏幕文本(设置,-1)",     "等待屏幕文本(设置,1,2)",     "等待屏幕文本(,100)",
      "点击屏幕图片()",            "点击屏幕图片(a.png,0)",      "点击屏幕图片(a.png,101)",
      "点击屏幕图片(a.png,9x)",    "点击屏幕图片(a.png,1,2)",    "点击屏幕图片(,90)",
      "等待屏幕图片(a.png)",       "等待屏幕图片(a.png,soon)",
      // Areas come as four more pieces: three, or a tap with two numbers before them, are no form.
      "点击屏幕图片(a.png,90,1,2)", "点击屏幕图片(a.png,90,1,2,3,4,5)", "等待屏幕图片(a.png,1,2,3,4)",
      "点击屏幕颜色()",            "点击屏幕颜色(FF0000,0)",     "点击屏幕颜色(FF0000,101)",
      "点击屏幕颜色(FF0000,1,2)",  "点击屏幕颜色(FF0000,90,1,2,3,4,5)", "等待屏幕颜色(FF0000)",
      "等待屏幕颜色(FF0000|1,2,00FF00)", "等待屏幕颜色(FF0000,soon)", "等待屏幕颜色(FF0000,1,2,3,4)",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    RecordedClient client;
    const LineRun run = RunLine(client, line, {});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.failure.kind, LineFailure::Kind::kArguments);
    // The command name is parsed back out of the line to find the expected format; every line here
    // names a command in the table.
    EXPECT_EQ(run.failure.callFormat, FindScriptCommand(ParseScriptLine(line).name)->callFormat);
    EXPECT_TRUE(client.Lines().empty());
  }
}

// Template problems are found when the file is looked for and read, before any screenshot. They
// are kind kOther, and the reason names the file as written in the script.
TEST(ScreenCommands, PictureFilesThatCannotBeUsedFailNamingTheFile) {
  PictureFolder script;
  PictureFolder program;
  // Fixtures are copied under new names, so the reasons must carry the script's name for the file,
  // not the fixture's.
  script.Put("fake.png", kFixtures + "not_png.png");
  script.Put("cut.png", kFixtures + "truncated.png");
  ScriptContext context;
  context.scriptFolder = script.Folder();
  context.programFolder = program.Folder();
  const struct {
    const char* line;
    const char* inReason;
  } cases[] = {
      {"点击屏幕图片(missing.png)", "找不到图片文件：missing.png"},
      {"等待屏幕图片(missing.png,100)", "找不到图片文件：missing.png"},
      {"点击屏幕图片(fake.png)", "fake.png：不是 PNG 图片"},
      {"点击屏幕图片(cut.png,80)", "cut.png：PNG 图片已损坏或不完整"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RecordedClient client;
    const LineRun run = RunLine(client, c.line, context);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.failure.kind, LineFailure::Kind::kOther);
    EXPECT_NE(LineFailureReason(run.failure).find(c.inReason), std::string::npos)
        << LineFailureReason(run.failure);
    EXPECT_TRUE(client.Lines().empty()) << "no capture for a template that cannot be used";
  }
}

TEST(ScreenCommands, PicturesAreLookedForBesideTheScriptThenInWexil) {
  PictureFolder script;
  PictureFolder program;
  const std::string wexil = program.Folder() + PathSeparator() + "Wexil";
  ScriptContext context;
  context.scriptFolder = script.Folder();
  context.programFolder = program.Folder();
  std::string looked;
  // A program without a Wexil folder (as the Linux package is) is not said to have been looked in.
  EXPECT_EQ(FindScriptFile("a.png", context, looked), "");
  // Only folders that exist are listed in `looked`; with no Wexil folder, just the script's folder
  // is named.
  EXPECT_EQ(looked, script.Folder());

  // Only in Wexil (made as a folder by hand), then in both: the script's folder wins.
  std::filesystem::create_directory(wexil);
  // Once Wexil exists it is listed after the script's folder, joined by a full-width comma.
  EXPECT_EQ(FindScriptFile("a.png", context, looked), "");
  EXPECT_EQ(looked, script.Folder() + "，" + wexil);
  // A one-byte file is enough: finding checks only that the name exists, not that the content is a
  // picture.
  WriteWholeFile(wexil + PathSeparator() + "a.png", "w");
  EXPECT_EQ(FindScriptFile("a.png", context, looked), wexil + PathSeparator() + "a.png");
  const std::string besideScript = script.Put("a.png", kFixtures + "rgb8.png");
  EXPECT_EQ(FindScriptFile("a.png", context, looked), besideScript);
  // A name that is already a full path is returned as it is, even with an empty context.
  EXPECT_EQ(FindScriptFile(besideScript, ScriptContext{}, looked), besideScript);  // absolute
  std::filesystem::remove_all(wexil);
}

// This client's console answers nothing and writes no jt.png, so the capture yields no picture and
// the line fails with that reason.
TEST(ScreenCommands, WithoutAScreenshotThePictureIsNotFound) {
  PictureFolder script;
  script.Put("p.png", kFixtures + "rgb8.png");
  ScriptContext context;
  context.scriptFolder = script.Folder();
  RecordedClient client;
  const LineRun run = RunLine(client, "点击屏幕图片(p.png)", context);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(LineFailureReason(run.failure), "原因：没有取到屏幕截图，无法查找图片：p.png");
  ASSERT_FALSE(client.Lines().empty());
  // The first line sent is still the screencap to /sdcard/jt.png, so capturing was attempted
  // before the failure.
  EXPECT_EQ(client.Lines()[0], client.Device() + " shell screencap -p /sdcard/jt.png");
}

// SplitColourLine keeps everything through the last point's colour as the colour string, where
// points are joined by '|', each later one as dx,dy,RRGGBB. The pieces after it come back
// unchanged, blanks included, and a trailing empty piece is dropped. A point cut short stays in
// the colour string for the colour check to reject.
TEST(ColourLines, SplitTheColourStringFromTheNumbersAfterIt) {
  const struct {
    const char* text;
    const char* colours;
    std::vector<std::string> numbers;
  } cases[] = {
      {"FF8800", "FF8800", {}},
      {"FF8800,90", "FF8800", {"90"}},
      {"FF8800,", "FF8800", {}},
      {"FF8800|12,0,FFFFFF|0,9,202020", "FF8800|12,0,FFFFFF|0,9,202020", {}},
      {"FF8800|12,0,FFFFFF|0,9,202020,90,0,0,719,399", "FF8800|12,0,FFFFFF|0,9,202020", {"90", "0", "0", "719", "399"}},
      {"FF8800|12,0,FFFFFF, 5000", "FF8800|12,0,FFFFFF", {" 5000"}},
      {"FF8800|12", "FF8800|12", {}},  // the point is cut short: its own reason later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string colours;
    std::vector<std::string> numbers;
    SplitColourLine(c.text, colours, numbers);
    EXPECT_EQ(colours, c.colours);
    EXPECT_EQ(numbers, c.numbers);
  }
}

// These reasons come from checking the colour string and the area before capturing, so nothing is
// sent. Points count from 1, the first colour being point 1. An area must be four integers from 0
// to 16384, with right not left of left and bottom not above top. "a.png,0,0,x,10" is read as an
// area with the default similarity.
TEST(ScreenCommands, ColourStringsAndAreasThatCannotBeUsedSayWhyBeforeAnythingIsSent) {
  PictureFolder script;
  script.Put("a.png", kFixtures + "rgb8.png");
  ScriptContext context;
  context.scriptFolder = script.Folder();
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"点击屏幕颜色(FF88|1,2,FFFFFF)", "原因：颜色串不对：第1个点的颜色“FF88”不是六位十六进制数（RRGGBB）"},
      {"点击屏幕颜色(FF8800|1,y,FFFFFF,95)", "原因：颜色串不对：第2个点的偏移“y”不是整数"},
      {"等待屏幕颜色(FF8800|1,2,FFFFFF|3,4,5,1000)", "原因：颜色串不对：第3个点的颜色“5”不是六位十六进制数（RRGGBB）"},
      {"点击屏幕颜色(FF8800,90,10,0,5,10)", "原因：区域不对：右边 5 在左边 10 的左面"},
      {"等待屏幕颜色(FF8800,1000,0,10,5,9)", "原因：区域不对：下边 9 在上边 10 的上面"},
      {"点击屏幕图片(a.png,0,0,x,10)", "原因：区域不对：“x”不是 0 到 16384 的整数（区域写作 左,上,右,下）"},
      {"点击屏幕图片(a.png,90,0,0,-1,10)", "原因：区域不对：“-1”不是 0 到 16384 的整数（区域写作 左,上,右,下）"},
      {"等待屏幕图片(a.png,1000,0,0,99999,10)", "原因：区域不对：“99999”不是 0 到 16384 的整数（区域写作 左,上,右,下）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RecordedClient client;
    const LineRun run = RunLine(client, c.line, context);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(LineFailureReason(run.failure), c.reason);
    EXPECT_TRUE(client.Lines().empty());
  }
}

// A dry run has no screen: the lines that would read it say what they would look for and do,
// and pass; what is wrong in the script itself (the arguments, a picture file) still fails.
TEST(ScreenCommands, DescribeOnlySaysWhatTheLineWouldDoAndSendsNothing) {
  PictureFolder script;
  const std::string picture = script.Put("p.png", kFixtures + "rgb8.png");
  script.Put("fake.png", kFixtures + "not_png.png");
  const struct {
    const char* line;
    bool ok;
    std::string said;  // the description, or a part of the failure's reason
  } cases[] = {
      {"点击屏幕文本(设置)", true, "试运行：将在屏幕上查找文本“设置”，点击它的中心"},
      {"等待屏幕文本(登录, 10000)", true, "试运行：将等待屏幕上出现文本“登录”，最长 10000 毫秒"},
      {"点击屏幕图片(p.png,80)", true, "试运行：将在屏幕上查找图片 p.png（" + picture + "，相似度 80），点击它的中心"},
      {"点击屏幕图片(p.png)", true, "试运行：将在屏幕上查找图片 p.png（" + picture + "，相似度 90），点击它的中心"},
      {"等待屏幕图片(p.png,1500)", true,
       "试运行：将等待屏幕上出现图片 p.png（" + picture + "，相似度 90），最长 1500 毫秒"},
      {"点击屏幕图片(p.png,0,900,719,1279)", true,
       "试运行：将在屏幕上查找图片 p.png（" + picture + "，相似度 90，区域 0,900,719,1279），点击它的中心"},
      {"等待屏幕图片(p.png,1500,0,0,99,99)", true,
       "试运行：将等待屏幕上出现图片 p.png（" + picture + "，相似度 90，区域 0,0,99,99），最长 1500 毫秒"},
      {"点击屏幕颜色(FF8800|12,0,FFFFFF,95)", true, "试运行：将在屏幕上查找颜色 FF8800|12,0,FFFFFF（相似度 95），点击它的第一个点"},
      {"等待屏幕颜色(FF8800,1500,0,0,99,99)", true,
       "试运行：将等待屏幕上出现颜色 FF8800（相似度 90，区域 0,0,99,99），最长 1500 毫秒"},
      {"点击屏幕颜色(FF88)", false, "颜色串不对：第1个点的颜色“FF88”不是六位十六进制数（RRGGBB）"},
      {"点击屏幕图片(p.png,0,0,x,10)", false, "区域不对"},
      {"点击屏幕图片(missing.png)", false, "找不到图片文件：missing.png"},
      {"等待屏幕图片(fake.png,100)", false, "fake.png：不是 PNG 图片"},
      {"等待屏幕文本(设置,abc)", false, "参数的格式不对"},
      {"点击屏幕图片(p.png,0)", false, "参数的格式不对"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> said;
    ScriptContext context;
    context.scriptFolder = script.Folder();
    // Setting describeOnly makes this a dry run: the callback receives what the line would do, and
    // nothing goes to adb.
    context.describeOnly = [&said](const std::string& what) { said.push_back(what); };
    RecordedClient client;
    const LineRun run = RunLine(client, c.line, context);
    EXPECT_EQ(run.ok, c.ok);
    // A passing line must give exactly one description, which shows the default similarity of 90
    // when none is written. A failing line gives none, and `said` must appear inside its reason.
    if (c.ok) {
      EXPECT_EQ(said, std::vector<std::string>{c.said});
    } else {
      EXPECT_TRUE(said.empty());
      EXPECT_NE(LineFailureReason(run.failure).find(c.said), std::string::npos) << LineFailureReason(run.failure);
    }
    EXPECT_TRUE(client.Lines().empty());
  }
}

// A device whose every capture is `png`.
RecordedClient ScreenDevice(const std::string& png) {
  // The answerer fakes adb pull. When the capture's pull is sent, it writes `png` as jt.png in the
  // client's pull folder, and every other line gets an empty answer.
  RecordedClient client;
  AdbClient* adb = client.adb.get();
  // adb is captured as a raw pointer. Returning the client moves its unique_ptr, so the AdbClient
  // pointed to stays the same object.
  client.console->SetAnswerer([adb, png](const std::string& line) {
    if (line.find(" pull /sdcard/jt.png ") != std::string::npos) WriteWholeFile(adb->PullFolder() + "jt.png", png);
    return std::string();
  });
  return client;
}

// A light page with a red and a green button of one shape and one grey level (230,0,0 and
// 0,117,0), the green one first, and a second red one lower down; an orange dot with white to
// its right.
PngImage ButtonsPage() {
  // 200 by 160 with every byte set to 245, alpha included. fill writes only red, green and blue,
  // so alpha stays 245 everywhere.
  PngImage page{200, 160, std::vector<uint8_t>(200 * 160 * 4, 245)};
  auto fill = [&](int left, int top, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) {
        // The size_t cast makes the byte offset, (y × width + x) × 4, in unsigned size arithmetic
        // rather than int.
        uint8_t* p = &page.rgba[(static_cast<size_t>(y) * page.width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b;
      }
    }
  };
  // Each button is 40 by 20 with a 24 by 4 white bar 8 pixels in: green at (20,20), red at
  // (120,20) and (120,110). With GreyLevels' weights, red gives 230 × 76 / 255 ≈ 68.5 and green
  // gives 117 × 150 / 255 ≈ 68.8, so in grey the buttons look nearly alike.
  for (const auto& [x, y, r, g] : {std::tuple{20, 20, 0, 117}, std::tuple{120, 20, 230, 0}, std::tuple{120, 110, 230, 0}}) {
    fill(x, y, 40, 20, static_cast<uint8_t>(r), static_cast<uint8_t>(g), 0);
    fill(x + 8, y + 8, 24, 4, 255, 255, 255);
  }
  // Orange at (70,70) and white 12 pixels to its right at (82,70), the shape of the point string
  // "FF8800|12,0,FFFFFF".
  fill(70, 70, 1, 1, 0xFF, 0x88, 0x00);
  fill(82, 70, 1, 1, 0xFF, 0xFF, 0xFF);
  return page;
}

// The page's upper red button as red.png in `script`.
void PutRedButton(const PngImage& page, const PictureFolder& script) {
  // Takes 44 by 24 pixels from column 118 and row 108: the button placed at (120,110) with two
  // pixels of page on each side. The red button at (120,20) has identical pixels, so the template
  // matches either one.
  PngImage red{44, 24, {}};
  for (int y = 0; y < 24; ++y) {
    const auto row = page.rgba.begin() + ((108 + y) * page.width + 118) * 4;
    red.rgba.insert(red.rgba.end(), row, row + 44 * 4);
  }
  // The cut keeps the page's alpha of 245, so EncodePng writes it with alpha rather than as plain
  // RGB.
  WriteWholeFile(script.Folder() + PathSeparator() + "red.png", EncodePng(red));
}

// The template's first match is the upper red button. Its top-left is (118,18), so the tap goes to
// its centre, 118 + 44/2 = 140 and 18 + 24/2 = 30. The area starting at y = 60 finds the lower
// one, at 140,120. In the area 0,0,99,59 only the green button is left: it matches the shape fully
// but not the colour, so the line fails. A colour tap goes to the first point, so E60000 with
// white at +8,+8 lands on the lower button's corner, 120,110.
TEST(ScreenCommands, ColoursAndAreasDecideWhereATapGoes) {
  const PngImage page = ButtonsPage();
  PictureFolder script;
  PutRedButton(page, script);
  ScriptContext context;
  context.scriptFolder = script.Folder();
  const struct {
    const char* line;
    const char* tap;  // nullptr: the line fails with `reason`
    const char* reason;
  } cases[] = {
      // The red button, not the green one of the same grey before it; an area lower down
      // picks the second red one.
      {"点击屏幕图片(red.png)", "140 30", nullptr},
      {"点击屏幕图片(red.png,90,0,60,199,159)", "140 120", nullptr},
      {"等待屏幕图片(red.png,0,0,60,199,159)", nullptr, nullptr},
      {"点击屏幕图片(red.png,95,0,0,99,59)", nullptr,
       "原因：屏幕的区域(0,0,99,59)中没有找到图片：red.png（最相似处的相似度为 100，但颜色不同：颜色的相似度为 "},
      {"等待屏幕图片(red.png,0,0,0,99,59)", nullptr,
       "原因：等了 0 毫秒，屏幕的区域(0,0,99,59)中没有找到图片：red.png（最相似处的相似度为 100，但颜色不同"},
      {"点击屏幕颜色(FF8800|12,0,FFFFFF)", "70 70", nullptr},
      {"点击屏幕颜色(FF8800|12,0,FFFFFF,100,60,60,90,90)", "70 70", nullptr},
      {"点击屏幕颜色(E60000|8,8,FFFFFF,100,0,60,199,159)", "120 110", nullptr},
      {"等待屏幕颜色(FF8800|12,0,FFFFFF,0)", nullptr, nullptr},
      {"点击屏幕颜色(FF8800|12,0,000000)", nullptr, "原因：屏幕上没有找到颜色：FF8800|12,0,000000"},
      {"点击屏幕颜色(FF8800,90,0,0,60,60)", nullptr, "原因：屏幕的区域(0,0,60,60)中没有找到颜色：FF8800"},
      {"等待屏幕颜色(0000FF,0)", nullptr, "原因：等了 0 毫秒，屏幕上仍没有颜色：0000FF"},
      {"等待屏幕颜色(0000FF,0,1,2,3,4)", nullptr, "原因：等了 0 毫秒，屏幕的区域(1,2,3,4)中仍没有颜色：0000FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh device for each case, each serving the same encoded page on every capture.
    RecordedClient client = ScreenDevice(EncodePng(page));
    const LineRun run = RunLine(client, c.line, context);
    EXPECT_EQ(run.ok, c.reason == nullptr);
    const std::vector<std::string> lines = client.Lines();
    if (c.tap != nullptr) {
      ASSERT_FALSE(lines.empty());
      // The tap must be the last line sent, after the capture and its pull.
      EXPECT_EQ(lines.back(), client.Device() + " shell input tap " + c.tap);
    } else {
      // A failing line, or a wait that passes, must send no tap at all.
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.find("input tap") != std::string::npos; }),
                0);
    }
    if (c.reason != nullptr) {
      // rfind(reason, 0) makes this a starts-with test, so the picture cases leave the colour
      // similarity figure after their text unchecked.
      EXPECT_EQ(LineFailureReason(run.failure).rfind(c.reason, 0), 0u) << LineFailureReason(run.failure);
    }
  }
  // Without a capture.
  RecordedClient blind;
  // A client with no answerer never writes jt.png, so the colour line fails because there is no
  // capture.
  EXPECT_EQ(LineFailureReason(RunLine(blind, "点击屏幕颜色(FF8800)", context).failure),
            "原因：没有取到屏幕截图，无法查找颜色：FF8800");
}

// The emulator went away between the capture and the tap: the picture and colour lines fail
// with the client's reason, as a plain tap does, and nothing is tapped.
TEST(ScreenCommands, ATapThatIsNotSentFailsTheLookingLines) {
  const PngImage page = ButtonsPage();
  PictureFolder script;
  PutRedButton(page, script);
  ScriptContext context;
  context.scriptFolder = script.Folder();
  for (const char* line : {"点击屏幕图片(red.png)", "点击屏幕颜色(FF8800|12,0,FFFFFF)"}) {
    SCOPED_TRACE(line);
    RecordedClient client = ScreenDevice(EncodePng(page));
    // The connection handler answers every command as not sent, giving the reason that the line's
    // failure must carry.
    client.adb->SetConnectionHandler([](bool, const std::string&) {
      return CommandSent{false, "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它"};
    });
    const LineRun run = RunLine(client, line, context);
    EXPECT_FALSE(run.ok);
    // The failure must be kDeviceGone, with the handler's text after the reason prefix, and no tap
    // line may appear among the lines written.
    EXPECT_EQ(run.failure.kind, LineFailure::Kind::kDeviceGone);
    EXPECT_EQ(LineFailureReason(run.failure), "原因：模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它");
    for (const std::string& sent : client.Lines()) EXPECT_EQ(sent.find("input tap"), std::string::npos) << sent;
  }
}

// 安装应用 with a name that is not a whole path installs the APK beside the script (or in
// Wexil), as a picture is found; a name found nowhere fails the line before anything is sent.
TEST(ScriptCommands, AnApkIsLookedForBesideTheScript) {
  PictureFolder script;
  // Any file serves as the APK, because only its path reaches the install line.
  const std::string apk = script.Put("demo.apk", kFixtures + "rgb8.png");
  ScriptContext context;
  context.scriptFolder = script.Folder();
  for (const auto& [line, path] : {std::pair<std::string, std::string>{"安装应用(demo.apk)", apk},
                                   {"安装应用(other.apk)", ""},
                                   {"安装应用(" + apk + ")", apk}}) {
    SCOPED_TRACE(line);
    // adb says Success before the marker the install line echoes after it.
    RecordedClient client([](const std::string& sent) { return "Success\r\n" + sent.substr(sent.rfind(' ') + 1) + "\r\n"; });
    const LineRun run = RunLine(client, line, context);
    EXPECT_EQ(run.ok, !path.empty());
    if (path.empty()) {
      EXPECT_TRUE(client.Lines().empty());
      // An APK found nowhere names the folders looked in. Here the context has no program folder,
      // so only the script's folder is listed.
      EXPECT_EQ(LineFailureReason(run.failure), "原因：安装包文件不存在：other.apk（找过：" + script.Folder() + "）");
      continue;
    }
    ASSERT_EQ(client.Lines().size(), 1u);
    // Found by its bare name or given as a full path, the APK goes into the install line as its
    // full path, followed by the marker echo.
    EXPECT_EQ(client.Lines()[0], client.Device() + " install -r " + path + " & echo lingqiao-install-1");
  }
}

// A device whose UI dump shows 设置 from its `shownFrom`-th dump on.
RecordedClient LateTextDevice(int shownFrom, int* dumps) {
  RecordedClient client;
  AdbClient* adb = client.adb.get();
  // Counts each pull of ui.xml through `dumps`. From the shownFrom-th dump on, the single node
  // carries the wanted text; before that its text is "x".
  client.console->SetAnswerer([adb, shownFrom, dumps](const std::string& line) {
    if (line.find(" pull /sdcard/ui.xml ") == std::string::npos) return std::string();
    const bool shown = ++*dumps >= shownFrom;
    WriteWholeFile(adb->PullFolder() + "ui.xml",
                   std::string("<hierarchy><node text=\"") + (shown ? "\xE8\xAE\xBE\xE7\xBD\xAE" : "x") +
                       "\" bounds=\"[0,0][10,10]\" /></hierarchy>");
    return std::string();
  });
  return client;
}

TEST(ScreenCommands, TextWaitGoesOnOnceTheTextIsShownAndFailsWhenTimeRunsOut) {
  // Wall time is taken so the end of the test can show that the waits ran on the counting clock,
  // not on real sleeps.
  const auto start = std::chrono::steady_clock::now();
  {
    int dumps = 0;
    RecordedClient client = LateTextDevice(4, &dumps);
    const LineRun run = RunLine(client, "等待屏幕文本(设置,60000)", {});
    EXPECT_TRUE(run.ok);
    // Exactly four dumps: the wait ends at the first dump that shows the text.
    EXPECT_EQ(dumps, 4);
    EXPECT_LT(client.clock->PausedMs(), 60000);
  }
  {
    int dumps = 0;
    RecordedClient client = LateTextDevice(1000, &dumps);
    // Blanks around the timeout are accepted.
    const LineRun run = RunLine(client, "等待屏幕文本(设置, 2000 )", {});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(LineFailureReason(run.failure), "原因：等了 2000 毫秒，屏幕上仍没有文本：设置");
    // PausedMs reaching the timeout shows that the wait used its whole time before giving up.
    EXPECT_GE(client.clock->PausedMs(), 2000);
    // More than one dump shows that the wait looked again while the time ran.
    EXPECT_GT(dumps, 1);
  }
  {
    int dumps = 0;  // a wait of 0 looks once
    RecordedClient client = LateTextDevice(1, &dumps);
    EXPECT_TRUE(RunLine(client, "等待屏幕文本(设置,0)", {}).ok);
    EXPECT_EQ(dumps, 1);
  }
  // The counting clock never sleeps.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ScreenCommands, AStopEndsAWaitAtOnce) {
  int dumps = 0;
  RecordedClient client = LateTextDevice(1000, &dumps);
  // context keeps a pointer to this flag, so the flag must outlive the run.
  StopFlag stop{false};
  ScriptContext context;
  context.stop = &stop;
  // The device stops the run after its second dump.
  AdbClient* adb = client.adb.get();
  // Replaces LateTextDevice's answerer and captures dumps and stop by reference; both are locals
  // that live through the run.
  client.console->SetAnswerer([adb, &dumps, &stop](const std::string& line) {
    if (line.find(" pull /sdcard/ui.xml ") == std::string::npos) return std::string();
    // The stop is set during the second dump, so the wait must see it then and make no third dump.
    if (++dumps == 2) stop = true;
    WriteWholeFile(adb->PullFolder() + "ui.xml", "<hierarchy></hierarchy>");
    return std::string();
  });
  const LineRun run = RunLine(client, "等待屏幕文本(设置,3600000)", context);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(dumps, 2);
  // Under 2000 ms paused, against the 3,600,000 ms (one hour) allowed, shows that the stop ended
  // the wait, not the timeout.
  EXPECT_LT(client.clock->PausedMs(), 2000);
}

}  // namespace
}  // namespace lingqiao
