// The program's start and end, the start-up thread, the reconnect button and the thumbnail
// refresh, through the recording view and the recording console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/script_commands.h"
#include "engine/script_program.h"
#include "engine/startup.h"
#include "text/encoding.h"
#include "ui/editor/sci_messages.h"
#include "ui/program.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;

void Touch(const std::string& gbkPath) { std::ofstream(FsPath(gbkPath)) << "x"; }

class StartupTest : public ControllerTest {
 protected:
  void FillScriptFolder() {
    const std::string sep(1, PathSeparator());
    Touch(scriptFolder_ + sep + "a.Wexil");
    Touch(scriptFolder_ + sep + "b.wexil");
    Touch(scriptFolder_ + sep + "notes.txt");
    std::filesystem::create_directory(FsPath(scriptFolder_ + sep + "c.Wexil"));
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(StartupTest, AdbThatCannotStartGivesTwoPairsAndTheLibraryOnce) {
  FillScriptFolder();
  device_.adbStarts = false;
  controller_->RunStartup();
  EXPECT_EQ(view_.OutputLines(),
            (Lines{"正在开启ADB服务", "ADB开启失败", "正在开启ADB服务", "ADB开启失败"}));
  EXPECT_EQ(Sorted(view_.LibraryRows()), (Lines{"a.Wexil", "b.wexil"}));
  for (const std::string& line : ConsoleLines()) {
    EXPECT_EQ(line.find(" connect "), std::string::npos) << line;
  }
  EXPECT_EQ(view_.Panel(0), "软件提示：");
}

TEST_F(StartupTest, AdbStartsAndTheEmulatorAnswers) {
  device_.screen = PngOfSize(720, 1280);
  controller_->RunStartup();
  EXPECT_EQ(view_.OutputLines(), (Lines{"正在开启ADB服务", "开启ADB服务成功，开始连接", "连接成功！"}));
  EXPECT_EQ(view_.Picture(), device_.screen);
  EXPECT_EQ(view_.Panel(0), "软件提示：连接成功：127.0.0.1:6555");
  EXPECT_EQ(view_.Panel(1), "运行状态：");
  EXPECT_TRUE(view_.LibraryRows().empty());
}

// The real program's paths look for adb when Orvane has none: here one on PATH, which is
// named in one line and started.
TEST_F(StartupTest, AMissingAdbIsLookedForOnPathAndNamed) {
  const std::string sep(1, PathSeparator());
  const std::string tools = programFolder_ + sep + "tools";
  std::filesystem::create_directory(GbkToNative(tools));
  const std::string found = tools + sep + std::string(AdbProgramFileName());
  Touch(found);
  std::filesystem::permissions(GbkToNative(found), std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string keptPath = oldPath ? oldPath : "";
  ASSERT_TRUE(SetEnvironmentValue("PATH", tools));
  const std::string beside = programFolder_ + sep + "Orvane" + sep + std::string(AdbProgramFileName());
  ui::MainController controller(view_, adb_, {programFolder_, beside, true}, {});
  controller.SetReadinessProbe([](const std::string&) { return DeviceReadiness::kUnknown; });
  controller.RunStartup();
  SetEnvironmentValue("PATH", keptPath);
  EXPECT_EQ(view_.OutputLines(), (Lines{"未找到 " + beside + "，改用 PATH 中的 ADB：" + found, "正在开启ADB服务",
                                        "开启ADB服务成功，开始连接", "连接成功！"}));
  const Lines console = ConsoleLines();
  EXPECT_NE(std::find(console.begin(), console.end(), "cd " + tools + sep), console.end());
  EXPECT_TRUE(ui::DefaultProgramPaths().lookForAdb);
}

TEST_F(StartupTest, CreationHandlerRunsItsStepsInOrderAndStartsTheThread) {
  std::vector<std::string> steps;
  ui::WindowHooks hooks{[&] { steps.push_back("skin " + std::to_string(view_.editorCalls.size())); },
                        [&] {
                          steps.push_back("update " + std::to_string(view_.editorCalls.size()) +
                                          (view_.dialogFolder.empty() ? "" : " after the folder"));
                        }};
  ui::MainController controller(view_, adb_, {programFolder_, "adb"}, hooks);
  controller.SetReadinessProbe([](const std::string&) { return DeviceReadiness::kUnknown; });
  controller.OnMainWindowCreated();
  controller.WaitForWorkers();
  // The skin before the editor's set-up (3 layout settings, 35 messages and the two of Enter's
  // indentation), the update check after it, the dialog's folder last.
  EXPECT_EQ(steps, (Lines{"skin 0", "update 40"}));
  EXPECT_EQ(view_.dialogFolder, scriptFolder_);
  EXPECT_EQ(view_.OutputLines().front(), "正在开启ADB服务");
  EXPECT_EQ(view_.OutputLines().back(), "连接成功！");
  // The twelve commands in their old order, then the commands that look at the screen; then
  // the words of the blocks under a top item of their own.
  const int blocks = static_cast<int>(ScriptCommands().size()) + 1;
  ASSERT_EQ(view_.treeItems.size(), static_cast<size_t>(blocks) + 1 + BlockWords().size());
  EXPECT_EQ(view_.treeItems[0], (std::pair<std::string, int>{"系统核心支持库", -1}));
  EXPECT_EQ(view_.treeItems[12], (std::pair<std::string, int>{"延时", 0}));
  EXPECT_EQ(view_.treeItems[15], (std::pair<std::string, int>{"等待屏幕图片", 0}));
  EXPECT_EQ(view_.treeItems[16], (std::pair<std::string, int>{"点击屏幕颜色", 0}));
  EXPECT_EQ(view_.treeItems[17], (std::pair<std::string, int>{"等待屏幕颜色", 0}));
  EXPECT_EQ(view_.treeItems[blocks], (std::pair<std::string, int>{"流程控制", -1}));
  EXPECT_EQ(view_.treeItems[blocks + 1], (std::pair<std::string, int>{"如果屏幕有文本", blocks}));
  EXPECT_EQ(view_.treeItems.back(), (std::pair<std::string, int>{"脚本失败", blocks}));
}

struct ReconnectCase {
  const char* chosen;
  const char* address;
  bool reachable;
  const char* output;
};

TEST_F(StartupTest, ReconnectMapsTheChosenEmulator) {
  const ReconnectCase cases[] = {
      {"天天模拟器", "127.0.0.1:6555", true, "连接成功！"},
      {"逍遥模拟器", "127.0.0.1:21503", false, "连接模拟器端口：127.0.0.1:21503 失败"},
      {"海马玩模拟器", "127.0.0.1:26944", true, "连接成功！"},
      {"", "", false, "连接模拟器端口： 失败"},
      {"10.0.0.7:5555", "10.0.0.7:5555", false, "连接模拟器端口：10.0.0.7:5555 失败"},
      {"天天模拟器 ", "天天模拟器 ", false, "连接模拟器端口：天天模拟器  失败"},
  };
  StartAndConnect();
  for (const ReconnectCase& c : cases) {
    SCOPED_TRACE(c.chosen);
    device_.reachable = {"127.0.0.1:6555", "127.0.0.1:26944"};
    view_.emulatorText = c.chosen;
    ClearConsole();
    controller_->OnReconnectClicked();
    controller_->WaitForWorkers();
    EXPECT_EQ(view_.OutputLines().back(), c.output);
    const Lines lines = ConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(" connect "), std::string::npos);
    // The server is not started again.
    for (const std::string& line : lines) EXPECT_EQ(line.find(" version"), std::string::npos);
    if (c.reachable) {
      EXPECT_EQ(view_.Panel(0), std::string("软件提示：连接成功：") + c.address);
    } else {
      EXPECT_EQ(lines.size(), 10u);  // the client's ten attempts
    }
  }
}

TEST_F(StartupTest, ReconnectRunsOffTheUiThreadAndAPressMeanwhileStartsNothing) {
  StartAndConnect();
  gate_.HoldAt(" connect ");
  controller_->OnReconnectClicked();  // returns while the connection is held
  gate_.WaitUntilHeld();
  controller_->OnReconnectClicked();
  controller_->OnCommand(ui::Command::kReconnect);
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(ConsoleLines().size(), 4u);  // one connect, the device's state, its capture's two lines
  int successes = 0;
  for (const std::string& line : view_.OutputLines()) successes += line == "连接成功！";
  EXPECT_EQ(successes, 2);  // the start-up's and the one reconnect
  // Once it has ended, the button works again.
  controller_->OnReconnectClicked();
  controller_->WaitForWorkers();
  EXPECT_EQ(ConsoleLines().size(), 8u);
}

// 停止 (Shift+F5) ends a connection's wait for an emulator that is still starting, with no run
// under way: the start-up's and the reconnect button's alike; the connection then counts as
// failed, and the next one waits again.
TEST_F(StartupTest, StopEndsTheWaitForAStartingEmulator) {
  int probes = 0;
  controller_->SetReadinessProbe([&](const std::string&) {
    if (++probes == 3) controller_->OnCommand(ui::Command::kStopScript);
    return DeviceReadiness::kBooting;
  });
  const Lines stopped = {"模拟器正在启动，等待…", "已停止等待模拟器", "连接模拟器端口：127.0.0.1:6555 失败"};
  controller_->RunStartup();
  Lines lines = view_.OutputLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), stopped);
  EXPECT_EQ(probes, 3);  // not the minute's 120
  EXPECT_EQ(view_.Panel(0), "软件提示：连接失败：127.0.0.1:6555");

