// The device list (群控) through the controller and the recording view: the rows after the
// start-up's search with the states adb gives, a check that connects the device through a
// client of its own, the checked set kept beside the program across a restart, 全选, a
// selected row that becomes the window's device, and a refresh that never holds up the UI
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "ui/device_list.h"
#include "ui/settings.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& wanted) {
  for (const std::string& line : lines) {
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

class DeviceListControllerTest : public ControllerTest {
 protected:
  DeviceListControllerTest() {
    controller_->SetReadinessProbe([this](const std::string& serial) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto state = readiness_.find(serial);
      return state == readiness_.end() ? DeviceReadiness::kUnknown : state->second;
    });
    controller_->SetDeviceClientFactory([this] { return MakeClient(); });
    controller_->SetEmulatorSearch([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      return found_;
    });
  }

  std::shared_ptr<AdbClient> MakeClient() {
    auto console = std::make_unique<RecordingConsole>([this](const std::string& line) { return Answer(line); });
    std::lock_guard<std::mutex> lock(mutex_);
    consoles_.push_back(console.get());
    clients_.push_back(std::make_shared<AdbClient>(std::move(console), clock_));
    return clients_.back();
  }
  void Finds(std::vector<FoundEmulator> found) {
    std::lock_guard<std::mutex> lock(mutex_);
    found_ = std::move(found);
  }
  void SetReadiness(const std::string& serial, DeviceReadiness readiness) {
    std::lock_guard<std::mutex> lock(mutex_);
    readiness_[serial] = readiness;
  }
  // The lines of the clients the list made, in order.
  Lines DeviceConsoleLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    Lines lines;
    for (RecordingConsole* console : consoles_) {
      for (const std::string& line : console->Lines()) lines.push_back(line);
    }
    return lines;
  }
  int ClientsMade() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(clients_.size());
  }
  // The rows as "texts | checked", each text joined by "|".
  Lines Rows() const {
    Lines rows;
    for (const ui::DeviceRowView& row : view_.DeviceRows()) {
      std::string text;
      for (const std::string& t : row.texts) text += t + "|";
      rows.push_back(text + (row.checked ? "checked" : ""));
    }
    return rows;
  }
  const ui::DeviceRowView* RowOf(const std::string& address) const {
    rowsSeen_ = view_.DeviceRows();
    for (const ui::DeviceRowView& row : rowsSeen_) {
      if (row.key == address) return &row;
    }
    return nullptr;
  }
  std::string SettingsText() const { return ReadWholeFile(ui::SettingsFileIn(programFolder_)); }
  // The start-up with MuMu (ready), an unnamed port (adb does not know it) and Nox (offline)
  // found, and 127.0.0.1:6555 connected.
  void StartWithThreeFound() {
    Finds({Found("MuMu模拟器", "127.0.0.1:16416"), Found("", "127.0.0.1:7777"), Found("夜神模拟器", "127.0.0.1:62001")});
    SetReadiness("127.0.0.1:16416", DeviceReadiness::kReady);
    SetReadiness("127.0.0.1:62001", DeviceReadiness::kOffline);
    SetReadiness("127.0.0.1:6555", DeviceReadiness::kReady);
    controller_->RunStartup();
    controller_->WaitForWorkers();
  }

  std::mutex mutex_;
  std::vector<FoundEmulator> found_;
  std::map<std::string, DeviceReadiness> readiness_;
  std::vector<RecordingConsole*> consoles_;
  std::vector<std::shared_ptr<AdbClient>> clients_;
  mutable std::vector<ui::DeviceRowView> rowsSeen_;
};

TEST_F(DeviceListControllerTest, TheStartupListsTheFoundAndTheConnectedWithTheirStates) {
  StartWithThreeFound();
  EXPECT_EQ(Rows(), (Lines{"MuMu模拟器 127.0.0.1:16416|就绪|||", "127.0.0.1:7777|未连接|||",
                           "夜神模拟器 127.0.0.1:62001|离线|||", "127.0.0.1:6555|就绪|||"}));
  // The window's own device is the selected row.
  EXPECT_EQ(view_.SelectedDevice(), "127.0.0.1:6555");
  EXPECT_NE(RowOf("127.0.0.1:62001")->tip.find("不会运行脚本"), std::string::npos);
  // The window reads as before: the same lines, no device client, no settings file.
  EXPECT_EQ(view_.OutputLines(),
            (Lines{"正在开启ADB服务", "开启ADB服务成功，开始连接", "连接成功！",
                   "找到的模拟器：MuMu模拟器 127.0.0.1:16416、127.0.0.1:7777、夜神模拟器 127.0.0.1:62001"}));
  EXPECT_EQ(ClientsMade(), 0);
  EXPECT_FALSE(FileExists(ui::SettingsFileIn(programFolder_)));
}

