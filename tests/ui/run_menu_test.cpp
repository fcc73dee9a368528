// The run command, one run at a time, the stop, the device kept to one operation at a time,
// and the menus with what each item does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <regex>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "version.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;

class RunTest : public ControllerTest {
 protected:
  RunTest() { StartAndConnect(); }
  int CountOf(const std::string& word) const {
    const Lines lines = console_->Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(word) != std::string::npos;
    }));
  }
  Lines OutputSince(size_t from) const {
    const Lines all = view_.OutputLines();
    return Lines(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
  }
};

TEST_F(RunTest, EmptyEditorRunsToItsEnd) {
  const size_t before = view_.OutputLines().size();
  controller_->OnCommand(ui::Command::kRunScript);
  controller_->WaitForWorkers();
  EXPECT_EQ(OutputSince(before), (Lines{"START：开始执行代码", "END：代码执行完毕"}));
  EXPECT_EQ(view_.Panel(1), "运行状态：代码运行完成");
  EXPECT_EQ(CountOf("screencap"), 1);
  EXPECT_FALSE(controller_->IsRunning());
}

TEST_F(RunTest, ASecondRunWhileOneGoesStartsNothing) {
  view_.SetEditorText("屏幕点击(1,1)\r\n屏幕点击(2,2)");
  const size_t before = view_.OutputLines().size();
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();  // returns while the run is held
  gate_.WaitUntilHeld();
  EXPECT_TRUE(controller_->IsRunning());
  controller_->RunScriptCommand();
  controller_->OnCommand(ui::Command::kRunScript);
  EXPECT_EQ(view_.Panel(0), "软件提示：脚本正在运行");
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(OutputSince(before), (Lines{"START：开始执行代码", "END：代码执行完毕"}));
  EXPECT_EQ(CountOf(" input tap "), 2);
  // Once it has ended, a run starts again.
  controller_->RunScriptCommand();
  controller_->WaitForWorkers();
  EXPECT_EQ(CountOf(" input tap "), 4);
}

// The status bar tells how a run ended; the busy status goes with the run.
TEST_F(RunTest, StatusBarTellsTheEndOfTheRun) {
  view_.SetEditorText("屏幕点击(1,1)\r\n屏幕点击(2)\r\n屏幕点击(3,3)");
  ShowPicture(0, 0);
  controller_->ShowStatus("保存成功！");
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();
  gate_.WaitUntilHeld();
  EXPECT_EQ(view_.Panel(0), "软件提示：脚本正在运行");  // from the run's start
  controller_->RunScriptCommand();
  EXPECT_EQ(view_.Panel(0), "软件提示：脚本正在运行");
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.Panel(0), "软件提示：保存成功！");
  EXPECT_EQ(view_.Panel(1), "运行状态：第2行代码运行出错");
  const Lines out = view_.OutputLines();
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(Lines(out.end() - 3, out.end()),
            (Lines{"**错误：2行代码运行出错", "原因：参数的格式不对，调用格式：屏幕点击(X坐标,Y坐标)",
                   "END：代码执行完毕"}));
  // A status that came during the run stays.
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();
  gate_.WaitUntilHeld();
  controller_->RunScriptCommand();
  controller_->OnThumbnailMouseMove(1, 1);
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.Panel(0).find("软件提示：当前坐标"), 0u);
}

// After a failed connection the status panel says so, and a run sends nothing: its first line
// fails for want of a device. A later connection brings the runs back.
TEST_F(RunTest, FailedConnectionShowsAndRunsFailWithoutADevice) {
  EXPECT_EQ(view_.Panel(0), "软件提示：连接成功：127.0.0.1:6555");
  view_.emulatorText = "逍遥模拟器";
  controller_->OnReconnectClicked();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.Panel(0), "软件提示：连接失败：127.0.0.1:21503");
  view_.SetEditorText("屏幕点击(1,1)");
  const size_t before = view_.OutputLines().size();
  ClearConsole();
  controller_->RunScriptCommand();
  controller_->WaitForWorkers();
  EXPECT_EQ(OutputSince(before),
            (Lines{"START：开始执行代码", "**错误：1行代码运行出错",
                   "原因：没有连接模拟器，请先连接（重新连接）", "END：代码执行完毕"}));
  EXPECT_EQ(view_.Panel(1), "运行状态：第1行代码运行出错");
  EXPECT_EQ(CountOf(" input tap "), 0);
  view_.emulatorText = "天天模拟器";
  controller_->OnReconnectClicked();
  controller_->WaitForWorkers();
  controller_->RunScriptCommand();
  controller_->WaitForWorkers();
  EXPECT_EQ(CountOf(" input tap 1 1"), 1);
  EXPECT_EQ(view_.Panel(1), "运行状态：代码运行完成");
}

