#include "ui/device_list.h"

#include <algorithm>

#include "ui/main_controller.h"

namespace lingqiao::ui {

std::string DeviceStateText(DeviceState state) {
  switch (state) {
    case DeviceState::kReady: return "就绪";
    case DeviceState::kOffline: return "离线";
    case DeviceState::kStarting: return "启动中";
    case DeviceState::kNotConnected: break;
  }
  return "未连接";
}

DeviceState DeviceStateFrom(DeviceReadiness readiness) {
  switch (readiness) {
    case DeviceReadiness::kReady: return DeviceState::kReady;
    case DeviceReadiness::kOffline: return DeviceState::kOffline;
    case DeviceReadiness::kBooting: return DeviceState::kStarting;
    default: return DeviceState::kNotConnected;
  }
}

const std::vector<std::string>& DeviceListColumns() {
  static const std::vector<std::string> kColumns = {"模拟器", "状态", "当前行", "结果"};
  return kColumns;
}

namespace {

std::string RowName(const DeviceRow& row) {
  FoundEmulator emulator;
  emulator.brand = row.brand;
  emulator.address = row.address;
  return FoundEmulatorItemText(emulator);
}

}  // namespace

std::string DeviceStateMeaning(DeviceState state) {
  switch (state) {
    case DeviceState::kReady: return "就绪：已连接，可以运行脚本";
    case DeviceState::kOffline:
      return "离线：ADB 中它为 offline，还没有应答，不会运行脚本；请等模拟器启动完成后点击“刷新列表”";
    case DeviceState::kStarting: return "启动中：模拟器还没有启动完成（sys.boot_completed 不为 1），运行前会等它就绪";
    case DeviceState::kNotConnected: break;
  }
  return "未连接：ADB 还没有连接它，勾选后会连接";
}

std::vector<std::string> DeviceRowTexts(const DeviceRow& row) {
  return {RowName(row), DeviceStateText(row.state), row.line, row.result};
}

std::string DeviceRowTip(const DeviceRow& row) {
  std::string tip = RowName(row) + "\r\n" + DeviceStateMeaning(row.state);
  if (!row.note.empty()) tip += "\r\n" + row.note;
  return tip;
}

void DeviceList::Follow(const std::vector<FoundEmulator>& found, const std::string& connected) {
  std::vector<DeviceRow> next;
  const auto take = [&](const std::string& address, const std::string& brand) {
    if (address.empty()) return;
    for (const DeviceRow& row : next) {
      if (row.address == address) return;
    }
    const DeviceRow* old = Find(address);
    DeviceRow row;
    if (old) row = *old;
    row.address = address;
    if (!brand.empty()) row.brand = brand;
    next.push_back(std::move(row));
  };
  for (const FoundEmulator& emulator : found) take(emulator.address, emulator.brand);
  take(connected, {});
  for (const DeviceRow& row : rows_) {
    if (row.checked) take(row.address, {});
  }
  const auto same = [](const DeviceRow& a, const DeviceRow& b) {
    return a.address == b.address && a.brand == b.brand;
  };
  if (next.size() != rows_.size() || !std::equal(next.begin(), next.end(), rows_.begin(), same)) ++version_;
  rows_ = std::move(next);
}

bool DeviceList::Add(const std::string& address, bool checked) {
  if (address.empty() || Find(address)) return false;
  DeviceRow row;
  row.address = address;
  row.checked = checked;
  rows_.push_back(std::move(row));
  ++version_;
  return true;
}

const DeviceRow* DeviceList::Find(const std::string& address) const {
  for (const DeviceRow& row : rows_) {
    if (row.address == address) return &row;
  }
  return nullptr;
}

DeviceRow* DeviceList::Row(const std::string& address) {
  return const_cast<DeviceRow*>(static_cast<const DeviceList*>(this)->Find(address));
}

template <typename T>
bool DeviceList::Change(const std::string& address, T DeviceRow::*field, const T& value) {
  DeviceRow* row = Row(address);
  if (!row) return false;
  if (!(row->*field == value)) {
    row->*field = value;
    ++version_;
  }
  return true;
}

bool DeviceList::SetState(const std::string& address, DeviceState state, const std::string& note) {
  return Change(address, &DeviceRow::state, state) && Change(address, &DeviceRow::note, note);
}

bool DeviceList::SetChecked(const std::string& address, bool checked) {
  return Change(address, &DeviceRow::checked, checked);
}

bool DeviceList::SetLine(const std::string& address, const std::string& line) {
  return Change(address, &DeviceRow::line, line);
}

bool DeviceList::SetResult(const std::string& address, const std::string& result) {
  return Change(address, &DeviceRow::result, result);
}

void DeviceList::CheckAll() {
  const bool all = std::all_of(rows_.begin(), rows_.end(), [](const DeviceRow& row) { return row.checked; });
  for (DeviceRow& row : rows_) {
    if (row.checked == all) {
      row.checked = !all;
      ++version_;
    }
  }
}

void DeviceList::SetShown(const std::string& address) {
  if (shown_ == address) return;
  shown_ = address;
  ++version_;
}

std::vector<std::string> DeviceList::Checked() const {
  std::vector<std::string> addresses;
  for (const DeviceRow& row : rows_) {
    if (row.checked) addresses.push_back(row.address);
  }
  return addresses;
}

namespace {

bool IsAddressPiece(std::string_view piece) {
  if (piece.empty()) return false;
  return std::all_of(piece.begin(), piece.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':' ||
           c == '-' || c == '_' || c == '[' || c == ']';
  });
}

}  // namespace

std::string CheckedSetText(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& address : addresses) text += (text.empty() ? "" : ",") + address;
  return text;
}

std::vector<std::string> ParseCheckedSet(std::string_view text) {
  std::vector<std::string> addresses;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (IsAddressPiece(piece) && std::find(addresses.begin(), addresses.end(), piece) == addresses.end()) {
      addresses.emplace_back(piece);
    }
  }
  return addresses;
}

}  // namespace lingqiao::ui
