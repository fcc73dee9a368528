// Script lines and whole runs through Debian's adb against simulated emulators, each effect
// read back from the simulator's journal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <png.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>
#include <utility>

#include "device/adb_client.h"
#include "platform/file_system.h"
#include "engine/png_image.h"
#include "engine/reporter.h"
#include "engine/script_line.h"
#include "engine/run_session.h"
#include "junit_reader.h"
#include "simulated_emulators.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

using Lines = std::vector<std::string>;

// A run of the lines with the script's context, as the programs run one.
RunOutcome RunLines(AdbClient& adb, Reporter& reporter, std::string_view script, ScriptContext context = {}) {
  RunSteps steps;
  steps.context = std::move(context);
  return RunSession(adb, reporter, std::move(steps)).Run(script);
}

// What the lines said: the output without the START and END lines around every run.
Lines OutputOfTheLines(const RecordingReporter& reporter) {
  Lines lines;
  for (const std::string& line : reporter.OutputLines()) {
    if (line != "START：开始执行代码" && line != "END：代码执行完毕") lines.push_back(line);
  }
  return lines;
}

std::string Effect(const SimulatedEmulators& sim, const std::string& what) {
  return "{\"port\":" + std::to_string(sim.Ports().at(0)) + "," + what + "}";
}

// A client connected to the first simulated device.
std::unique_ptr<AdbClient> Connected(const SimulatedEmulators& sim, size_t device = 0) {
  auto adb = std::make_unique<AdbClient>();
  EXPECT_TRUE(adb->StartServer(SimulatedEmulators::AdbPath()));
  adb->SetDeviceAddress(sim.Address(device));
  EXPECT_TRUE(adb->ConnectDevice());
  return adb;
}

// The effects a script line leaves on the first device.
Lines EffectsOfLine(const SimulatedEmulators& sim, AdbClient& adb, const std::string& line,
                    bool expectEffect = true, bool expectResult = true) {
  const size_t before = sim.Effects(0).size();
  EXPECT_EQ(ExecuteScriptLine(adb, line), expectResult) << GbkToUtf8(line);
  const Lines all = expectEffect ? sim.EffectsAfter(0, before) : sim.EffectsAfter(0, before, 1500);
  return Lines(all.begin() + static_cast<long>(before), all.end());
}

// The first node's bounds in a UI dump whose text is `textUtf8`: left, top, right, bottom.
std::vector<int> BoundsOf(const std::string& dumpUtf8, const std::string& textUtf8) {
  const size_t node = dumpUtf8.find("text=\"" + textUtf8 + "\"");
  const size_t bounds = dumpUtf8.find("bounds=\"", node);
  int l = 0, t = 0, r = 0, b = 0;
  if (node == std::string::npos || bounds == std::string::npos ||
      std::sscanf(dumpUtf8.c_str() + bounds, "bounds=\"[%d,%d][%d,%d]\"", &l, &t, &r, &b) != 4) {
    return {};
  }
  return {l, t, r, b};
}

// The tap point of the first node with this text in a UI dump: half the size back from the
// right and bottom edges.
std::string CentreOf(const std::string& dumpUtf8, const std::string& textUtf8) {
  const std::vector<int> b = BoundsOf(dumpUtf8, textUtf8);
  if (b.empty()) return "<not on screen>";
  return "[" + std::to_string(b[2] - (b[2] - b[0]) / 2) + "," + std::to_string(b[3] - (b[3] - b[1]) / 2) + "]";
}

TEST(EndToEnd, ConnectsFirstWithConnectedThenAlready) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  AdbClient adb;
  ASSERT_TRUE(adb.StartServer(SimulatedEmulators::AdbPath()));
  adb.SetDeviceAddress(sim.Address(0));
  std::string error;
  EXPECT_FALSE(adb.Connect(error)) << "a fresh connection is not yet counted";
  EXPECT_NE(error.find("connected to " + sim.Address(0)), std::string::npos) << error;
  EXPECT_TRUE(adb.Connect(error));
  EXPECT_TRUE(adb.ConnectDevice());
}