// The emulator goes away during a run: the next line that goes to it fails, naming it and
// what adb said, the lines after it are not sent, and the connection counts as lost.
TEST_F(RunTest, AnEmulatorGoneDuringARunFailsItsLineAndTheConnection) {
  std::atomic<bool> gone{false};
  controller_->SetReadinessProbe(
      [&gone](const std::string&) { return gone ? DeviceReadiness::kGone : DeviceReadiness::kUnknown; });
  controller_->ConnectToEmulator("127.0.0.1:6555");
  ClearConsole();
  view_.SetEditorText("屏幕点击(1,1)\r\n屏幕点击(2,2)\r\n屏幕点击(3,3)");
  const size_t before = view_.OutputLines().size();
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();
  gate_.WaitUntilHeld();
  device_.reachable.clear();
  gone = true;
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(OutputSince(before),
            (Lines{"START：开始执行代码", "**错误：2行代码运行出错",
                   "原因：模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它；adb：failed to connect to 127.0.0.1:6555",
                   "END：代码执行完毕"}));
  EXPECT_EQ(CountOf(" input tap "), 1);
  EXPECT_EQ(view_.Panel(1), "运行状态：第2行代码运行出错");
  EXPECT_EQ(view_.Panel(0), "软件提示：连接失败：127.0.0.1:6555");
  // The next run sends nothing until a connection is made again.
  controller_->RunScriptCommand();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.OutputLines()[view_.OutputLines().size() - 2], "原因：没有连接模拟器，请先连接（重新连接）");
  EXPECT_EQ(CountOf(" input tap "), 1);
}

// 运行 while 重新连接 waits: the run says it waits for that connection, to which emulator, and
// then goes there; a second 重新连接 meanwhile says one is under way and starts nothing.
TEST_F(RunTest, ARunAskedForDuringAReconnectWaitsForItAndSaysSo) {
  device_.reachable.insert("127.0.0.1:21503");
  view_.emulatorText = "逍遥模拟器";
  view_.SetEditorText("屏幕点击(1,1)");
  const size_t before = view_.OutputLines().size();
  gate_.HoldAt(" connect 127.0.0.1:21503");
  controller_->OnReconnectClicked();
  gate_.WaitUntilHeld();
  EXPECT_EQ(view_.Panel(0), "软件提示：正在连接：127.0.0.1:21503");
  controller_->RunScriptCommand();
  view_.emulatorText = "天天模拟器";
  controller_->OnReconnectClicked();
  EXPECT_EQ(OutputSince(before), (Lines{"START：开始执行代码", "正在连接模拟器 127.0.0.1:21503，连接结束后开始运行",
                                        "正在连接模拟器 127.0.0.1:21503，这次连接结束后才能再次重新连接"}));
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(CountOf("-s 127.0.0.1:21503 shell input tap 1 1"), 1);
  EXPECT_EQ(CountOf(" connect 127.0.0.1:6555"), 0);  // the second press started nothing
  EXPECT_EQ(OutputSince(before).back(), "END：代码执行完毕");
  EXPECT_EQ(view_.Panel(0), "软件提示：连接成功：127.0.0.1:21503");
  EXPECT_EQ(view_.Panel(1), "运行状态：代码运行完成");
}

