// The main window as built: its frame, every control's class, place, text and page, the lists'
// and bars' settings, and the menu bar with its shortcuts.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/script_commands.h"
#include "engine/script_program.h"
#include "main_window_fixture_win32.h"

namespace lingqiao::ui::testing {
namespace {

struct ControlRow {
  int id;
  const wchar_t* className;
  int parentId;  // 0: the main window
  int page;      // on that page of the parent tab control; -1 when the parent is no tab control
  RECT place;    // left, top, right, bottom in the parent's client area
  const wchar_t* text;
};

RECT At(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

const ControlRow kControls[] = {
    {kReconnectId, L"Button", 0, -1, At(744, 2, 80, 32), L"重新连接"},
    {kSaveId, L"Button", 0, -1, At(264, 5, 64, 32), L"保存"},
    {kNewId, L"Button", 0, -1, At(336, 5, 72, 32), L"新建"},
    {kOpenId, L"Button", 0, -1, At(416, 6, 64, 32), L"打开"},
    {kRunId, L"Button", 0, -1, At(496, 6, 72, 32), L"运行"},
    {kLeftFrameId, L"Button", 0, -1, At(8, 8, 248, 416), L""},
    {kDeviceTabsId, L"SysTabControl32", kLeftFrameId, -1, At(8, 16, 224, 392), L""},
    {kThumbnailId, L"LingqiaoPictureBox", kDeviceTabsId, 0, At(8, 8, 180, 320), L""},
    {kRefreshId, L"Button", kDeviceTabsId, 0, At(8, 336, 80, 24), L"刷新"},
    {kLargeViewId, L"Button", kDeviceTabsId, 0, At(136, 336, 72, 24), L"查看大图"},
    {kCommandTreeId, L"SysTreeView32", kDeviceTabsId, 1, At(8, 8, 208, 328), L""},
    {kScriptListId, L"SysListView32", kDeviceTabsId, 2, At(8, 8, 208, 328), L""},
    {kEditorFrameId, L"Button", 0, -1, At(264, 40, 568, 383), L"脚本编辑区"},
    {kEditorId, L"LingqiaoScriptEditor", kEditorFrameId, -1, At(8, 25, 544, 351), L""},
    {kHintTreeId, L"SysTreeView32", kEditorFrameId, -1, At(24, 48, 188, 158), L""},
    {kOutputFrameId, L"Button", 0, -1, At(8, 432, 824, 168), L""},
    {kOutputTabsId, L"SysTabControl32", kOutputFrameId, -1, At(8, 8, 808, 152), L""},
    {kOutputId, L"Edit", kOutputTabsId, 0, At(0, 24, 800, 120), nullptr},  // the log: checked elsewhere
    {kHintId, L"Edit", kOutputTabsId, 1, At(0, 24, 800, 120), L""},
    {kDeviceListId, L"SysListView32", kOutputTabsId, 2, At(0, 24, 712, 120), L""},
    {kSelectAllDevicesId, L"Button", kOutputTabsId, 2, At(720, 28, 76, 24), L"全选"},
    {kRefreshDevicesId, L"Button", kOutputTabsId, 2, At(720, 58, 76, 24), L"刷新列表"},
    {kStatusId, L"msctls_statusbar32", 0, -1, At(0, 608, 840, 20), nullptr},  // panels: below
};

std::wstring Row(const ControlRow& row) { return L"control " + std::to_wstring(row.id); }

TEST_F(MainWindowTest, FrameIsFixedWithCaptionSystemMenuAndMinimize) {
  EXPECT_EQ(TextOf(Main()), L"墨茴灵桥");
  // The frame is as large as the client area needs, whatever the borders, caption and menu bar
  // take (here Wine's).
  RECT client;
  GetClientRect(Main(), &client);
  EXPECT_EQ(client.right, 840);
  EXPECT_EQ(client.bottom, 628);
  const LONG style = GetWindowLongW(Main(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
}

TEST_F(MainWindowTest, EveryControlHasItsClassPlaceTextAndParent) {
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(Row(row));
    HWND control = Control(row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), row.className);
    EXPECT_EQ(GetAncestor(control, GA_PARENT), row.parentId ? Control(row.parentId) : Main());
    const RECT r = RectInParent(control);
    EXPECT_EQ(r.left, row.place.left);
    EXPECT_EQ(r.top, row.place.top);
    EXPECT_EQ(r.right, row.place.right);
    EXPECT_EQ(r.bottom, row.place.bottom);
    if (row.text) {
      EXPECT_EQ(TextOf(control), row.text);
    }
  }
}

// Every control lies inside its parent's client area; the status bar runs along the bottom of
// the window's client area, below the output frame, and covers no other control.
TEST_F(MainWindowTest, LayoutFitsTheClientArea) {
  RECT client;
  GetClientRect(Main(), &client);
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(Row(row));
    HWND control = Control(row.id);
    RECT parent;
    GetClientRect(row.parentId ? Control(row.parentId) : Main(), &parent);
    const RECT r = RectInParent(control);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, parent.right);
    EXPECT_LE(r.bottom, parent.bottom);
  }
  const RECT status = RectInParent(Control(kStatusId));
  EXPECT_EQ(status.left, 0);
  EXPECT_EQ(status.right, client.right);
  EXPECT_EQ(status.bottom, client.bottom) << "no band below the status bar";
  for (const ControlRow& row : kControls) {
    if (row.parentId != 0 || row.id == kStatusId) continue;
    SCOPED_TRACE(Row(row));
    const RECT r = RectInParent(Control(row.id));
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &r, &status));
  }
  // The output box's last pixel row shows: the window at that point is the box itself.
  HWND output = Control(kOutputId);
  RECT box;
  GetClientRect(output, &box);
  POINT last = {box.right / 2, box.bottom - 1};
  ClientToScreen(output, &last);
  EXPECT_EQ(WindowFromPoint(last), output);
}