  probes = 0;
  view_.emulatorText = "天天模拟器";
  controller_->OnReconnectClicked();
  controller_->WaitForWorkers();
  lines = view_.OutputLines();
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), stopped);
  EXPECT_EQ(probes, 3);
}

TEST_F(StartupTest, RefreshRunsOffTheUiThreadOnceAtATime) {
  StartAndConnect();
  const int before = view_.PictureSets();
  device_.screen = PngOfSize(1080, 1920);
  gate_.HoldAt("screencap");
  controller_->OnCommand(ui::Command::kRefreshThumbnail);
  gate_.WaitUntilHeld();
  controller_->OnRefreshClicked();
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.PictureSets(), before + 1);
  EXPECT_EQ(view_.Picture(), device_.screen);
}

TEST_F(StartupTest, RefreshWithNoDeviceClearsThePictureAfterTheTimeOut) {
  device_.screen = PngOfSize(720, 1280);
  StartAndConnect();
  device_.screen.clear();
  controller_->OnRefreshClicked();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.Picture(), "");
  EXPECT_GE(clock_->PausedMs(), 3000);
}

TEST_F(StartupTest, ReportingRoutinesWriteWholeLinesAndPanels) {
  controller_->AppendOutput("a");
  controller_->AppendOutput("x");
  EXPECT_EQ(view_.OutputLines(), (Lines{"a", "x"}));
  controller_->ShowStatus("保存成功！");
  controller_->ShowRunState("代码运行完成");
  EXPECT_EQ(view_.Panel(0), "软件提示：保存成功！");
  EXPECT_EQ(view_.Panel(1), "运行状态：代码运行完成");
  controller_->ShowStatus("x");
  EXPECT_EQ(view_.Panel(1), "运行状态：代码运行完成");
}