TEST(EndToEnd, EveryScriptCommandReachesTheDevice) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  const std::string apk = (sim.Folder() / "lingqiaodemo.apk").string();
  WriteWholeFile(apk, "PK" + std::string(69998, 'k'));

  EXPECT_EQ(EffectsOfLine(sim, *adb, "模拟按键(3)"), (Lines{Effect(sim, "\"key\":3")}));
  const std::string settings = CentreOf(adb->DumpUi(), "\xE8\xAE\xBE\xE7\xBD\xAE");  // 设置
  EXPECT_EQ(EffectsOfLine(sim, *adb, "点击屏幕文本(设置)"), (Lines{Effect(sim, "\"tap\":" + settings)}));
  EXPECT_EQ(EffectsOfLine(sim, *adb, "模拟按键(4)"), (Lines{Effect(sim, "\"key\":4")}));
  EXPECT_EQ(EffectsOfLine(sim, *adb, "点击屏幕文本(没有这个)", false, false), Lines{});

  struct Case {
    std::string line;
    Lines effects;
  } cases[] = {
      {"屏幕点击(100,200)", {Effect(sim, "\"tap\":[100,200]")}},
      {"屏幕点击(100, 200)", {Effect(sim, "\"tap\":[100,200]")}},
      {"屏幕滑动(1,2,3,4)", {Effect(sim, "\"swipe\":[1,2,3,4,100]")}},
      {"运行应用(com.android.browser,com.android.browser.BrowserActivity)",
       {Effect(sim, "\"start\":\"com.android.browser/com.android.browser.BrowserActivity\"")}},
      {"安装应用(" + apk + ")", {Effect(sim, "\"install\":\"lingqiaodemo\"")}},
      {"清除应用数据(lingqiaodemo)", {Effect(sim, "\"clear\":\"lingqiaodemo\"")}},
      {"卸载应用(lingqiaodemo)", {Effect(sim, "\"uninstall\":\"lingqiaodemo\"")}},
      {"文本输入(hello)", {Effect(sim, "\"text\":\"hello\"")}},
      {"高级文本输入(你好)", {Effect(sim, "\"text\":\"\xE4\xBD\xA0\xE5\xA5\xBD\"")}},
      {"模拟按键(4)", {Effect(sim, "\"key\":4")}},
      {"执行命令(adb -s " + sim.Address(0) + " shell input keyevent 3)", {Effect(sim, "\"key\":3")}},
  };
  for (const Case& c : cases) EXPECT_EQ(EffectsOfLine(sim, *adb, c.line), c.effects) << GbkToUtf8(c.line);

  const size_t before = sim.Effects(0).size();
  EXPECT_EQ(EffectsOfLine(sim, *adb, "延时(300)", false), Lines{});
  EXPECT_EQ(sim.Effects(0).size(), before);
}

TEST(EndToEnd, TextsArriveAsTyped) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  struct Case {
    std::string line, typed;
  } cases[] = {
      {"文本输入(a b)", "a b"},
      {"文本输入(it's)", "it's"},
      {"文本输入(x&y|z)", "x&y|z"},
      {"文本输入(50%soff)", "50 off"},
      {"文本输入(%PATH%)", "%PATH%"},
      {"文本输入(say \"hi\")", "say \\\"hi\\\""},
      {"高级文本输入(a b&c'd)", "a b&c'd"},
      {"高级文本输入(灵桥 100%)", "\xE7\x81\xB5\xE6\xA1\xA5 100%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EffectsOfLine(sim, *adb, c.line), (Lines{Effect(sim, "\"text\":\"" + c.typed + "\"")})) << GbkToUtf8(c.line);

  // Without the keyboard app nothing is typed.
  EXPECT_EQ(EffectsOfLine(sim, *adb, "卸载应用(com.android.adbkeyboard)"),
            (Lines{Effect(sim, "\"uninstall\":\"com.android.adbkeyboard\"")}));
  EXPECT_EQ(EffectsOfLine(sim, *adb, "高级文本输入(abc)", false), Lines{});
}