TEST_F(DeviceListControllerTest, ACheckConnectsTheDeviceThroughItsOwnClient) {
  StartWithThreeFound();
  ClearConsole();
  device_.reachable.insert("127.0.0.1:7777");
  SetReadiness("127.0.0.1:7777", DeviceReadiness::kReady);
  controller_->OnDeviceChecked("127.0.0.1:7777", true);
  // A ready row needs no connection.
  controller_->OnDeviceChecked("127.0.0.1:16416", true);
  controller_->WaitForWorkers();

  EXPECT_EQ(ClientsMade(), 1);
  EXPECT_TRUE(Has(DeviceConsoleLines(), " connect 127.0.0.1:7777")) << ::testing::PrintToString(DeviceConsoleLines());
  EXPECT_FALSE(Has(ConsoleLines(), "connect")) << "the window's client stays with its device";
  EXPECT_TRUE(Has(view_.OutputLines(), "[127.0.0.1:7777] 连接成功！"));
  EXPECT_EQ(RowOf("127.0.0.1:7777")->texts[1], "就绪");
  EXPECT_TRUE(RowOf("127.0.0.1:7777")->checked);
  EXPECT_EQ(view_.Panel(0), "软件提示：连接成功：127.0.0.1:6555");
  EXPECT_EQ(view_.SelectedDevice(), "127.0.0.1:6555");
  EXPECT_EQ(controller_->CheckedDevices(), (Lines{"127.0.0.1:16416", "127.0.0.1:7777"}));
  EXPECT_EQ(SettingsText(), "checked_devices=127.0.0.1:16416,127.0.0.1:7777\r\n");
}

// An offline row checked: the status says why it will not run; its connection waits for it
// (the counting clock lets the minute pass at once) and fails; the row stays offline and its
// tooltip tells of the failed connection.
TEST_F(DeviceListControllerTest, ACheckedOfflineRowSaysWhyAndWaitsForIt) {
  StartWithThreeFound();
  controller_->OnDeviceChecked("127.0.0.1:62001", true);
  controller_->WaitForWorkers();
  EXPECT_TRUE(Has(view_.Events(), "status 127.0.0.1:62001 离线：")) << ::testing::PrintToString(view_.Events());
  const Lines output = view_.OutputLines();
  EXPECT_TRUE(Has(output, "[127.0.0.1:62001] 模拟器尚未就绪（offline），等待…")) << ::testing::PrintToString(output);
  EXPECT_TRUE(Has(output, "[127.0.0.1:62001] 连接模拟器端口：127.0.0.1:62001 失败"));
  const ui::DeviceRowView* row = RowOf("127.0.0.1:62001");
  EXPECT_EQ(row->texts[1], "离线");
  EXPECT_NE(row->tip.find("连接失败：127.0.0.1:62001"), std::string::npos) << row->tip;
}

// Unchecked during the wait for a starting emulator: the wait ends at once.
TEST_F(DeviceListControllerTest, UncheckingEndsTheWaitOfItsConnection) {
  StartWithThreeFound();
  gate_.HoldAt("connect 127.0.0.1:62001");
  controller_->OnDeviceChecked("127.0.0.1:62001", true);
  gate_.WaitUntilHeld();
  controller_->OnDeviceChecked("127.0.0.1:62001", false);
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_TRUE(Has(view_.OutputLines(), "[127.0.0.1:62001] 已停止等待模拟器")) << ::testing::PrintToString(view_.OutputLines());
  EXPECT_TRUE(controller_->CheckedDevices().empty());
  EXPECT_EQ(SettingsText(), "checked_devices=\r\n");
}

