// The emulator box of the real window: the found emulators after the table's rows once the
// list drops down, a found item or a typed address given to the reconnect button. The search
// is the test's own; the console answers as adb does for one listening emulator.
#include <windows.h>

#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "main_window_fixture_win32.h"

namespace lingqiao::ui::testing {
namespace {

// `brand` in the system's code page, as the search gives it.
FoundEmulator Found(const std::string& brand, const std::string& address) {
  FoundEmulator emulator;
  emulator.brand = brand;
  emulator.address = address;
  return emulator;
}

std::vector<std::wstring> Items(HWND box) {
  std::vector<std::wstring> items;
  const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    items.push_back(text);
  }
  return items;
}

class EmulatorBoxWindowTest : public MainWindowTest {
 protected:
  // The console answers as adb does when the emulator at `address` listens.
  void ListeningAt(const std::string& address) const {
    console_->SetAnswerer([address](const std::string& line) -> std::string {
      const size_t connect = line.find(" connect ");
      if (connect == std::string::npos) return {};
      const std::string asked = line.substr(connect + 9);
      return (asked == address ? "already connected to " : "failed to connect to ") + asked + "\r\n";
    });
  }
  // The list dropped down as the mouse drops it (CBN_DROPDOWN), and closed again.
  void DropDown() const {
    SendMessageW(Control(kEmulatorChoiceId), CB_SHOWDROPDOWN, TRUE, 0);
    Pump(30);
    SendMessageW(Control(kEmulatorChoiceId), CB_SHOWDROPDOWN, FALSE, 0);
  }
  void ReconnectAndAwait(const std::wstring& address) const {
    SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(kReconnectId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(kReconnectId)));
    EXPECT_TRUE(PumpUntil([&] { return StatusPanel(0) == L"软件提示：连接成功：" + address; })) << StatusPanel(0);
    AwaitWorkers();
  }
};

TEST_F(EmulatorBoxWindowTest, DropDownListsTheFoundAfterTheRowsAndAFoundItemConnects) {
  std::atomic<int> searches{0};
  controller_->SetEmulatorSearch([&searches] {
    return ++searches == 1
               ? std::vector<FoundEmulator>{Found(Narrow(L"MuMu模拟器"), "127.0.0.1:16416"), Found("", "127.0.0.1:7777")}
               : std::vector<FoundEmulator>{Found(Narrow(L"夜神模拟器"), "127.0.0.1:62001")};
  });
  HWND box = Control(kEmulatorChoiceId);
  DropDown();
  ASSERT_TRUE(PumpUntil([&] { return Items(box).size() == 5; })) << Items(box).size();
  AwaitWorkers();
  EXPECT_EQ(Items(box), (std::vector<std::wstring>{L"天天模拟器", L"逍遥模拟器", L"海马玩模拟器",
                                                   L"MuMu模拟器 127.0.0.1:16416", L"127.0.0.1:7777"}));

  // The found item chosen: 重新连接 connects to its address.
  ListeningAt("127.0.0.1:16416");
  SendMessageW(box, CB_SETCURSEL, 3, 0);
  ReconnectAndAwait(L"127.0.0.1:16416");

  // The next drop-down's search replaces the found items; the rows stay.
  DropDown();
  ASSERT_TRUE(PumpUntil([&] { return Items(box).size() == 4; })) << Items(box).size();
  AwaitWorkers();
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(Items(box), (std::vector<std::wstring>{L"天天模拟器", L"逍遥模拟器", L"海马玩模拟器",
                                                   L"夜神模拟器 127.0.0.1:62001"}));
}

TEST_F(EmulatorBoxWindowTest, ATypedAddressGoesToTheReconnectButton) {
  HWND box = Control(kEmulatorChoiceId);
  // Typed with no item selected, and typed over the selected first row.
  for (const int selected : {-1, 0}) {
    SCOPED_TRACE(selected);
    const std::string address = selected < 0 ? "127.0.0.1:5555" : "127.0.0.1:21513";
    ListeningAt(address);
    SendMessageW(box, CB_SETCURSEL, selected, 0);
    SetWindowTextW(Control(kEmulatorChoiceId), Wide(address).c_str());
    ReconnectAndAwait(Wide(address));
  }
}

}  // namespace
}  // namespace lingqiao::ui::testing