TEST(EndToEnd, CaptureGivesTheScenesPicture) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  const std::string png = adb->CaptureScreen();
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\xD0\0\0\x05\x00", 8)) << "720 x 1280";
  EXPECT_FALSE(FileExists(adb->PullFolder() + "jt.png"));
}

TEST(EndToEnd, ARunOnADeviceThatDropsItsConnectionStillEnds) {
  SimulatedEmulators sim(1, {"--drop-after", "6"});
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  std::string script;
  for (int i = 1; i <= 8; ++i) script += "屏幕点击(" + std::to_string(i) + ",1)\r\n";
  RecordingReporter reporter(false);
  const RunOutcome outcome = RunSession(*adb, reporter).Run(script);
  EXPECT_EQ(outcome.end, RunOutcome::End::kCompleted);
  ASSERT_FALSE(reporter.OutputLines().empty());
  EXPECT_EQ(reporter.OutputLines().back(), "END：代码执行完毕");
}

// lingqiao-run's exit code and its output on standard output and error, together.
int RunProgram(const std::string& commandLine, std::string& output) {
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EndToEnd, RunnerOnThreeDevicesWithOneAbsentAndItsReport) {
  SimulatedEmulators sim(2);
  ASSERT_TRUE(sim.Ready());
  const std::string script = (sim.Folder() / "taps.Wexil").string();
  WriteWholeFile(script, "屏幕点击(10,20)\r\n屏幕点击(30,40)\r\n");
  const std::string report = (sim.Folder() / "report.xml").string();
  const std::string absent = "127.0.0.1:" + std::to_string(UnusedPort());
  std::string output;
  const int code = RunProgram(ProgramFolder() + "/lingqiao-run --junit " + report + " --device " + sim.Address(0) +
                                  " --device " + sim.Address(1) + " --device " + absent + " " + script,
                              output);
  EXPECT_EQ(code, 1) << output;
  EXPECT_NE(output.find(absent), std::string::npos) << output;
  std::string expected =
      "testsuites errors=\"1\" failures=\"0\" name=\"lingqiao-run\" skipped=\"0\" tests=\"3\" time=<s>\n";
  for (size_t d = 0; d < 2; ++d) {
    const std::string port = std::to_string(sim.Ports()[d]);
    EXPECT_EQ(sim.Effects(d), (Lines{"{\"port\":" + port + ",\"tap\":[10,20]}", "{\"port\":" + port + ",\"tap\":[30,40]}"}));
    const std::string address = sim.Address(d);
    expected += "  testsuite errors=\"0\" failures=\"0\" name=\"" + address +
                "\" skipped=\"0\" tests=\"1\" time=<s> timestamp=<t>\n"
                "    testcase classname=\"" + address + "\" name=\"taps.Wexil\" time=<s> \"\"\n"
                "    system-out \"正在开启ADB服务\\n开启ADB服务成功，开始连接\\n连接成功！\\n软件提示：连接成功：" +
                address + "\\nSTART：开始执行代码\\nEND：代码执行完毕\"\n";
  }
  expected += "  testsuite errors=\"1\" failures=\"0\" name=\"" + absent +
              "\" skipped=\"0\" tests=\"1\" time=<s> timestamp=<t>\n"
              "    testcase classname=\"" + absent + "\" name=\"taps.Wexil\" time=<s>\n"
              "      error message=\"连接失败，未运行\" type=\"connection\" \"连接模拟器端口：" + absent + " 失败\"\n"
              "    system-out \"正在开启ADB服务\\n开启ADB服务成功，开始连接\\n连接模拟器端口：" + absent + " 失败\"\n";
  EXPECT_EQ(testing::ReadJUnitReport(report), GbkToUtf8(expected));
}

