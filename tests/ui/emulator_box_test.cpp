// The emulator box's found emulators: the search after the start-up and at each drop-down,
// the start-up's fallback to the first one found, and the reconnect button with a found item
// or a typed address. The search is the test's own; the connections go through the recording
// console.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "controller_fixture.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;

const std::vector<FoundEmulator> kMuMuAndUnnamed = {Found("MuMu模拟器", "127.0.0.1:16416"),
                                                    Found("", "127.0.0.1:7777")};

class EmulatorBoxTest : public ControllerTest {
 protected:
  void SearchFinds(std::vector<FoundEmulator> found) {
    controller_->SetEmulatorSearch([found] { return found; });
  }
  // The address of the console's last connect line.
  std::string LastConnected() const {
    std::string address;
    for (const std::string& line : ConsoleLines()) {
      const size_t at = line.find(" connect ");
      if (at != std::string::npos) address = line.substr(at + 9);
    }
    return address;
  }
};

TEST_F(EmulatorBoxTest, StartupListsTheFoundEmulatorsAfterTheTableAndNamesThem) {
  SearchFinds(kMuMuAndUnnamed);
  controller_->RunStartup();
  EXPECT_EQ(view_.FoundEmulatorItems(), (Lines{"MuMu模拟器 127.0.0.1:16416", "127.0.0.1:7777"}));
  EXPECT_EQ(view_.OutputLines(), (Lines{"正在开启ADB服务", "开启ADB服务成功，开始连接", "连接成功！",
                                        "找到的模拟器：MuMu模拟器 127.0.0.1:16416、127.0.0.1:7777"}));
  EXPECT_EQ(view_.SelectedEmulatorItem(), -1);  // the start-up's connection held
  EXPECT_EQ(LastConnected(), "127.0.0.1:6555");
}

TEST_F(EmulatorBoxTest, FailedStartupConnectionGoesOnToTheFirstFound) {
  device_.reachable = {"127.0.0.1:16416"};
  SearchFinds(kMuMuAndUnnamed);
  controller_->RunStartup();
  const Lines lines = view_.OutputLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "连接模拟器端口：127.0.0.1:6555 失败");
  EXPECT_EQ(lines[3], "未连接上127.0.0.1:6555，改为连接找到的模拟器：MuMu模拟器 127.0.0.1:16416");
  EXPECT_EQ(lines[4], "连接成功！");
  EXPECT_EQ(view_.SelectedEmulatorItem(), 3);  // the first item after the table's three rows
  EXPECT_EQ(view_.Panel(0), "软件提示：连接成功：127.0.0.1:16416");
  // A run now has its emulator.
  EXPECT_EQ(LastConnected(), "127.0.0.1:16416");
}

TEST_F(EmulatorBoxTest, NoneFoundSaysHowToMakeOneFindable) {
  for (const bool reachable : {true, false}) {
    SCOPED_TRACE(reachable);
    if (!reachable) device_.reachable.clear();
    SearchFinds({});
    controller_->RunStartup();
    EXPECT_EQ(view_.OutputLines().back(), "未找到正在运行的模拟器：请先启动模拟器，并在模拟器的设置中开启ADB调试");
    EXPECT_TRUE(view_.FoundEmulatorItems().empty());
    EXPECT_EQ(view_.SelectedEmulatorItem(), -1);
  }
}

// The chosen item or the typed field, and the address connected.
struct ChoiceCase {
  const char* selected;
  const char* field;
  const char* address;
};

TEST_F(EmulatorBoxTest, ReconnectTakesAFoundItemOrATypedAddress) {
  SearchFinds(kMuMuAndUnnamed);
  controller_->RunStartup();
  const ChoiceCase cases[] = {
      {"MuMu模拟器 127.0.0.1:16416", "MuMu模拟器 127.0.0.1:16416", "127.0.0.1:16416"},
      {"127.0.0.1:7777", "127.0.0.1:7777", "127.0.0.1:7777"},
      {"", " 127.0.0.1:5555 ", "127.0.0.1:5555"},      // typed, no item selected
      {"天天模拟器", "127.0.0.1:62001", "127.0.0.1:62001"},  // typed over a selected item
      {"", "逍遥模拟器", "127.0.0.1:21503"},              // a row's name typed
      {"逍遥模拟器", "逍遥模拟器", "127.0.0.1:21503"},
      {"海马玩模拟器", "", "127.0.0.1:26944"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.selected) + "|" + c.field);
    device_.reachable = {c.address};
    view_.emulatorText = c.selected;
    view_.emulatorField = c.field;
    ClearConsole();
    controller_->OnReconnectClicked();
    controller_->WaitForWorkers();
    EXPECT_EQ(LastConnected(), c.address);
    EXPECT_EQ(view_.Panel(0), std::string("软件提示：连接成功：") + c.address);
  }
}

TEST_F(EmulatorBoxTest, DropDownSearchesOffTheUiThreadOnceAtATimeAndReplacesTheFoundItems) {
  controller_->OnEmulatorListDropDown();  // no search set: nothing
  controller_->WaitForWorkers();
  EXPECT_TRUE(view_.FoundEmulatorItems().empty());

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> searches{0};
  controller_->SetEmulatorSearch([&, released] {
    released.wait();
    return ++searches == 1 ? kMuMuAndUnnamed : std::vector<FoundEmulator>{Found("夜神模拟器", "127.0.0.1:62001")};
  });
  controller_->OnEmulatorListDropDown();  // returns while the search is held
  controller_->OnEmulatorListDropDown();  // one goes: nothing new
  release.set_value();
  controller_->WaitForWorkers();
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(view_.FoundEmulatorItems(), (Lines{"MuMu模拟器 127.0.0.1:16416", "127.0.0.1:7777"}));

  controller_->OnEmulatorListDropDown();
  controller_->WaitForWorkers();
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(view_.FoundEmulatorItems(), (Lines{"夜神模拟器 127.0.0.1:62001"}));
  // An item of the earlier search is no longer mapped to its address.
  view_.emulatorText = "MuMu模拟器 127.0.0.1:16416";
  device_.reachable = {"127.0.0.1:16416"};
  controller_->OnReconnectClicked();
  controller_->WaitForWorkers();
  EXPECT_NE(LastConnected(), "127.0.0.1:16416");
  EXPECT_NE(view_.Panel(0), "软件提示：连接成功：127.0.0.1:16416");
}

}  // namespace
}  // namespace lingqiao::testing
