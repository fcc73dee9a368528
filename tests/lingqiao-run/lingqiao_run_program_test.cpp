// lingqiao-run as a user runs it: options, script encodings, output, exit codes. The dry runs
// need nothing else; the real runs go through the console host to the fake adb.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_adb_fixture.h"
#include "junit_reader.h"
#include "test_process_posix.h"
#include "unused_port.h"
#include "whole_png.h"
#include "text/encoding.h"
#include "version.h"

namespace lingqiao {
namespace {

using ProgramResult = test_process::Result;
using test_process::RunProgram;
namespace fs = std::filesystem;

// The program's output is UTF-8; the literals here are GBK.
std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

class LingqiaoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("lingqiao-run-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A script file with these bytes.
  std::string Script(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // The child's PATH holds no adb: "adb" in a console line can only be the adb given, never
  // a real one that would start a server on this machine. Nor does it ask whatever adb server
  // this machine runs whether its emulator is ready: no server answers at its port.
  ProgramResult Run(const std::vector<std::string>& args, int timeoutMs = 60000,
                    const std::function<int(const std::string&)>& onOutput = nullptr) {
    fs::create_directories(folder_ / "empty-path");
    return RunProgram(LINGQIAO_RUN_PROGRAM, args, {},
                      {.env = {{"PATH", (folder_ / "empty-path").string()},
                               {"ANDROID_ADB_SERVER_PORT", std::to_string(UnusedPort())}},
                       .timeoutMs = timeoutMs,
                       .onOutput = onOutput});
  }

  fs::path folder_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The lines of one device in a run on several, without their prefix.
std::vector<std::string> LinesOf(const std::string& text, const std::string& address) {
  std::vector<std::string> lines;
  const std::string prefix = "[" + address + "] ";
  for (const std::string& line : Lines(text)) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

// The closing capture's two lines, without the local path that ends the second.
void DropCapturePath(std::vector<std::string>& lines) {
  if (!lines.empty()) {
    const size_t at = lines.back().rfind(' ');
    if (at != std::string::npos) lines.back().resize(at);
  }
}

TEST_F(LingqiaoRun, HelpExplainsAndExitsZero) {
  const ProgramResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word : {"--device", "--adb", "--screenshot", "--junit", "--dry-run", "--version", "130"}) {
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
  EXPECT_NE(r.out.find(U("用法：")), std::string::npos);
}

TEST_F(LingqiaoRun, VersionNamesTheProjectsVersionAndNeedsNoScript) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--version", "--device", "127.0.0.1:6555"}}) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "lingqiao-run " LINGQIAO_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(LingqiaoRun, BadCommandLinesExitTwo) {
  const std::string script = Script("a.Wexil", "");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", script},
      {"--device"},
      {"--adb", "/usr/bin/adb2", script},
      {"--device", "1.2.3.4:5", "--device", "1.2.3.4:5", script},
      {(folder_ / "missing.Wexil").string()},
      {folder_.string()},  // a folder is no script
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "(nothing)" : args[0]);
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

constexpr char kAddress[] = "127.0.0.1:6555";

// A word left over beside an option that runs no script is an error, not passed over.
TEST_F(LingqiaoRun, OptionsThatRunNoScriptRefuseAWordBesides) {
  const std::string script = Script("script.Wexil", "模拟按键(3)\r\n");
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--version", "extra"}, "多余的参数：extra（--version 不运行脚本）"},
      {{"--list-emulators", script}, "（--list-emulators 不运行脚本）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(U(c.said)), std::string::npos) << r.err;
  }
}

// A report or a screenshot that could not be written is found before anything runs, as the
// other option errors are, not after the whole run.
TEST_F(LingqiaoRun, ReportsThatCannotBeWrittenExitTwoBeforeAnythingRuns) {
  const std::string script = Script("a.Wexil", "模拟按键(3)\r\n");
  std::ofstream(folder_ / "plain") << "x";
  fs::create_directories(folder_ / "folder.xml");
  const std::string missing = (folder_ / "missing" / "r.xml").string();
  const std::string underFile = (folder_ / "plain" / "r.xml").string();
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--junit", missing}, U("--junit 的报告文件 " + missing + " 无法写入：文件夹 ") + (folder_ / "missing").string() + U(" 不存在")},
      {{"--screenshot", missing}, U("--screenshot 的截图文件 " + missing + " 无法写入：文件夹")},
      {{"--junit", underFile}, (folder_ / "plain").string() + U(" 不是文件夹")},
      {{"--junit", (folder_ / "folder.xml").string()}, U("这是一个文件夹")},
      // Not even root may make a file in /sys.
      {{"--junit", "/sys/lingqiao-report.xml"}, U("无法在文件夹 /sys 中写入文件")},
      {{"--device", kAddress, "--device", "127.0.0.1:21503", "--screenshot", missing},
       U("--screenshot 的截图文件 ") + (folder_ / "missing" / "r-127.0.0.1_6555.xml").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    args.push_back("--dry-run");
    args.push_back(script);
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  // A report that could be written is looked at without leaving a file behind.
  const fs::path fine = folder_ / "fine.xml";
  EXPECT_EQ(Run({"--junit", fine.string(), "--screenshot", missing, script}).exitCode, 2);
  EXPECT_FALSE(fs::exists(fine));
}

// Command names are Chinese: a name in other letters is said to be one, not "no name".
TEST_F(LingqiaoRun, ANameInOtherLettersIsWarnedAsSuch) {
  const ProgramResult r = Run({"--dry-run", Script("a.Wexil", "foo(bar)\r\n说明ab(1)\r\n屏幕点击 (1,2)\r\n")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find(U("警告：第1行的“foo”不是命令名（命令名都是中文）：该行什么也不做就通过")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(U("警告：第2行的“说明ab”不是命令名（命令名都是中文）")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(U("警告：第3行在“(”前没有命令名")), std::string::npos) << r.err;
}

// A copy of the program in a folder without Orvane: an adb on PATH is taken and named; with
// none on PATH or in the SDK's folder, the run fails and says where adb.exe's place is.
TEST_F(LingqiaoRun, WithoutOrvaneAdbTheOneOnPathIsUsedOrItsPlaceIsNamed) {
  const fs::path program = folder_ / "program";
  fs::create_directories(program);
  const fs::path built = fs::path(LINGQIAO_RUN_PROGRAM).parent_path();
  for (const char* name : {"lingqiao-run", "lingqiao-console"}) fs::copy_file(built / name, program / name);
  const fs::path tools = folder_ / "tools";
  fs::create_directories(tools);
  fs::create_directories(folder_ / "empty-path");
  fs::create_symlink(built / "fake-adb" / "adb", tools / "adb");
  const std::string script = Script("a.Wexil", "模拟按键(3)\r\n");
  const std::string beside = (program / "Orvane" / "adb").string();
  const std::string home = folder_.string();  // holds no Android/Sdk

  const ProgramResult found =
      RunProgram(program / "lingqiao-run", {"--dry-run", script}, {},
                 {.env = {{"PATH", (folder_ / "empty-path").string() + ":" + tools.string()}, {"HOME", home}},
                  .timeoutMs = 60000});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_NE(found.err.find(U("未找到 " + beside + "，改用 PATH 中的 ADB：" + (tools / "adb").string())), std::string::npos)
      << found.err;

  const ProgramResult none = RunProgram(program / "lingqiao-run", {script}, {},
                                        {.env = {{"PATH", (folder_ / "empty-path").string()}, {"HOME", home}},
                                         .timeoutMs = 60000});
  EXPECT_EQ(none.exitCode, 2) << none.err;
  EXPECT_NE(none.err.find(U("未找到ADB程序：请把 adb放进 " + (program / "Orvane").string() + "/")), std::string::npos)
      << none.err;
}

TEST_F(LingqiaoRun, DryRunPrintsConsoleLinesAndLog) {
  const ProgramResult r =
      Run({"--dry-run", Script("a.Wexil", "屏幕点击(100,200)\r\n延时(5000)\r\n模拟按键(3)\r\n")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  DropCapturePath(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       U("START：开始执行代码"),
                       "> adb connect 127.0.0.1:6555",
                       "> adb -s 127.0.0.1:6555 shell input tap 100 200",
                       U("运行状态：正在执行第：1行代码"),
                       U("运行状态：正在执行第：2行代码"),
                       "> adb -s 127.0.0.1:6555 shell input keyevent 3",
                       U("运行状态：正在执行第：3行代码"),
                       U("运行状态：代码运行完成"),
                       U("END：代码执行完毕"),
                       "> adb -s 127.0.0.1:6555 shell screencap -p /sdcard/jt.png",
                       "> adb -s 127.0.0.1:6555 pull /sdcard/jt.png",
                   }));
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.seconds, 4.0);  // the dry run's clock does not wait
}

// With no device there is no screen: the dry run says what each line that would read it would
// look for, and goes on. What is wrong in the script itself still fails: a picture file that is
// not there, named with the folder looked in (the program's folder here has no Wexil folder, as
// the Linux package has none, and is not named).
TEST_F(LingqiaoRun, DryRunDescribesTheScreenCommandsAndGoesOn) {
  const std::string picture = (folder_ / "icon.png").string();
  fs::copy_file(LINGQIAO_SOURCE_DIR "/tests/engine/png/rgb8.png", picture);
  ProgramResult r = Run({"--dry-run", Script("a.Wexil",
                                             "点击屏幕文本(设置)\r\n等待屏幕文本(登录,10000)\r\n点击屏幕图片(icon.png)\r\n"
                                             "等待屏幕图片(icon.png,1500)\r\n模拟按键(4)\r\n")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  DropCapturePath(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       U("START：开始执行代码"),
                       U("试运行：将在屏幕上查找文本“设置”，点击它的中心"),
                       U("运行状态：正在执行第：1行代码"),
                       U("试运行：将等待屏幕上出现文本“登录”，最长 10000 毫秒"),
                       U("运行状态：正在执行第：2行代码"),
                       U("试运行：将在屏幕上查找图片 icon.png（" + picture + "，相似度 90），点击它的中心"),
                       U("运行状态：正在执行第：3行代码"),
                       U("试运行：将等待屏幕上出现图片 icon.png（" + picture + "，相似度 90），最长 1500 毫秒"),
                       U("运行状态：正在执行第：4行代码"),
                       "> adb -s 127.0.0.1:6555 shell input keyevent 4",
                       U("运行状态：正在执行第：5行代码"),
                       U("运行状态：代码运行完成"),
                       U("END：代码执行完毕"),
                       "> adb -s 127.0.0.1:6555 shell screencap -p /sdcard/jt.png",
                       "> adb -s 127.0.0.1:6555 pull /sdcard/jt.png",
                   }));
  EXPECT_EQ(r.err, "");

  r = Run({"--dry-run", Script("p.Wexil", "点击屏幕图片(missing.png,80)\r\n模拟按键(4)\r\n")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(U("原因：找不到图片文件：missing.png（找过：") + folder_.string() + U("/）")), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("keyevent 4"), std::string::npos);
  EXPECT_NE(r.err.find(U("127.0.0.1:6555：第1行代码运行出错：点击屏幕图片(missing.png,80)")), std::string::npos)
      << r.err;
}

// An APK named by its file name is installed from beside the script, by its whole path: the
// console runs adb in adb's own folder, where a path relative to the user's folder means nothing.
TEST_F(LingqiaoRun, AnApkBesideTheScriptIsInstalledByItsWholePath) {
  fs::create_directories(folder_ / "scripts");
  Script("scripts/a.Wexil", "安装应用(demo.apk)\r\n");
  Script("scripts/demo.apk", "PK");
  const ProgramResult r =
      RunProgram(LINGQIAO_RUN_PROGRAM, {"--dry-run", "scripts/a.Wexil"}, {},
                 {.cwd = folder_, .env = {{"PATH", (folder_ / "empty-path").string()}}, .timeoutMs = 60000});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The dry run has no adb to answer whether it installed: it says what it would install.
  EXPECT_NE(r.out.find(U("试运行：将安装 ") + (folder_ / "scripts" / "demo.apk").string() + U("，adb 回答 Success 才算装上\n")),
            std::string::npos)
      << r.out;
}

// Escape sequences in a script reach neither stream as such, and a line of 100 KB makes a
// short reason on both: the same cut, the same length told.
TEST_F(LingqiaoRun, ScriptTextReachesTheTerminalWrittenOutAndCut) {
  ProgramResult r = Run({"--dry-run", Script("e.Wexil", "屏幕点击(1,2)\x1b[31m\r\n执行命令(echo \x1b]0;title\x07)\r\n"
                                                         "点击屏幕文本(a\x1b[31mb)\r\n点击屏幕图片(c\x1b[31md.png)\r\n")});
  EXPECT_EQ(r.exitCode, 1);
  for (const std::string* stream : {&r.out, &r.err}) {
    EXPECT_EQ(stream->find('\x1b'), std::string::npos) << *stream;
    EXPECT_EQ(stream->find('\x07'), std::string::npos) << *stream;
  }
  EXPECT_NE(r.out.find("> echo \\x1b]0;title\\x07"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(U("文本“a\\x1b[31mb”")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(U("原因：找不到图片文件：c\\x1b[31md.png")), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(U("第4行代码运行出错：点击屏幕图片(c\\x1b[31md.png)")), std::string::npos) << r.err;

  // A line of 100 KB: what the dry run says of it, the reason it fails for, the summary.
  const std::string text(100000, 'a');
  r = Run({"--dry-run", Script("l.Wexil", "点击屏幕文本(" + text + ")\r\n点击屏幕图片(" + text + ")\r\n")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_LT(r.out.size(), 3000u);
  EXPECT_LT(r.err.size(), 2000u);
  EXPECT_NE(r.out.find(U("原因：找不到图片文件：aaa")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(U("…（共 ")), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(U("…（共 100014 字节）")), std::string::npos) << r.err;
}

TEST_F(LingqiaoRun, Utf8ScriptIsConvertedWithANote) {
  const std::string gbk = "模拟按键(3)\r\n高级文本输入(你好)\r\n";
  for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(prefix.empty() ? "without byte-order mark" : "with byte-order mark");
    const ProgramResult asGbk = Run({"--dry-run", Script("g.Wexil", gbk)});
    const ProgramResult asUtf8 = Run({"--dry-run", Script("u.Wexil", prefix + U(gbk))});
    EXPECT_EQ(asUtf8.exitCode, 0);
    EXPECT_EQ(Lines(asUtf8.out).size(), Lines(asGbk.out).size());
    EXPECT_NE(asUtf8.out.find("keyevent 3"), std::string::npos);
    EXPECT_NE(asUtf8.out.find(U("'你好'")), std::string::npos);
    EXPECT_NE(asUtf8.err.find("UTF-8"), std::string::npos);
    EXPECT_EQ(asGbk.err, "");
  }
}

TEST_F(LingqiaoRun, LoneLineFeedsAreTakenAsLineEndsWithANote) {
  const ProgramResult r = Run({"--dry-run", Script("a.Wexil", "模拟按键(3)\n模拟按键(4)\n")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("keyevent 3"), std::string::npos);
  EXPECT_NE(r.out.find("keyevent 4"), std::string::npos);
  EXPECT_NE(r.out.find(U("正在执行第：2行代码")), std::string::npos);
  EXPECT_NE(r.err.find("CR LF"), std::string::npos);
}

TEST_F(LingqiaoRun, SeveralDevicesRunSideBySideWithPrefixes) {
  const ProgramResult r = Run({"--dry-run", "--device", kAddress, "--device", "127.0.0.1:21503",
                             Script("a.Wexil", "模拟按键(3)\r\n")});
  EXPECT_EQ(r.exitCode, 0);
  for (const std::string& address : {std::string(kAddress), std::string("127.0.0.1:21503")}) {
    std::vector<std::string> lines = LinesOf(r.out, address);
    DropCapturePath(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         U("START：开始执行代码"),
                         "> adb -s " + address + " shell input keyevent 3",
                         U("运行状态：正在执行第：1行代码"),
                         U("运行状态：代码运行完成"),
                         U("END：代码执行完毕"),
                         "> adb -s " + address + " shell screencap -p /sdcard/jt.png",
                         "> adb -s " + address + " pull /sdcard/jt.png",
                     }));
  }
  EXPECT_EQ(Lines(r.out).size(), 14u);  // every line names its device
}

TEST_F(LingqiaoRun, EmptyCaptureWritesNoFileAndWarns) {
  const fs::path shot = folder_ / "shot.png";
  const ProgramResult r = Run({"--dry-run", "--screenshot", shot.string(), Script("a.Wexil", "")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_NE(r.err.find(shot.string()), std::string::npos);
}

// --- Real runs, through the console host, against the fake adb. -------------------------

class LingqiaoRunFakeAdb : public LingqiaoRun {
 protected:
  std::string Adb() const { return FakeAdbFixture::AdbProgram().string(); }
  FakeAdbFixture fake_;
};

bool Called(const std::vector<std::vector<std::string>>& calls,
            const std::vector<std::string>& args) {
  for (const auto& call : calls) {
    if (std::vector<std::string>(call.begin() + 1, call.end()) == args) return true;
  }
  return false;
}

const std::string& kPicture = testing::kWholePng;

TEST_F(LingqiaoRunFakeAdb, StartsConnectsRunsAndSavesTheScreenshot) {
  const fs::path png = folder_ / "screen.png";
  std::ofstream(png, std::ios::binary) << kPicture;
  fake_.WriteRules({{.args = {"-s", kAddress, "pull", "/sdcard/jt.png", "**"},
                     .pullFrom = PathToUtf8(png)}});
  const fs::path shot = folder_ / "shot.png";
  const ProgramResult r = Run({"--adb", Adb(), "--screenshot", shot.string(),
                             Script("a.Wexil", "屏幕点击(100,200)\r\n")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              U("正在开启ADB服务"),
                              U("开启ADB服务成功，开始连接"),
                              U("连接成功！"),
                              U("软件提示：连接成功：127.0.0.1:6555"),
                              U("START：开始执行代码"),
                              U("运行状态：正在执行第：1行代码"),
                              U("运行状态：代码运行完成"),
                              U("END：代码执行完毕"),
                          }));
  EXPECT_TRUE(Called(fake_.ReadCalls(), {"-s", kAddress, "shell", "input", "tap", "100", "200"}));
  std::ifstream in(shot, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, kPicture);
}

TEST_F(LingqiaoRunFakeAdb, AnAdbThatIsMissingExitsTwoBeforeAnythingStarts) {
  // Not replaced in silence by whatever "adb" the console would find on its own.
  const fs::path missing = folder_ / "nowhere" / "adb";
  const ProgramResult r = Run({"--adb", missing.string(), Script("a.Wexil", "模拟按键(3)\r\n")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(missing.string()), std::string::npos);
  EXPECT_TRUE(fake_.ReadCalls().empty());
}

TEST_F(LingqiaoRunFakeAdb, ADeviceThatDoesNotConnectIsSkipped) {
  fake_.WriteRules({{.args = {"connect", "127.0.0.1:21503"},
                     .stdoutText = "failed to connect to '127.0.0.1:21503': Connection refused\n"}});
  const ProgramResult r = Run({"--adb", Adb(), "--device", kAddress, "--device", "127.0.0.1:21503",
                             Script("a.Wexil", "模拟按键(3)\r\n")});
  EXPECT_EQ(r.exitCode, 1);
  const auto good = LinesOf(r.out, kAddress);
  EXPECT_NE(std::find(good.begin(), good.end(), U("END：代码执行完毕")), good.end());
  const auto bad = LinesOf(r.out, "127.0.0.1:21503");
  EXPECT_EQ(bad, (std::vector<std::string>{U("正在开启ADB服务"), U("开启ADB服务成功，开始连接"),
                                           U("连接模拟器端口：127.0.0.1:21503 失败")}));
  EXPECT_NE(r.err.find(U("127.0.0.1:21503：连接失败")), std::string::npos) << r.err;
  const auto calls = fake_.ReadCalls();
  EXPECT_FALSE(Called(calls, {"-s", "127.0.0.1:21503", "shell", "input", "keyevent", "3"}));
  // One server for both devices, started once.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const auto& call) { return call.size() == 2 && call[1] == "start-server"; }),
            1);
}

TEST_F(LingqiaoRunFakeAdb, CtrlCEndsTheRunAtOnce) {
  const fs::path report = folder_ / "report.xml";
  const ProgramResult r = Run({"--adb", Adb(), "--junit", report.string(),
                             Script("a.Wexil", "延时(60000)\r\n模拟按键(3)\r\n")},
                            30000, [](const std::string& out) {
                              return out.find(U("START：")) != std::string::npos ? SIGINT : 0;
                            });
  EXPECT_EQ(r.exitCode, 130);
  ASSERT_GE(r.signalSeconds, 0);
  EXPECT_LT(r.seconds - r.signalSeconds, 1.0);  // not the minute the script asked for
  const auto calls = fake_.ReadCalls();
  EXPECT_FALSE(Called(calls, {"-s", kAddress, "shell", "input", "keyevent", "3"}));
  EXPECT_FALSE(Called(calls, {"kill-server"}));  // the server stays
  EXPECT_NE(r.err.find("Ctrl-C"), std::string::npos);
  // Not the END line of a run that finished.
  EXPECT_EQ(r.out.find(U("END：")), std::string::npos) << r.out;
  // The report still comes, the run skipped where it stood.
  EXPECT_NE(testing::ReadJUnitReport(report.string())
                .find(U("      skipped message=\"已中断（Ctrl-C）：停在第1行：延时(60000)\" \"\"\n")),
            std::string::npos);
}

// An adb that never answers, nor ends, nor lets what it started end: the run gives up on it (or
// is stopped, or killed), and when the program has ended, nothing it started is left running.
TEST_F(LingqiaoRun, AHungAdbEndsWithTheProgram) {
  const fs::path hung = folder_ / "hung" / "adb";
  fs::create_directories(hung.parent_path());
  test_process::WriteScript(hung, "#!/bin/sh\n/bin/sleep 1000 &\nexec /bin/sleep 1000\n");
  const std::string script = Script("a.Wexil", "模拟按键(3)\r\n");
  fs::create_directories(folder_ / "empty-path");
  const std::string marker = "LINGQIAO_TEST_MARK=" + folder_.string();
  const std::string markerValue = marker.substr(marker.find('=') + 1);
  const struct {
    const char* name;
    int signal;
    int exitCode;
  } cases[] = {{"given up on", 0, 2}, {"SIGTERM", SIGTERM, 143}, {"Ctrl-C", SIGINT, 130},
               // No handler runs: the console sees its reader gone and ends what it runs itself.
               {"SIGKILL", SIGKILL, 128 + SIGKILL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = RunProgram(
        LINGQIAO_RUN_PROGRAM, {"--adb", hung.string(), script}, {},
        {.env = {{"PATH", (folder_ / "empty-path").string()}, {"LINGQIAO_TEST_MARK", markerValue}},
         .timeoutMs = 60000,
         .onOutput = [&](const std::string& out) {
           return out.find(U("正在开启ADB服务")) != std::string::npos ? c.signal : 0;
         }});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (c.signal == 0) {
      EXPECT_NE(r.out.find(U("ADB开启失败")), std::string::npos) << r.out;
    }
    std::string left;
    for (const int pid : test_process::ProcessesLeftWith(marker)) {
      left += std::to_string(pid) + " " + test_process::CommandLineOf(pid) + "\n";
      kill(pid, SIGKILL);
    }
    EXPECT_EQ(left, "");
  }
}

TEST_F(LingqiaoRun, AScriptThatCannotBeReadIsAnErrorOnEveryDeviceOfTheReport) {
  const fs::path report = folder_ / "report.xml";
  const ProgramResult r = Run({"--junit", report.string(), "--device", kAddress, "--device", "127.0.0.1:21503",
                             (folder_ / "missing.Wexil").string()});
  EXPECT_EQ(r.exitCode, 2);
  const std::string read = testing::ReadJUnitReport(report.string());
  const std::string error = "      error message=\"" + U("无法读取脚本文件 ") + (folder_ / "missing.Wexil").string() +
                            "\" type=\"script\" \"\"\n";
  EXPECT_NE(read.find(U("testsuites errors=\"2\" failures=\"0\"")), std::string::npos) << read;
  EXPECT_NE(read.find(error), std::string::npos) << read;
}

}  // namespace
}  // namespace lingqiao