// --pace done waits for each command's end instead of the fixed pauses: the same lines reach
// the device in the same order, the output is the same, and a failing line fails alike.
TEST(EndToEnd, TheRunnerPacedByTheCommandsEndsDoesWhatThePausesDo) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  const std::string script = (sim.Folder() / "paced.Wexil").string();
  WriteWholeFile(script, "屏幕点击(10,20)\r\n屏幕滑动(1,2,3,4)\r\n模拟按键(4)\r\n文本输入(abc)\r\n"
                         "点击屏幕文本(设置)\r\n屏幕点击(1)\r\n模拟按键(3)\r\n");
  std::map<std::string, std::string> outputs;
  std::map<std::string, Lines> effects;
  for (const char* pace : {"pauses", "done"}) {
    SCOPED_TRACE(pace);
    const size_t before = sim.Effects(0).size();
    std::string output;
    EXPECT_EQ(RunProgram(ProgramFolder() + "/lingqiao-run --pace " + pace + " --device " + sim.Address(0) + " " + script,
                         output),
              1)
        << output;
    outputs[pace] = output;
    const Lines all = sim.Effects(0);
    effects[pace] = Lines(all.begin() + static_cast<long>(before), all.end());
  }
  EXPECT_EQ(outputs["done"], outputs["pauses"]);
  EXPECT_EQ(effects["done"], effects["pauses"]);
  ASSERT_FALSE(effects["done"].empty());
  EXPECT_EQ(effects["done"].front(), Effect(sim, "\"tap\":[10,20]"));
  EXPECT_NE(outputs["done"].find(GbkToUtf8("**错误：6行代码运行出错")), std::string::npos) << outputs["done"];
  std::string refused;
  EXPECT_EQ(RunProgram(ProgramFolder() + "/lingqiao-run --pace fast " + script, refused), 2);
  EXPECT_NE(refused.find(GbkToUtf8("选项 --pace 的取值应是 pauses 或 done：fast")), std::string::npos) << refused;
}

TEST(EndToEnd, TheReportNamesTheFailingLine) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  const std::string script = (sim.Folder() / "menu.Wexil").string();
  WriteWholeFile(script, "模拟按键(3)\r\n点击屏幕文本(<没有 & \"这个\">)\r\n模拟按键(4)\r\n");
  const std::string report = (sim.Folder() / "report.xml").string();
  std::string output;
  const int code = RunProgram(ProgramFolder() + "/lingqiao-run --junit=" + report + " --device " + sim.Address(0) +
                                  " " + script,
                              output);
  EXPECT_EQ(code, 1) << output;
  const std::string address = sim.Address(0);
  EXPECT_EQ(testing::ReadJUnitReport(report),
            GbkToUtf8("testsuites errors=\"0\" failures=\"1\" name=\"lingqiao-run\" skipped=\"0\" tests=\"1\" time=<s>\n"
                      "  testsuite errors=\"0\" failures=\"1\" name=\"" + address +
                      "\" skipped=\"0\" tests=\"1\" time=<s> timestamp=<t>\n"
                      "    testcase classname=\"" + address + "\" name=\"menu.Wexil\" time=<s>\n"
                      "      failure message=\"第2行代码运行出错：点击屏幕文本(<没有 & \\\"这个\\\">)\" type=\"line\" \"" +
                      script + ":2: 点击屏幕文本(<没有 & \\\"这个\\\">)\"\n"
                      "    system-out \"正在开启ADB服务\\n开启ADB服务成功，开始连接\\n连接成功！\\n软件提示：连接成功：" +
                      address + "\\nSTART：开始执行代码\\n**错误：2行代码运行出错\\n"
                      "原因：屏幕上没有找到文本：<没有 & \\\"这个\\\">\\nEND：代码执行完毕\"\n"));
}

TEST(EndToEnd, KeyboardTextIsTypedOnEachDeviceItsOwn) {
  // With two devices connected, adb refuses a device line that names none.
  SimulatedEmulators sim(2);
  ASSERT_TRUE(sim.Ready());
  const std::string script = (sim.Folder() / "typing.Wexil").string();
  WriteWholeFile(script, "高级文本输入(你好 世界 & 'x' \"y\")\r\n");
  std::string output;
  const int code = RunProgram(ProgramFolder() + "/lingqiao-run --device " + sim.Address(0) + " --device " +
                                  sim.Address(1) + " " + script,
                              output);
  EXPECT_EQ(code, 0) << output;
  for (size_t d = 0; d < 2; ++d) {
    const std::string port = std::to_string(sim.Ports()[d]);
    EXPECT_EQ(sim.Effects(d),
              (Lines{"{\"port\":" + port + ",\"text\":\"\xE4\xBD\xA0\xE5\xA5\xBD \xE4\xB8\x96\xE7\x95\x8C & 'x' \\\"y\\\"\"}"}));
  }
}

