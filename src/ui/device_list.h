// What the window's device list (群控) holds, apart from any window: the emulators connected
// and found, one row each, with its check box, its state as adb sees it, the line its run is
// on and how its last run ended; which row is the window's own device; and the checked set as
// the settings file keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/emulator_discovery.h"
#include "engine/startup.h"

namespace lingqiao::ui {

enum class DeviceState {
  kNotConnected,  // 未连接: adb's server does not know it (a port that answers, a remembered row)
  kReady,         // 就绪: online, sys.boot_completed is 1
  kOffline,       // 离线: adb knows it, but it has not answered adb's handshake
  kStarting,      // 启动中: online, still starting
};
// "未连接", "就绪", "离线", "启动中".
std::string DeviceStateText(DeviceState state);
// What a state means for a run, after the state's name (the tooltip's line, and the status
// when an offline row is checked).
std::string DeviceStateMeaning(DeviceState state);
// What the readiness probe's answer means for a row; a device adb's server does not know is
// 未连接.
DeviceState DeviceStateFrom(DeviceReadiness readiness);

struct DeviceRow {
  std::string address;  // the row's key: "127.0.0.1:PORT" or adb's serial
  std::string brand;    // empty when no maker's rule knows the port
  DeviceState state = DeviceState::kNotConnected;
  bool checked = false;
  std::string line;    // the line its run is on; empty when none runs
  std::string result;  // how its last run ended (完成 / 出错：第N行 … / 已停止); empty before one
  std::string note;    // what happened to it last that its state does not say (a failed connection)
};

// The columns of the list, in order, and a row's texts for them: the brand and address (as
// the emulator box names a found emulator), the state, the line, the result.
const std::vector<std::string>& DeviceListColumns();
std::vector<std::string> DeviceRowTexts(const DeviceRow& row);
// The row's tooltip: its name, what its state means for a run (why an offline row does not
// run), and its note.
std::string DeviceRowTip(const DeviceRow& row);

class DeviceList {
 public:
  // The rows after a search: the emulators `found`, in its order; then `connected` (the
  // window's device; empty: none) where the search did not find it; then the checked rows it
  // did not find, in their order, so that a checked emulator that is off keeps its check. The
  // other rows go. A row keeps its check, state, line, result and note; a new one is 未连接.
  void Follow(const std::vector<FoundEmulator>& found, const std::string& connected);
  // A row for an address not listed yet, at the end (未连接); false when it is there already.
  bool Add(const std::string& address, bool checked);

  // Each answers whether the row is there. Nothing changes for an address without a row.
  bool SetState(const std::string& address, DeviceState state, const std::string& note = {});
  bool SetChecked(const std::string& address, bool checked);
  bool SetLine(const std::string& address, const std::string& line);
  bool SetResult(const std::string& address, const std::string& result);
  // 全选: every row checked; when every row is checked already, none.
  void CheckAll();
  // The window's own device, whose row is the selected one; empty: none.
  void SetShown(const std::string& address);
  const std::string& Shown() const { return shown_; }

  // The checked rows' addresses, in the rows' order.
  std::vector<std::string> Checked() const;
  const std::vector<DeviceRow>& Rows() const { return rows_; }
  const DeviceRow* Find(const std::string& address) const;
  // Counts every change of what the list shows: a writer that took the rows before a change
  // knows to write them again.
  uint64_t Version() const { return version_; }

 private:
  DeviceRow* Row(const std::string& address);
  template <typename T>
  bool Change(const std::string& address, T DeviceRow::*field, const T& value);

  std::vector<DeviceRow> rows_;
  std::string shown_;
  uint64_t version_ = 0;
};

// The settings key of the checked set, and its value: the addresses joined by ","; read back,
// every piece that can be an address (letters, digits and . : - _ [ ]), each once, in order.
inline constexpr std::string_view kCheckedDevicesKey = "checked_devices";
std::string CheckedSetText(const std::vector<std::string>& addresses);
std::vector<std::string> ParseCheckedSet(std::string_view text);

}  // namespace lingqiao::ui
