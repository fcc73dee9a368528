// The device list (群控) of the real window: a page of the output tabs, a report-view list with
// check boxes whose rows, states and checks automation reads and sets through the list's own
// messages; a check set that way is the user's (kept in lingqiao.ini, an offline row saying why
// it does not run), the list's own writes are not; a selected row becomes the window's device,
// its screen in the thumbnail. adb is the test's console: it starts, and 127.0.0.1:6555 and
// 127.0.0.1:16416 answer, each with a screen of its own size.
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "main_window_fixture_win32.h"
#include "ui/device_list.h"

namespace lingqiao::ui::testing {
namespace {

FoundEmulator Found(const std::wstring& brand, const std::string& address) {
  FoundEmulator emulator;
  emulator.brand = Narrow(brand);
  emulator.address = address;
  return emulator;
}

std::wstring Cell(HWND list, int row, int column) {
  wchar_t text[256] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

bool Checked(HWND list, int row) {
  return (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
         INDEXTOSTATEIMAGEMASK(2);
}

// What a tool does to a row: its check box or its selection set by LVM_SETITEMSTATE.
void SetItemState(HWND list, int row, UINT state, UINT mask) {
  LVITEMW item = {};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

class DeviceListWindowTest : public MainWindowTest {
 protected:
  void BeforeStartup() override {
    screens_["127.0.0.1:6555"] = TwoColourPng(720, 1280, RGB(200, 30, 30), RGB(30, 60, 200));
    screens_["127.0.0.1:16416"] = TwoColourPng(1080, 1920, RGB(20, 160, 60), RGB(20, 160, 60));
    const auto answer = [screens = screens_](const std::string& line) -> std::string {
      if (line.size() >= 8 && line.compare(line.size() - 8, 8, " version") == 0) {
        return "Android Debug Bridge version 1.0.41\r\n";
      }
      const size_t connect = line.find(" connect ");
      if (connect != std::string::npos) {
        const std::string asked = line.substr(connect + 9);
        return (screens.count(asked) ? "already connected to " : "failed to connect to ") + asked + "\r\n";
      }
      const size_t device = line.find(" -s ");
      const size_t pull = line.find(" pull /sdcard/jt.png ");
      if (device != std::string::npos && pull != std::string::npos) {
        auto screen = screens.find(line.substr(device + 4, line.find(' ', device + 4) - device - 4));
        if (screen != screens.end()) {
          std::ofstream(std::filesystem::path(Wide(line.substr(pull + 21))), std::ios::binary) << screen->second;
        }
      }
      return {};
    };
    console_->SetAnswerer(answer);
    controller_->SetEmulatorSearch([] {
      return std::vector<FoundEmulator>{Found(L"MuMu模拟器", "127.0.0.1:16416"), Found(L"夜神模拟器", "127.0.0.1:62001")};
    });
    controller_->SetReadinessProbe([](const std::string& serial) {
      if (serial == "127.0.0.1:62001") return DeviceReadiness::kOffline;
      return serial == "127.0.0.1:7777" ? DeviceReadiness::kUnknown : DeviceReadiness::kReady;
    });
    controller_->SetDeviceClientFactory([answer] {
      return std::make_shared<AdbClient>(std::make_unique<RecordingConsole>(answer),
                                         std::make_shared<CountingClock>(false));
    });
  }
  bool StartupEnded(const std::wstring& log) const override { return log.find(L"找到的模拟器") != std::wstring::npos; }

  HWND List() const { return Control(kDeviceListId); }
  std::string Ini() const {
    std::ifstream in(folder_ / L"lingqiao.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int ConnectLines(const std::string& address) const {
    int count = 0;
    for (const std::string& line : console_->Lines()) count += line.find(" connect " + address) != std::string::npos;
    return count;
  }

  std::map<std::string, std::string> screens_;
};

TEST_F(DeviceListWindowTest, ThePageShowsEachEmulatorWithItsCheckBoxAndState) {
  ClickTab(kOutputTabsId, 2);
  HWND list = List();
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_FALSE(IsWindowVisible(Control(kOutputId)));
  EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES);
  EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);
  const wchar_t* columns[] = {L"模拟器", L"状态", L"当前行", L"结果"};
  for (int column = 0; column < 4; ++column) {
    wchar_t title[32] = {};
    LVCOLUMNW query = {};
    query.mask = LVCF_TEXT;
    query.pszText = title;
    query.cchTextMax = 32;
    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&query));
    EXPECT_EQ(std::wstring(title), columns[column]);
  }
  const std::vector<std::vector<std::wstring>> rows = {{L"MuMu模拟器 127.0.0.1:16416", L"就绪", L"", L""},
                                                       {L"夜神模拟器 127.0.0.1:62001", L"离线", L"", L""},
                                                       {L"127.0.0.1:6555", L"就绪", L"", L""}};
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) EXPECT_EQ(Cell(list, row, column), rows[row][column]) << row << "," << column;
    EXPECT_FALSE(Checked(list, row));
  }
  // The window's device is the selected row; selecting it so asked for no connection.
  EXPECT_EQ(SelectedRow(list), 2);
  EXPECT_EQ(ConnectLines("127.0.0.1:6555"), 1);
  for (const wchar_t* text : {L"全选", L"刷新列表"}) {
    HWND button = FindWindowExW(Control(kOutputTabsId), nullptr, L"Button", text);
    EXPECT_TRUE(button && IsWindowVisible(button)) << text;
  }
}