// Unchecked and checked again while its first connection still goes: once that has ended, the
// device is connected again through a new client, and the row is ready and checked.
TEST_F(DeviceListControllerTest, CheckedAgainDuringItsConnectionConnectsOnceMore) {
  StartWithThreeFound();
  gate_.HoldAt("connect 127.0.0.1:62001");
  controller_->OnDeviceChecked("127.0.0.1:62001", true);
  gate_.WaitUntilHeld();
  controller_->OnDeviceChecked("127.0.0.1:62001", false);
  controller_->OnDeviceChecked("127.0.0.1:62001", true);
  device_.reachable.insert("127.0.0.1:62001");
  SetReadiness("127.0.0.1:62001", DeviceReadiness::kReady);
  gate_.Open();
  controller_->WaitForWorkers();
  EXPECT_EQ(ClientsMade(), 2);
  EXPECT_EQ(RowOf("127.0.0.1:62001")->texts[1], "就绪");
  EXPECT_EQ(controller_->CheckedDevices(), Lines{"127.0.0.1:62001"});
}

TEST_F(DeviceListControllerTest, TheCheckedSetSurvivesARestartAndADamagedFileGivesNone) {
  StartWithThreeFound();
  controller_->OnDeviceChecked("127.0.0.1:16416", true);
  controller_->OnDeviceChecked("127.0.0.1:62001", true);
  controller_->OnDeviceChecked("127.0.0.1:62001", false);
  controller_->OnDeviceChecked("127.0.0.1:7777", true);
  controller_->WaitForWorkers();
  const ui::ProgramPaths paths{programFolder_, JoinPath(programFolder_, "adb")};
  {
    // The program again, before any search: the remembered rows, checked, in their order.
    RecordingView view;
    ui::MainController again(view, adb_, paths);
    again.SetReadinessProbe([](const std::string&) { return DeviceReadiness::kUnknown; });
    EXPECT_EQ(again.CheckedDevices(), (Lines{"127.0.0.1:16416", "127.0.0.1:7777"}));
    again.OnRefreshDevices();
    again.WaitForWorkers();
    ASSERT_EQ(view.DeviceRows().size(), 2u);
    // No search yet to give the brand.
    EXPECT_EQ(view.DeviceRows()[0].texts, (Lines{"127.0.0.1:16416", "未连接", "", ""}));
    EXPECT_EQ(view.DeviceRows()[1].texts, (Lines{"127.0.0.1:7777", "未连接", "", ""}));
    EXPECT_TRUE(view.DeviceRows()[0].checked && view.DeviceRows()[1].checked);
  }
  ASSERT_TRUE(WriteWholeFile(ui::SettingsFileIn(programFolder_), std::string("\xff\xfe\0checked_devices\x01", 19)));
  RecordingView view;
  ui::MainController damaged(view, adb_, paths);
  EXPECT_TRUE(damaged.CheckedDevices().empty());
}

TEST_F(DeviceListControllerTest, SelectAllChecksEveryRowThenNone) {
  StartWithThreeFound();
  controller_->OnDeviceChecked("127.0.0.1:16416", true);
  controller_->OnSelectAllDevices();
  controller_->WaitForWorkers();
  const Lines all = {"127.0.0.1:16416", "127.0.0.1:7777", "127.0.0.1:62001", "127.0.0.1:6555"};
  EXPECT_EQ(controller_->CheckedDevices(), all);
  for (const ui::DeviceRowView& row : view_.DeviceRows()) EXPECT_TRUE(row.checked) << row.key;
  EXPECT_EQ(SettingsText(), "checked_devices=" + ui::CheckedSetText(all) + "\r\n");
  // The rows not ready were connected (7777 and 62001), the ready ones were not.
  EXPECT_EQ(ClientsMade(), 2);
  controller_->OnSelectAllDevices();
  controller_->WaitForWorkers();
  EXPECT_TRUE(controller_->CheckedDevices().empty());
  for (const ui::DeviceRowView& row : view_.DeviceRows()) EXPECT_FALSE(row.checked) << row.key;
}

