// The device list's model apart from any window: the rows after a search (found, connected,
// checked), the states, 全选, the checked set's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/device_list.h"

namespace lingqiao::ui {
namespace {

using Texts = std::vector<std::string>;

// Unlike the fixture's Found, this one sets only the brand and the address.
FoundEmulator Found(const std::string& brand, const std::string& address) {
  FoundEmulator emulator;
  emulator.brand = brand;
  emulator.address = address;
  return emulator;
}

// A row as the tables write it: its address, brand, check and state.
struct RowSeen {
  std::string address;
  std::string brand;
  bool checked;
  DeviceState state;
  // The defaulted == compares all four fields, and the operator<< below lets gtest print the rows
  // that differ.
  bool operator==(const RowSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowSeen& row) {
  return out << row.address << " [" << row.brand << "] " << (row.checked ? "checked " : "") << DeviceStateText(row.state);
}

// Keeps only the address, brand, check and state of each row, in the list's order.
std::vector<RowSeen> Seen(const DeviceList& list) {
  std::vector<RowSeen> rows;
  for (const DeviceRow& row : list.Rows()) rows.push_back({row.address, row.brand, row.checked, row.state});
  return rows;
}

constexpr DeviceState kNot = DeviceState::kNotConnected;
constexpr DeviceState kReady = DeviceState::kReady;
constexpr DeviceState kOffline = DeviceState::kOffline;

TEST(DeviceListTest, RowsAfterASearchAreTheFoundThenTheConnectedThenTheCheckedLeftOver) {
  struct Case {
    const char* what;
    std::vector<RowSeen> before;
    std::vector<FoundEmulator> found;
    std::string connected;
    std::vector<RowSeen> after;
  };
  const Case cases[] = {
      {"found in the search's order, the connected one after them",
       {},
       {Found("MuMu模拟器", "127.0.0.1:16384"), Found("", "127.0.0.1:7777")},
       "127.0.0.1:6555",
       {{"127.0.0.1:16384", "MuMu模拟器", false, kNot}, {"127.0.0.1:7777", "", false, kNot},
        {"127.0.0.1:6555", "", false, kNot}}},
      {"the connected one found too: one row, with the search's brand",
       {{"127.0.0.1:62001", "", false, kReady}},
       {Found("夜神模拟器", "127.0.0.1:62001")},
       "127.0.0.1:62001",
       {{"127.0.0.1:62001", "夜神模拟器", false, kReady}}},
      {"a checked row the search missed stays, checked, after the others; an unchecked one goes",
       {{"127.0.0.1:16416", "MuMu模拟器", true, kReady}, {"127.0.0.1:21503", "", false, kOffline},
        {"127.0.0.1:62025", "夜神模拟器", false, kNot}},
       {Found("夜神模拟器", "127.0.0.1:62025"), Found("MuMu模拟器", "127.0.0.1:16384")},
       "",
       {{"127.0.0.1:62025", "夜神模拟器", false, kNot}, {"127.0.0.1:16384", "MuMu模拟器", false, kNot},
        {"127.0.0.1:16416", "MuMu模拟器", true, kReady}}},
      {"rows that stay keep their check and state, in the search's order",
       {{"127.0.0.1:16384", "MuMu模拟器", true, kReady}, {"127.0.0.1:16416", "MuMu模拟器", false, kOffline}},
       {Found("MuMu模拟器", "127.0.0.1:16416"), Found("MuMu模拟器", "127.0.0.1:16384")},
       "",
       {{"127.0.0.1:16416", "MuMu模拟器", false, kOffline}, {"127.0.0.1:16384", "MuMu模拟器", true, kReady}}},
      {"nothing found, nothing connected: only the checked rows",
       {{"127.0.0.1:16384", "MuMu模拟器", true, kReady}, {"127.0.0.1:16416", "", false, kReady}},
       {},
       "",
       {{"127.0.0.1:16384", "MuMu模拟器", true, kReady}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceList list;
    // The first Follow builds the before rows from their own brands and addresses with nothing
    // connected; the checks and states are then set on those rows, so that only the second Follow
    // is under test.
    list.Follow([&] {
      std::vector<FoundEmulator> found;
      for (const RowSeen& row : c.before) found.push_back(Found(row.brand, row.address));
      return found;
    }(), "");
    for (const RowSeen& row : c.before) {
      list.SetChecked(row.address, row.checked);
      list.SetState(row.address, row.state);
    }
    list.Follow(c.found, c.connected);
    EXPECT_EQ(Seen(list), c.after);
  }
}

TEST(DeviceListTest, ARowKeepsItsRunsLineResultAndNoteThroughASearch) {
  DeviceList list;
  list.Follow({Found("MuMu模拟器", "127.0.0.1:16384")}, "");
  list.SetLine("127.0.0.1:16384", "第3行 屏幕点击(1,2)");
  list.SetResult("127.0.0.1:16384", "出错：第3行 …");
  list.SetState("127.0.0.1:16384", kOffline, "连接失败：127.0.0.1:16384");
  // Version counts the list's changes; a Follow that gives the same rows leaves it as it was, so
  // the view has nothing to write again.
  const uint64_t before = list.Version();
  list.Follow({Found("MuMu模拟器", "127.0.0.1:16384")}, "");
  EXPECT_EQ(list.Version(), before) << "the same rows: nothing to write again";
  const DeviceRow& row = list.Rows().at(0);
  EXPECT_EQ(DeviceRowTexts(row), (Texts{"MuMu模拟器 127.0.0.1:16384", "离线", "第3行 屏幕点击(1,2)", "出错：第3行 …"}));
  // The tip is the row's name, its state's meaning and its note, joined by CRLF.
  EXPECT_EQ(DeviceRowTip(row),
            "MuMu模拟器 127.0.0.1:16384\r\n" + DeviceStateMeaning(kOffline) + "\r\n连接失败：127.0.0.1:16384");
  // An address the list does not hold changes nothing.
  EXPECT_FALSE(list.SetState("127.0.0.1:1", kReady));
  // Both setters return false for an address no row holds.
  EXPECT_FALSE(list.SetChecked("127.0.0.1:1", true));
  EXPECT_EQ(list.Version(), before);
}

TEST(DeviceListTest, StatesFromTheReadinessProbeAndWhatTheyMeanForARun) {
  const struct {
    DeviceReadiness readiness;
    const char* text;
  } cases[] = {{DeviceReadiness::kReady, "就绪"},
               {DeviceReadiness::kOffline, "离线"},
               {DeviceReadiness::kBooting, "启动中"},
               {DeviceReadiness::kUnknown, "未连接"}};
  for (const auto& c : cases) {
    // Each readiness maps to a state whose text is checked; kUnknown reads as 未连接.
    EXPECT_EQ(DeviceStateText(DeviceStateFrom(c.readiness)), c.text);
    // Each meaning starts with the state's name, so the tooltip and status read as one.
    EXPECT_EQ(DeviceStateMeaning(DeviceStateFrom(c.readiness)).rfind(std::string(c.text) + "：", 0), 0u);
  }
  // The offline row says that it will not run, and what to do.
  EXPECT_NE(DeviceStateMeaning(kOffline).find("不会运行脚本"), std::string::npos);
  EXPECT_NE(DeviceStateMeaning(kNot).find("勾选后会连接"), std::string::npos);
}

// Add returns false for an address already held and keeps the first row. While any row is
// unchecked, CheckAll checks every row; once all are checked, it unchecks them all.
TEST(DeviceListTest, CheckAllChecksEveryRowThenNone) {
  DeviceList list;
  EXPECT_TRUE(list.Add("127.0.0.1:16384", true));
  EXPECT_FALSE(list.Add("127.0.0.1:16384", false)) << "a row once";
  list.Add("127.0.0.1:62001", false);
  list.CheckAll();
  EXPECT_EQ(list.Checked(), (Texts{"127.0.0.1:16384", "127.0.0.1:62001"}));
  list.CheckAll();
  EXPECT_TRUE(list.Checked().empty());
  DeviceList empty;
  empty.CheckAll();
  // On an empty list CheckAll changes nothing, so Version stays 0.
  EXPECT_EQ(empty.Version(), 0u);
}

TEST(DeviceListTest, TheCheckedSetAsTheSettingsKeepIt) {
  const struct {
    std::string text;
    Texts addresses;
  } cases[] = {
      {"", {}},
      {"127.0.0.1:16384,127.0.0.1:62001", {"127.0.0.1:16384", "127.0.0.1:62001"}},
      {" 127.0.0.1:16384 , ,emulator-5554,127.0.0.1:16384,", {"127.0.0.1:16384", "emulator-5554"}},
      // What cannot be an address (a damaged or hand-edited file) is left out.
      {"\xff\xfe\x01,127.0.0.1:5555,a b,模拟器", {"127.0.0.1:5555"}},
      {"[::1]:5555", {"[::1]:5555"}},
  };
  // Parsing trims spaces, drops empty items, later duplicates and anything that cannot be an
  // address, and keeps the first order. The third case gives two addresses from five items.
  // Writing the result and parsing it again must give the same list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCheckedSet(c.text), c.addresses);
    EXPECT_EQ(ParseCheckedSet(CheckedSetText(c.addresses)), c.addresses);
  }
  // Items are joined by a comma with no spaces.
  EXPECT_EQ(CheckedSetText({"127.0.0.1:16384", "127.0.0.1:62001"}), "127.0.0.1:16384,127.0.0.1:62001");
}

}  // namespace
}  // namespace lingqiao::ui