TEST(EndToEnd, TheDemoScriptRunsThrough) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  const std::string shot = (sim.Folder() / "demo.png").string();
  std::string output;
  const int code = RunProgram(ProgramFolder() + "/lingqiao-run --device " + sim.Address(0) + " --screenshot " +
                                  shot + " " + LINGQIAO_SOURCE_DIR "/examples/demo.Wexil",
                              output);
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("END"), std::string::npos) << output;
  EXPECT_EQ(ReadWholeFile(shot).substr(1, 3), "PNG");
}

// A rectangle of a picture, written as a PNG file with libpng's own writer.
bool WritePngCut(const PngImage& screen, int left, int top, int width, int height, const std::string& path) {
  std::vector<uint8_t> rgba;
  for (int y = top; y < top + height; ++y) {
    const auto row = screen.rgba.begin() + (static_cast<long>(y) * screen.width + left) * 4;
    rgba.insert(rgba.end(), row, row + width * 4);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// A template cut from the simulator's own screenshot (the settings icon with its label) is
// found there and its centre tapped: by the interpreter with the script's folder, and by
// lingqiao-run, which looks beside the script file.
TEST(EndToEnd, APictureCutFromTheScreenIsTappedAtItsCentre) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  PngImage screen;
  std::string error;
  ASSERT_TRUE(DecodePng(adb->CaptureScreen(), screen, error)) << error;
  const std::vector<int> icon = BoundsOf(adb->DumpUi(), "\xE8\xAE\xBE\xE7\xBD\xAE");  // 设置
  ASSERT_EQ(icon.size(), 4u);
  const int width = icon[2] - icon[0], height = icon[3] - icon[1];
  ASSERT_TRUE(WritePngCut(screen, icon[0], icon[1], width, height, (sim.Folder() / "icon.png").string()));
  const std::string centre =
      "[" + std::to_string(icon[0] + width / 2) + "," + std::to_string(icon[1] + height / 2) + "]";

  ScriptContext context;
  context.scriptFolder = sim.Folder().string();
  size_t before = sim.Effects(0).size();
  LineFailure failure;
  EXPECT_TRUE(ExecuteScriptLine(*adb, "等待屏幕图片(icon.png,3000)", context, &failure));
  EXPECT_TRUE(ExecuteScriptLine(*adb, "点击屏幕图片(icon.png)", context, &failure))
      << GbkToUtf8(LineFailureReason(failure));
  Lines effects = sim.EffectsAfter(0, before);
  EXPECT_EQ(Lines(effects.begin() + static_cast<long>(before), effects.end()),
            (Lines{Effect(sim, "\"tap\":" + centre)}));

  // The tap opened the settings page; home again, then the same through lingqiao-run.
  EXPECT_EQ(EffectsOfLine(sim, *adb, "模拟按键(3)"), (Lines{Effect(sim, "\"key\":3")}));
  before = sim.Effects(0).size();
  const std::string script = (sim.Folder() / "picture.Wexil").string();
  WriteWholeFile(script, "点击屏幕图片(icon.png,95)\r\n");
  std::string output;
  const int code = RunProgram(ProgramFolder() + "/lingqiao-run --device " + sim.Address(0) + " " + script, output);
  EXPECT_EQ(code, 0) << output;
  effects = sim.EffectsAfter(0, before);
  EXPECT_EQ(Lines(effects.begin() + static_cast<long>(before), effects.end()),
            (Lines{Effect(sim, "\"tap\":" + centre)}));
}

// A page whose text comes 1.5 s after it opened: the wait goes on once it is there; a wait for
// a text that never comes fails its line with the reason, after its time.
TEST(EndToEnd, WaitsForATextThatComesLate) {
  SimulatedEmulators sim(1, {"--late-text", "loaded:1500"});
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  const std::string apk = (sim.Folder() / "lingqiaodemo.apk").string();
  WriteWholeFile(apk, "PK" + std::string(69998, 'k'));
  EXPECT_EQ(EffectsOfLine(sim, *adb, "安装应用(" + apk + ")"), (Lines{Effect(sim, "\"install\":\"lingqiaodemo\"")}));

  RecordingReporter reporter(false);
  const auto start = std::chrono::steady_clock::now();
  RunOutcome outcome = RunLines(*adb, reporter,
                                 "运行应用(lingqiaodemo,.Main)\r\n等待屏幕文本(LOADED,20000)\r\n点击屏幕文本(loaded)");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.end, RunOutcome::End::kCompleted) << GbkToUtf8(OutputOfTheLines(reporter).back());
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::milliseconds(15000));
  const Lines effects = sim.Effects(0);
  EXPECT_EQ(effects.back(), Effect(sim, "\"tap\":[360,760]")) << "the late line's centre";

  const auto waitStart = std::chrono::steady_clock::now();
  outcome = RunLines(*adb, reporter, "等待屏幕文本(never,1000)\r\n模拟按键(3)");
  EXPECT_GE(std::chrono::steady_clock::now() - waitStart, std::chrono::milliseconds(1000));
  EXPECT_EQ(outcome.end, RunOutcome::End::kFailed);
  EXPECT_EQ(outcome.lineNumber, 1);
  const Lines output = OutputOfTheLines(reporter);
  ASSERT_GE(output.size(), 2u);
  EXPECT_EQ(output[output.size() - 2], "**错误：1行代码运行出错");
  EXPECT_EQ(output.back(), "原因：等了 1000 毫秒，屏幕上仍没有文本：never");
  EXPECT_EQ(sim.Effects(0), effects) << "the line after the failed wait did not run";
}

