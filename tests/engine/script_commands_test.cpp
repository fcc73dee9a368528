// The command table and the line parser; the commands that look at the screen, through the
// recording console and the clock that does not wait.
#include "engine/script_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/screen_commands.h"
#include "engine/script_line.h"
#include "recorded_client.h"

namespace lingqiao {
namespace {

using testing::RecordedClient;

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
    const ParsedLine parsed = ParseScriptLine(c.line);
    EXPECT_EQ(parsed.matched, c.matched);
    EXPECT_EQ(parsed.name, c.name);
    EXPECT_EQ(parsed.arguments, c.arguments);
  }
}

TEST(CommandTable, RowsAreWholeAndDistinct) {
  std::set<std::string_view> names;
  std::set<int> places;
  for (const ScriptCommand& c : ScriptCommands()) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_TRUE(names.insert(c.name).second);
    EXPECT_TRUE(places.insert(c.treePosition).second);
    EXPECT_EQ(c.callFormat.rfind("调用格式：", 0), 0u);
    EXPECT_FALSE(c.Description().empty());
    EXPECT_NE(c.operation, nullptr);
    EXPECT_EQ(FindScriptCommand(c.name), &c);
    EXPECT_LE(c.arguments.minPieces, c.arguments.maxPieces);
  }
  EXPECT_EQ(FindScriptCommand("屏幕点机"), nullptr);
  EXPECT_EQ(ScriptCommands().size(), 15u);
  // The tree lists them by their places, which run from 1 without gaps.
  const std::vector<const ScriptCommand*> tree = CommandTreeOrder();
  for (size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(tree[i]->treePosition, static_cast<int>(i) + 1);
  EXPECT_EQ(tree[0]->name, "屏幕点击");
  EXPECT_EQ(tree[11]->name, "延时");
  EXPECT_EQ(ScriptCommands()[9].Description(), "可以点击屏幕所有可见文本.。已知海马玩模拟器不支持");
}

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
    const ScriptCommand* command = FindScriptCommand(c.commandOrOld);
    EXPECT_EQ(callFormat, command ? std::string(command->callFormat) : "old");
  }
}

// A folder of pictures for one test, removed afterwards.
class PictureFolder {
 public:
  PictureFolder() : path_(MakeUniqueFolder(TempFolder(), "lingqiao-pictures-")) {}
  ~PictureFolder() { RemoveFolder(path_); }
  std::string Folder() const { return path_.substr(0, path_.size() - 1); }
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
  LineRun run{};
  std::string callFormat;
  run.ok = ExecuteScriptLine(*client.adb, line, callFormat, false, context, &run.failure);
  return run;
}

TEST(ScreenCommands, ArgumentFormsThatFailBeforeAnythingIsSent) {
  const char* lines[] = {
      "等待屏幕文本(设置)",        "等待屏幕文本(设置,)",        "等待屏幕文本(设置,abc)",
      "等待屏幕文本(设置,-1)",     "等待屏幕文本(设置,1,2)",     "等待屏幕文本(,100)",
      "点击屏幕图片()",            "点击屏幕图片(a.png,0)",      "点击屏幕图片(a.png,101)",
      "点击屏幕图片(a.png,9x)",    "点击屏幕图片(a.png,1,2)",    "点击屏幕图片(,90)",
      "等待屏幕图片(a.png)",       "等待屏幕图片(a.png,soon)",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    RecordedClient client;
    const LineRun run = RunLine(client, line, {});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.failure.kind, LineFailure::Kind::kArguments);
    EXPECT_EQ(run.failure.callFormat, FindScriptCommand(ParseScriptLine(line).name)->callFormat);
    EXPECT_TRUE(client.Lines().empty());
  }
}

TEST(ScreenCommands, PictureFilesThatCannotBeUsedFailNamingTheFile) {
  PictureFolder script;
  PictureFolder program;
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
  EXPECT_EQ(looked, script.Folder());

  // Only in Wexil (made as a folder by hand), then in both: the script's folder wins.
  std::filesystem::create_directory(wexil);
  EXPECT_EQ(FindScriptFile("a.png", context, looked), "");
  EXPECT_EQ(looked, script.Folder() + "，" + wexil);
  WriteWholeFile(wexil + PathSeparator() + "a.png", "w");
  EXPECT_EQ(FindScriptFile("a.png", context, looked), wexil + PathSeparator() + "a.png");
  const std::string besideScript = script.Put("a.png", kFixtures + "rgb8.png");
  EXPECT_EQ(FindScriptFile("a.png", context, looked), besideScript);
  EXPECT_EQ(FindScriptFile(besideScript, ScriptContext{}, looked), besideScript);  // absolute
  std::filesystem::remove_all(wexil);
}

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
  EXPECT_EQ(client.Lines()[0], client.Device() + " shell screencap -p /sdcard/jt.png");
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
    context.describeOnly = [&said](const std::string& what) { said.push_back(what); };
    RecordedClient client;
    const LineRun run = RunLine(client, c.line, context);
    EXPECT_EQ(run.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(said, std::vector<std::string>{c.said});
    } else {
      EXPECT_TRUE(said.empty());
      EXPECT_NE(LineFailureReason(run.failure).find(c.said), std::string::npos) << LineFailureReason(run.failure);
    }
    EXPECT_TRUE(client.Lines().empty());
  }
}

// 安装应用 with a name that is not a whole path installs the APK beside the script (or in
// Wexil), as a picture is found; a name found nowhere fails the line before anything is sent.
TEST(ScriptCommands, AnApkIsLookedForBesideTheScript) {
  PictureFolder script;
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
      EXPECT_EQ(LineFailureReason(run.failure), "原因：安装包文件不存在：other.apk（找过：" + script.Folder() + "）");
      continue;
    }
    ASSERT_EQ(client.Lines().size(), 1u);
    EXPECT_EQ(client.Lines()[0], client.Device() + " install -r " + path + " & echo lingqiao-install-1");
  }
}

// A device whose UI dump shows 设置 from its `shownFrom`-th dump on.
RecordedClient LateTextDevice(int shownFrom, int* dumps) {
  RecordedClient client;
  AdbClient* adb = client.adb.get();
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
  const auto start = std::chrono::steady_clock::now();
  {
    int dumps = 0;
    RecordedClient client = LateTextDevice(4, &dumps);
    const LineRun run = RunLine(client, "等待屏幕文本(设置,60000)", {});
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(dumps, 4);
    EXPECT_LT(client.clock->PausedMs(), 60000);
  }
  {
    int dumps = 0;
    RecordedClient client = LateTextDevice(1000, &dumps);
    const LineRun run = RunLine(client, "等待屏幕文本(设置, 2000 )", {});
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(LineFailureReason(run.failure), "原因：等了 2000 毫秒，屏幕上仍没有文本：设置");
    EXPECT_GE(client.clock->PausedMs(), 2000);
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
  StopFlag stop{false};
  ScriptContext context;
  context.stop = &stop;
  // The device stops the run after its second dump.
  AdbClient* adb = client.adb.get();
  client.console->SetAnswerer([adb, &dumps, &stop](const std::string& line) {
    if (line.find(" pull /sdcard/ui.xml ") == std::string::npos) return std::string();
    if (++dumps == 2) stop = true;
    WriteWholeFile(adb->PullFolder() + "ui.xml", "<hierarchy></hierarchy>");
    return std::string();
  });
  const LineRun run = RunLine(client, "等待屏幕文本(设置,3600000)", context);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(dumps, 2);
  EXPECT_LT(client.clock->PausedMs(), 2000);
}

}  // namespace
}  // namespace lingqiao