TEST_F(MainWindowTest, PageControlsShowOnlyOnTheirPage) {
  struct Tabs {
    int id;
    std::vector<std::wstring> titles;
  };
  for (const Tabs& tabs : {Tabs{kDeviceTabsId, {L"模拟器信息", L"支持库", L"脚本库"}}, Tabs{kOutputTabsId, {L"输出", L"提示", L"群控"}}}) {
    HWND tabControl = Control(tabs.id);
    ASSERT_EQ(SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(tabs.titles.size()));
    EXPECT_EQ(SendMessageW(tabControl, TCM_GETCURSEL, 0, 0), 0);  // the first page at start
    for (int page = static_cast<int>(tabs.titles.size()) - 1; page >= 0; --page) {
      wchar_t title[64] = {};
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = title;
      item.cchTextMax = 64;
      SendMessageW(tabControl, TCM_GETITEMW, page, reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::wstring(title), tabs.titles[page]);
      ClickTab(tabs.id, page);
      EXPECT_EQ(SendMessageW(tabControl, TCM_GETCURSEL, 0, 0), page);
      for (const ControlRow& row : kControls) {
        if (row.parentId != tabs.id) continue;
        SCOPED_TRACE(Row(row) + L" with page " + std::to_wstring(page));
        EXPECT_EQ(IsWindowVisible(Control(row.id)) != FALSE, row.page == page);
      }
    }
  }
}