// Template files that are missing or no PNG fail their line with a reason naming the file,
// before any capture.
TEST(EndToEnd, UnusablePictureFilesFailTheLineNamingTheFile) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  WriteWholeFile((sim.Folder() / "text.png").string(), "this is text, not a picture");
  ScriptContext context;
  context.scriptFolder = sim.Folder().string();
  const struct {
    const char* line;
    std::string reason;
  } cases[] = {
      {"点击屏幕图片(missing.png)", "原因：找不到图片文件：missing.png（找过："},
      {"等待屏幕图片(missing.png,5000)", "原因：找不到图片文件：missing.png（找过："},
      {"点击屏幕图片(text.png)", "原因：图片文件不能用：" + (sim.Folder() / "text.png").string() + "：不是 PNG 图片"},
  };
  for (const auto& c : cases) {
    RecordingReporter reporter(false);
    const RunOutcome outcome = RunLines(*adb, reporter, c.line, context);
    EXPECT_EQ(outcome.end, RunOutcome::End::kFailed) << GbkToUtf8(c.line);
    const Lines output = OutputOfTheLines(reporter);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0], "**错误：1行代码运行出错");
    EXPECT_EQ(output[1].rfind(c.reason, 0), 0u) << GbkToUtf8(output[1]);
  }
  EXPECT_TRUE(sim.Effects(0).empty());
}

// The first place in reading order where every point of a colour pattern is within
// `tolerance` of its colour, looked for pixel by pixel; {-1, -1} where there is none.
std::pair<int, int> FirstColourPlace(const PngImage& screen, const std::vector<std::array<int, 5>>& points,
                                     int tolerance) {
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      bool all = true;
      for (const auto& [dx, dy, r, g, b] : points) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= screen.width || py >= screen.height) {
          all = false;
          break;
        }
        const uint8_t* p = &screen.rgba[(static_cast<size_t>(py) * screen.width + px) * 4];
        if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance || std::abs(p[2] - b) > tolerance) {
          all = false;
          break;
        }
      }
      if (all) return {x, y};
    }
  }
  return {-1, -1};
}