// The window's close ends the interpreter, and what it runs, even while a worker still holds
// the client: nothing the program started may run on after it.
TEST(ProgramTest, CleanupEndsTheInterpreterUnderAWorkersFeet) {
  RecordingView view;
  auto owned = std::make_unique<RecordingConsole>();
  RecordingConsole* console = owned.get();
  auto client = std::make_shared<AdbClient>(std::move(owned), std::make_shared<CountingClock>(false));
  const std::shared_ptr<AdbClient> worker = client;  // a run still going
  ui::Program program({}, std::move(client));
  ui::MainController controller(view, program.Adb(), {"/nowhere", "adb"});
  program.SetController(&controller);
  program.Run([&] { controller.RequestClose(); });
  EXPECT_TRUE(console->EndedForGood());
  EXPECT_FALSE(console->IsRunning());
}

TEST(ProgramTest, EntryAndCleanupStepsComeInOrder) {
  std::vector<std::string> steps;
  std::weak_ptr<AdbClient> adb;
  RecordingView view;
  {
    ui::ProgramSteps programSteps{
        [&] { steps.push_back(adb.expired() ? "load skin without adb" : "load skin"); },
        [&] { steps.push_back(adb.expired() ? "release skin" : "release skin before adb"); }};
    auto client = std::make_shared<AdbClient>(std::make_unique<RecordingConsole>(),
                                              std::make_shared<CountingClock>(false));
    adb = client;
    ui::Program program(programSteps, std::move(client));
    ui::MainController controller(view, program.Adb(), {"/nowhere", "adb"});
    program.SetController(&controller);
    view.fileChoices = {"/nowhere/a.Wexil"};
    view.answers = {ui::Answer::kNo};
    view.SetEditorText("");
    controller.OpenScript();
    EXPECT_EQ(controller.CurrentScriptPath(), "/nowhere/a.Wexil");
    const int code = program.Run([&] {
      steps.push_back("window and loop");
      controller.RequestClose();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(controller.CurrentScriptPath(), "");
    EXPECT_TRUE(adb.expired());
    program.ShutdownCleanup();  // once only
  }
  EXPECT_EQ(steps,
            (Lines{"load skin", "window and loop", "release skin"}));
}

}  // namespace
}  // namespace lingqiao::testing