TEST_F(RunTest, RunTakesTheTextAsItWasWhenItBegan) {
  view_.SetEditorText("屏幕点击(1,1)\r\n屏幕点击(2,2)");
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();
  gate_.WaitUntilHeld();
  view_.SetEditorText("屏幕点击(9,9)");
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(CountOf(" input tap 2 2"), 1);
  EXPECT_EQ(CountOf(" input tap 9 9"), 0);
}

TEST_F(RunTest, StopEndsTheRunBeforeItsNextLine) {
  view_.SetEditorText("屏幕点击(1,1)\r\n屏幕点击(2,2)\r\n屏幕点击(3,3)");
  const size_t before = view_.OutputLines().size();
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();
  gate_.WaitUntilHeld();
  controller_->OnCommand(ui::Command::kStopScript);
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(OutputSince(before),
            (Lines{"START：开始执行代码", "脚本已停止", "END：代码执行完毕"}));
  EXPECT_EQ(CountOf(" input tap "), 1);
  EXPECT_EQ(CountOf("screencap"), 0);
  // The line under way when the stop came does not count as done.
  EXPECT_EQ(view_.Panel(1), "运行状态：脚本已停止于第1行");
  // A stop with no run going does nothing, and the next run is not stopped by it.
  controller_->StopScriptCommand();
  controller_->RunScriptCommand();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.OutputLines().back(), "END：代码执行完毕");
  EXPECT_EQ(CountOf(" input tap "), 4);
}

// A run inside a long wait: the clock really waits here.
class StopInWaitTest : public ControllerTest {
 protected:
  StopInWaitTest() : ControllerTest(true) {}
};

TEST_F(StopInWaitTest, StopEndsAWaitUnderWay) {
  device_.screen = PngOfSize(720, 1280);
  StartAndConnect();
  view_.SetEditorText("延时(600000)\r\n屏幕点击(1,1)");
  const size_t before = view_.OutputLines().size();
  const int64_t pausedBefore = clock_->PausedMs();
  controller_->RunScriptCommand();
  // Let the wait begin, then stop it.
  while (clock_->PausedMs() == pausedBefore) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  controller_->StopScriptCommand();
  controller_->WaitForWorkers();
  const Lines out = view_.OutputLines();
  EXPECT_EQ(Lines(out.begin() + static_cast<long>(before), out.end()),
            (Lines{"START：开始执行代码", "脚本已停止", "END：代码执行完毕"}));
  EXPECT_LT(clock_->PausedMs(), 600000);
  for (const std::string& line : ConsoleLines()) {
    EXPECT_EQ(line.find(" input tap "), std::string::npos) << line;
  }
}

TEST_F(RunTest, DeviceWorkComesOneOperationAtATime) {
  // A reconnect and a refresh pressed during a run reach the device after the run's lines.
  view_.SetEditorText("屏幕点击(1,1)\r\n屏幕点击(2,2)");
  device_.screen = PngOfSize(720, 1280);
  gate_.HoldAt(" input tap 1 1");
  controller_->RunScriptCommand();
  gate_.WaitUntilHeld();
  controller_->OnReconnectClicked();
  controller_->OnRefreshClicked();
  gate_.Open();
  controller_->WaitForWorkers();
  const Lines lines = ConsoleLines();
  // The run: connect and tap for each line, then its capture (two lines).
  ASSERT_GE(lines.size(), 6u);
  EXPECT_NE(lines[1].find(" input tap 1 1"), std::string::npos);
  EXPECT_NE(lines[3].find(" input tap 2 2"), std::string::npos);
  EXPECT_NE(lines[4].find("screencap"), std::string::npos);
  EXPECT_NE(lines[5].find(" pull "), std::string::npos);
  // Then the other two, each whole: a connect, the device's state and its capture; a capture.
  const Lines rest(lines.begin() + 6, lines.end());
  ASSERT_EQ(rest.size(), 6u);
  Lines kinds;
  for (const std::string& line : rest) {
    kinds.push_back(line.find(" connect ") != std::string::npos   ? "connect"
                    : line.find(" get-state") != std::string::npos ? "state"
                    : line.find("screencap") != std::string::npos  ? "capture"
                    : line.find(" pull ") != std::string::npos     ? "pull"
                                                                   : line);
  }
  const Lines connectFirst = {"connect", "state", "capture", "pull", "capture", "pull"};
  const Lines refreshFirst = {"capture", "pull", "connect", "state", "capture", "pull"};
  EXPECT_TRUE(kinds == connectFirst || kinds == refreshFirst) << ::testing::PrintToString(kinds);
}