// Selecting a row connects the window's client to that device as 重新连接 does: its screen in
// the thumbnail, clicks on the thumbnail in its pixels, and the status naming it.
TEST_F(DeviceListControllerTest, ASelectedRowBecomesTheWindowsDevice) {
  StartWithThreeFound();
  ClearConsole();
  controller_->OnDeviceSelected("127.0.0.1:6555");  // the window's own: nothing happens
  controller_->WaitForWorkers();
  EXPECT_TRUE(ConsoleLines().empty());

  device_.reachable.insert("127.0.0.1:16416");
  device_.screen = PngOfSize(1080, 1920);
  controller_->OnDeviceSelected("127.0.0.1:16416");
  controller_->WaitForWorkers();
  EXPECT_TRUE(Has(ConsoleLines(), " connect 127.0.0.1:16416"));
  EXPECT_EQ(view_.Panel(0), "软件提示：连接成功：127.0.0.1:16416");
  EXPECT_EQ(view_.Picture(), device_.screen);
  EXPECT_EQ(view_.SelectedDevice(), "127.0.0.1:16416");
  EXPECT_EQ(view_.SelectedEmulatorItem(), 3) << "the emulator box names it too: the first found after the table's rows";
  EXPECT_EQ(ClientsMade(), 0);
  controller_->OnThumbnailButtonDown(90, 160);
  controller_->OnThumbnailButtonUp(90, 160);
  EXPECT_EQ(view_.EditorText(), "屏幕点击(540,960)\r\n");

  // A row whose device does not answer: the connection fails as 重新连接's does, and the
  // selection stays with the row asked for.
  controller_->OnDeviceSelected("127.0.0.1:7777");
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.Panel(0), "软件提示：连接失败：127.0.0.1:7777");
  EXPECT_EQ(view_.SelectedDevice(), "127.0.0.1:7777");
  EXPECT_NE(RowOf("127.0.0.1:7777")->tip.find("连接失败"), std::string::npos);
}

// The refresh searches on a worker: the UI thread's call returns while the search is held,
// a second press meanwhile starts nothing, and the rows follow what was found.
TEST_F(DeviceListControllerTest, ARefreshSearchesOnAWorkerOnceAtATime) {
  StartWithThreeFound();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> searches{0};
  controller_->SetEmulatorSearch([&searches, released] {
    ++searches;
    released.wait();
    return std::vector<FoundEmulator>{Found("夜神模拟器", "127.0.0.1:62025")};
  });
  controller_->OnRefreshDevices();
  controller_->OnRefreshDevices();
  EXPECT_EQ(view_.DeviceRows().size(), 4u) << "the rows as they were while the search goes";
  release.set_value();
  controller_->WaitForWorkers();
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(Rows(), (Lines{"夜神模拟器 127.0.0.1:62025|未连接|||", "127.0.0.1:6555|就绪|||"}));
  EXPECT_EQ(view_.FoundEmulatorItems(), (Lines{"夜神模拟器 127.0.0.1:62025"})) << "the emulator box follows too";
}

// A click that comes while the rows are being written, from rows taken before it: the rows
// are written again, so the click is not undone on the screen. (Every row is ready, so 全选's
// one write is the only one.)
TEST_F(DeviceListControllerTest, AClickDuringAWriteIsNotUndoneByIt) {
  for (const char* address : {"127.0.0.1:7777", "127.0.0.1:62001"}) SetReadiness(address, DeviceReadiness::kReady);
  StartWithThreeFound();
  SetReadiness("127.0.0.1:62001", DeviceReadiness::kReady);
  controller_->OnRefreshDevices();
  controller_->WaitForWorkers();
  std::atomic<bool> clicked{false};
  view_.onDeviceRowsSet = [&] {
    if (!clicked.exchange(true)) controller_->OnDeviceChecked("127.0.0.1:16416", false);
  };
  controller_->OnSelectAllDevices();
  controller_->WaitForWorkers();
  view_.onDeviceRowsSet = nullptr;
  EXPECT_TRUE(clicked);
  EXPECT_EQ(ClientsMade(), 0);
  EXPECT_FALSE(RowOf("127.0.0.1:16416")->checked);
  EXPECT_TRUE(RowOf("127.0.0.1:7777")->checked);
}

}  // namespace
}  // namespace lingqiao::testing