TEST_F(MainWindowTest, ControlSettings) {
  // The emulator choice: an editable drop-down with the three emulators, the first chosen.
  HWND choice = Control(kEmulatorChoiceId);
  EXPECT_EQ(ClassOf(choice), L"ComboBox");
  EXPECT_EQ(GetWindowLongW(choice, GWL_STYLE) & 3, CBS_DROPDOWN);
  const RECT r = RectInParent(choice);
  EXPECT_EQ(r.left, 608);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.right - r.left, 128);
  // The closed box's height is the system's, from the font of its field (20 to 22 pixels).
  EXPECT_GE(r.bottom - r.top, 20);
  EXPECT_LE(r.bottom - r.top, 24);
  ASSERT_EQ(SendMessageW(choice, CB_GETCOUNT, 0, 0), 3);
  const wchar_t* const emulators[] = {L"天天模拟器", L"逍遥模拟器", L"海马玩模拟器"};
  for (int i = 0; i < 3; ++i) {
    wchar_t text[32] = {};
    SendMessageW(choice, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), emulators[i]);
  }
  EXPECT_EQ(SendMessageW(choice, CB_GETCURSEL, 0, 0), 0);

  // The four command buttons carry 24×24 icons.
  for (int id : {kSaveId, kNewId, kOpenId, kRunId}) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(Control(id), BM_GETIMAGE, IMAGE_ICON, 0));
    ASSERT_NE(icon, nullptr) << id;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP shape = {};
    GetObjectW(info.hbmColor, sizeof shape, &shape);
    EXPECT_EQ(shape.bmWidth, 24);
    EXPECT_EQ(shape.bmHeight, 24);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }

  // The thumbnail: a one-pixel border around a 178×318 client area.
  RECT client;
  GetClientRect(Control(kThumbnailId), &client);
  EXPECT_EQ(client.right, 178);
  EXPECT_EQ(client.bottom, 318);
  EXPECT_TRUE(GetWindowLongW(Control(kThumbnailId), GWL_STYLE) & WS_BORDER);

  // The library: report view, one column "本地脚本" 200 wide, the two scripts of the folder.
  HWND list = Control(kScriptListId);
  EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  wchar_t heading[32] = {};
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = heading;
  column.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::wstring(heading), L"本地脚本");
  EXPECT_EQ(column.cx, 200);
  EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  std::vector<std::wstring> rows = ListRows(list);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"a.Wexil", L"b.wexil"}));

  // The command tree holds its top item and one item per command (the twelve, then the five
  // that look at the screen), then a top item with the block words; the hint tree over the
  // editor stays hidden.
  EXPECT_EQ(SendMessageW(Control(kCommandTreeId), TVM_GETCOUNT, 0, 0),
            static_cast<LRESULT>(ScriptCommands().size() + 2 + BlockWords().size()));
  EXPECT_FALSE(IsWindowVisible(Control(kHintTreeId)));
  EXPECT_EQ(SendMessageW(Control(kHintTreeId), TVM_GETCOUNT, 0, 0), 0);

  // Output and hint: multi-line, read-only, with a vertical scroll bar.
  for (int id : {kOutputId, kHintId}) {
    const LONG style = GetWindowLongW(Control(id), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE) << id;
    EXPECT_TRUE(style & ES_READONLY) << id;
    EXPECT_TRUE(style & WS_VSCROLL) << id;
  }
  EXPECT_EQ(TextOf(Control(kOutputId)), L"正在开启ADB服务\r\nADB开启失败\r\n正在开启ADB服务\r\nADB开启失败\r\n");

  // The status bar: the hint, the run state and the current script, 300 each, with their
  // prefixes.
  int edges[4] = {};
  ASSERT_EQ(SendMessageW(Control(kStatusId), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ(edges[0], 300);
  EXPECT_EQ(edges[1], 600);
  EXPECT_EQ(edges[2], 900);
  EXPECT_EQ(StatusPanel(0), L"软件提示：");
  EXPECT_EQ(StatusPanel(1), L"运行状态：");
  EXPECT_EQ(StatusPanel(2), L"当前脚本：新脚本");
}

TEST_F(MainWindowTest, MenuBarItemsAndShortcuts) {
  struct Entry {
    std::wstring title;
    std::vector<std::wstring> items;
  };
  const std::vector<Entry> expected = {
      {L"脚本", {L"打开脚本\tCtrl+O", L"新建脚本\tCtrl+N", L"保存脚本\tCtrl+S"}},
      {L"运行", {L"运行脚本\tF5", L"停止脚本\tShift+F5"}},
      {L"设置", {L"系统设置", L"快速模式"}},
      {L"帮助", {L"使用帮助", L"关于", L"反馈"}},
  };
  HMENU bar = GetMenu(Main());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(expected.size()));
  auto text = [](HMENU menu, int index) {
    wchar_t buffer[64] = {};
    GetMenuStringW(menu, index, buffer, 64, MF_BYPOSITION);
    return std::wstring(buffer);
  };
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    EXPECT_EQ(text(bar, i), expected[i].title);
    HMENU popup = GetSubMenu(bar, i);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected[i].items.size()));
    for (int j = 0; j < GetMenuItemCount(popup); ++j) {
      EXPECT_EQ(text(popup, j), expected[i].items[j]);
      EXPECT_EQ(GetMenuState(popup, j, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u);
    }
  }
}

// 快速模式 carries a check mark while it is on, and is remembered in lingqiao.ini beside the
// program; it starts off.
TEST_F(MainWindowTest, FastModeIsACheckedMenuItemRememberedBesideTheProgram) {
  HMENU settings = GetSubMenu(GetMenu(Main()), 2);
  ASSERT_NE(settings, nullptr);
  const auto checked = [&] { return (GetMenuState(settings, 1, MF_BYPOSITION) & MF_CHECKED) != 0; };
  const auto saved = [&] {
    std::ifstream file(folder_ / L"lingqiao.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  EXPECT_FALSE(checked());
  SendCommand(Command::kFastMode);
  EXPECT_TRUE(checked());
  EXPECT_NE(saved().find("fast_mode=1\r\n"), std::string::npos) << saved();
  SendCommand(Command::kFastMode);
  EXPECT_FALSE(checked());
  EXPECT_NE(saved().find("fast_mode=0\r\n"), std::string::npos) << saved();
}

}  // namespace
}  // namespace lingqiao::ui::testing