TEST_F(DeviceListWindowTest, ACheckSetFromOutsideIsTheUsersAndSelectAllChecksTheRest) {
  HWND list = List();
  SetItemState(list, 1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  AwaitWorkers();
  EXPECT_TRUE(Checked(list, 1));
  EXPECT_EQ(controller_->CheckedDevices(), std::vector<std::string>{"127.0.0.1:62001"});
  EXPECT_EQ(Ini(), "checked_devices=127.0.0.1:62001\r\n");
  // The offline row says why it will not run.
  EXPECT_EQ(StatusPanel(0).rfind(L"软件提示：127.0.0.1:62001 离线：", 0), 0u) << StatusPanel(0);
  EXPECT_NE(TextOf(Control(kOutputId)).find(L"[127.0.0.1:62001] 连接模拟器端口：127.0.0.1:62001 失败"), std::wstring::npos);

  SendMessageW(Control(kSelectAllDevicesId), BM_CLICK, 0, 0);
  AwaitWorkers();
  Pump(50);
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(Checked(list, row)) << row;
  EXPECT_EQ(Ini(), "checked_devices=127.0.0.1:16416,127.0.0.1:62001,127.0.0.1:6555\r\n");
  // The list's own writes of the check boxes came back as nobody's clicks: the set is as 全选 left it.
  EXPECT_EQ(controller_->CheckedDevices().size(), 3u);
  SetItemState(list, 0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
  AwaitWorkers();
  EXPECT_EQ(Ini(), "checked_devices=127.0.0.1:62001,127.0.0.1:6555\r\n");
}

TEST_F(DeviceListWindowTest, ASelectedRowBecomesTheWindowsDeviceAndItsScreenTheThumbnail) {
  EXPECT_EQ(window_->Thumbnail().PictureSize().cx, 720);
  SetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_TRUE(PumpUntil([&] { return StatusPanel(0) == L"软件提示：连接成功：127.0.0.1:16416"; })) << StatusPanel(0);
  AwaitWorkers();
  EXPECT_EQ(window_->Thumbnail().PictureSize().cx, 1080);
  EXPECT_EQ(SelectedRow(List()), 0);
  EXPECT_EQ(TextOf(Control(kEmulatorChoiceId)), L"MuMu模拟器 127.0.0.1:16416") << "重新连接 goes back to it";
  // A click on the thumbnail writes the tap in that device's pixels.
  MouseAt(Control(kThumbnailId), 90, 160, MOUSEEVENTF_LEFTDOWN);
  MouseAt(Control(kThumbnailId), 90, 160, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return EditorText() == L"屏幕点击(540,960)\r\n"; })) << EditorText();

  // The refresh keeps the selection with the window's device, and asks for no connection.
  const int connects = ConnectLines("127.0.0.1:16416");
  SendMessageW(Control(kRefreshDevicesId), BM_CLICK, 0, 0);
  AwaitWorkers();
  Pump(50);
  EXPECT_EQ(SelectedRow(List()), 0);
  EXPECT_EQ(ConnectLines("127.0.0.1:16416"), connects);
}

}  // namespace
}  // namespace lingqiao::ui::testing