// --- Menus ---

TEST(MenuTest, MenuBarAndShortcuts) {
  Lines texts;
  for (const ui::MenuEntry& entry : ui::MainMenuBar()) {
    std::string row = entry.text + ":";
    for (const ui::MenuItem& item : entry.items) row += " " + item.text;
    texts.push_back(row);
  }
  EXPECT_EQ(texts, (Lines{"脚本: 打开脚本 新建脚本 保存脚本", "运行: 运行脚本 停止脚本",
                          "设置: 系统设置", "帮助: 使用帮助 关于 反馈"}));
  const auto& s = ui::MainShortcuts();
  auto find = [&](int key, bool ctrl, bool shift) {
    for (const ui::Shortcut& k : s) {
      if (k.key == key && k.ctrl == ctrl && k.shift == shift) return static_cast<int>(k.command);
    }
    return -1;
  };
  EXPECT_EQ(find('N', true, false), static_cast<int>(ui::Command::kNewScript));
  EXPECT_EQ(find('O', true, false), static_cast<int>(ui::Command::kOpenScript));
  EXPECT_EQ(find('S', true, false), static_cast<int>(ui::Command::kSaveScript));
  EXPECT_EQ(find(ui::kKeyF5, false, false), static_cast<int>(ui::Command::kRunScript));
  EXPECT_EQ(find(ui::kKeyF5, false, true), static_cast<int>(ui::Command::kStopScript));
}

class MenuOutcomeTest : public ControllerTest {};

TEST_F(MenuOutcomeTest, EachItemDoesWhatItsButtonDoes) {
  const std::string help = "notice 信息：|" + ui::HelpNoticeText();
  const struct {
    ui::Command command;
    Lines events;
  } cases[] = {
      {ui::Command::kSettings, {"notice 信息：|没有什么可以设置的"}},
      {ui::Command::kHelp, {help}},
      {ui::Command::kFeedback, {help}},
      {ui::Command::kAbout, {"about"}},
      {ui::Command::kNewScript, {"ask 提示|是否保存并且新建一个脚本？"}},
      {ui::Command::kOpenScript, {"ask 提示|是否保存当前脚本？", "open dialog"}},
      {ui::Command::kSaveScript, {"save dialog"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    view_.ClearEvents();
    view_.answers = {ui::Answer::kNo};
    view_.fileChoices = {""};
    controller_->OnCommand(c.command);
    EXPECT_EQ(view_.Events(), c.events);
  }
  // A fresh about window each time, with the same text.
  controller_->OnCommand(ui::Command::kAbout);
  ASSERT_EQ(view_.aboutTexts.size(), 2u);
  EXPECT_EQ(view_.aboutTexts[0], view_.aboutTexts[1]);
}

TEST(AboutTest, AboutNamesVersionLicenceAndGuideAndNoAddressOrNumber) {
  const std::string about = ui::AboutText();
  EXPECT_EQ(about.rfind("墨茴灵桥 " LINGQIAO_VERSION "\r\n", 0), 0u);
  EXPECT_NE(about.find("MIT"), std::string::npos);
  EXPECT_NE(about.find("使用说明.html"), std::string::npos);
  EXPECT_NE(about.find("定制"), std::string::npos);
  // A release names no web address: the guide comes with the program.
  EXPECT_EQ(about.find("://"), std::string::npos);
  EXPECT_NE(ui::HelpNoticeText().find("使用说明.html"), std::string::npos);
  EXPECT_EQ(ui::HelpNoticeText().find("://"), std::string::npos);
  // No contact or group number: no run of five digits or more.
  const std::regex number("[0-9]{5,}");
  EXPECT_FALSE(std::regex_search(about, number));
  EXPECT_FALSE(std::regex_search(ui::HelpNoticeText(), number));
}

}  // namespace
}  // namespace lingqiao::testing