// Colours and areas through lingqiao-run: an app page shows a red and a green button of one
// shape and one grey level, and the red one again lower down (lingqiao-sim --button). A colour
// pattern is tapped where a plain look at the capture finds it (inside the green button); the
// red button's picture is tapped on the first red one, and with an area around the lower one
// there; the same picture turned purple of the same grey is not found.
TEST(EndToEnd, ColoursAndAreasDecideWhatIsTapped) {
  const std::string ok = "\xE7\xA1\xAE\xE5\xAE\x9A";  // 确定
  SimulatedEmulators sim(1, {"--button", ok + ":E60000:100,400,300,480", "--button", ok + ":007500:420,400,620,480",
                             "--button", ok + ":E60000:420,900,620,980"});
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  EXPECT_EQ(EffectsOfLine(sim, *adb, "运行应用(com.android.camera2,.Camera)"),
            (Lines{Effect(sim, "\"start\":\"com.android.camera2/.Camera\"")}));
  PngImage screen;
  std::string error;
  ASSERT_TRUE(DecodePng(adb->CaptureScreen(), screen, error)) << error;

  // A green pixel with the page to its left and green again 40 pixels below: the green
  // button's left edge (where its rounded corner allows). The tolerance at 相似度 90 is 25.
  const auto [x, y] = FirstColourPlace(screen, {{0, 0, 0, 0x75, 0}, {-1, 0, 0xFA, 0xFA, 0xFA}, {0, 40, 0, 0x75, 0}}, 25);
  ASSERT_GE(x, 420);
  ASSERT_LT(x, 440);
  ASSERT_GE(y, 400);
  ASSERT_LT(y, 440);
  // The red button's inside, and the same in purple of the same grey (150,0,212 against
  // 230,0,0): the white of the text mixed in as much as it is in the red.
  const int left = 110, top = 410, width = 180, height = 60;
  ASSERT_TRUE(WritePngCut(screen, left, top, width, height, (sim.Folder() / "red.png").string()));
  PngImage purple = screen;
  for (int py = top; py < top + height; ++py) {
    for (int px = left; px < left + width; ++px) {
      uint8_t* p = &purple.rgba[(static_cast<size_t>(py) * purple.width + px) * 4];
      const double white = p[1] / 255.0;
      p[0] = static_cast<uint8_t>(std::lround(255 * white + 150 * (1 - white)));
      p[2] = static_cast<uint8_t>(std::lround(255 * white + 212 * (1 - white)));
    }
  }
  ASSERT_TRUE(WritePngCut(purple, left, top, width, height, (sim.Folder() / "purple.png").string()));

  const std::string script = (sim.Folder() / "look.Wexil").string();
  WriteWholeFile(script,
                 "点击屏幕颜色(007500|-1,0,FAFAFA|0,40,007500)\r\n点击屏幕图片(red.png)\r\n"
                 "点击屏幕图片(red.png,90,400,800,719,1279)\r\n");
  size_t before = sim.Effects(0).size();
  std::string output;
  int code = RunProgram(ProgramFolder() + "/lingqiao-run --device " + sim.Address(0) + " " + script, output);
  EXPECT_EQ(code, 0) << output;
  Lines effects = sim.EffectsAfter(0, before + 2);
  EXPECT_EQ(Lines(effects.begin() + static_cast<long>(before), effects.end()),
            (Lines{Effect(sim, "\"tap\":[" + std::to_string(x) + "," + std::to_string(y) + "]"),
                   Effect(sim, "\"tap\":[200,440]"), Effect(sim, "\"tap\":[520,940]")}));

  WriteWholeFile(script, "点击屏幕图片(purple.png)\r\n");
  before = sim.Effects(0).size();
  output.clear();
  code = RunProgram(ProgramFolder() + "/lingqiao-run --device " + sim.Address(0) + " " + script, output);
  EXPECT_EQ(code, 1) << output;
  EXPECT_NE(output.find(GbkToUtf8("没有找到图片：purple.png（最相似处的相似度为 ")), std::string::npos) << output;
  EXPECT_NE(output.find(GbkToUtf8("，但颜色不同：颜色的相似度为 ")), std::string::npos) << output;
  EXPECT_EQ(sim.Effects(0).size(), before);
}

}  // namespace
}  // namespace lingqiao
