// The main window from the keyboard and the mouse as the user gives them (the system's input
// queue): Tab and Shift+Tab from control to control, Enter and Esc on the about window, the
// editor's context menu and tabs, and the script library following its folder.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main_window_fixture_win32.h"
#include "ui/win32/about_window.h"
#include "ui/editor/sci_messages.h"

namespace lingqiao::ui::testing {
namespace {

namespace sci = ::lingqiao::sci;

// The control of the main window that holds the focus (the combo box for its edit field).
int FocusedControl(HWND main) {
  for (HWND w = GetFocus(); w && w != main; w = GetParent(w)) {
    const int id = GetDlgCtrlID(w);
    if (id >= kEmulatorChoiceId && id <= kStatusId) return id;
  }
  return 0;
}

TEST_F(MainWindowTest, TabAndShiftTabGoFromControlToControl) {
  auto step = [&](bool shift, bool ctrl, int expected) {
    // A key that Wine's input under Xvfb drops now and then is pressed again.
    const int before = FocusedControl(Main());
    for (int attempt = 0; attempt < 5 && FocusedControl(Main()) == before; ++attempt) {
      KeyPress(VK_TAB, shift, ctrl);
      for (int wait = 0; wait < 10 && FocusedControl(Main()) == before; ++wait) Pump(20);
    }
    EXPECT_EQ(FocusedControl(Main()), expected) << "from " << before;
  };
  SetFocus(Control(kSaveId));
  // Forward along the top row, to the left panel's tabs and the page shown, then the editor.
  for (int id : {kNewId, kOpenId, kRunId, kEmulatorChoiceId, kReconnectId, kDeviceTabsId, kRefreshId, kLargeViewId,
                 kEditorId}) {
    step(false, false, id);
  }
  // In the editor Tab types a tab; Ctrl+Tab goes on, to the output log and round to the start.
  KeyPress(VK_TAB);
  PumpUntil([&] { return EditorText() == L"\t"; });
  EXPECT_EQ(EditorText(), L"\t");
  EXPECT_EQ(FocusedControl(Main()), kEditorId);
  step(false, true, kOutputTabsId);
  step(false, false, kOutputId);
  step(false, false, kSaveId);
  // Backwards, Shift+Tab leaves the editor too.
  for (int id : {kOutputId, kOutputTabsId, kEditorId, kLargeViewId, kRefreshId, kDeviceTabsId}) step(true, false, id);
  // On the left panel's tabs the arrow keys switch the pages; Tab goes into the page shown.
  KeyPress(VK_RIGHT);
  PumpUntil([&] { return SendMessageW(Control(kDeviceTabsId), TCM_GETCURSEL, 0, 0) == 1; });
  ASSERT_EQ(SendMessageW(Control(kDeviceTabsId), TCM_GETCURSEL, 0, 0), 1);
  step(false, false, kCommandTreeId);
  step(false, false, kEditorId);
  ClickTab(kDeviceTabsId, 2);  // a click on a tab gives the tabs the focus
  step(false, false, kScriptListId);
  EXPECT_EQ(EditorText(), L"\t") << "no key reached the editor but the one Tab";
}

TEST_F(MainWindowTest, EnterAndEscCloseTheAboutWindow) {
  for (WORD key : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key);
    std::atomic<bool> closedByKey{false};
    WindowWatcher watcher(L"LingqiaoAboutWindow", L"关于软件", nullptr, [&](HWND about) {
      // The key again should Wine's input drop it; the button after 10 s, so a failing test
      // does not hang.
      for (int attempt = 0; attempt < 5 && IsWindow(about); ++attempt) {
        SendKey(key);
        for (int wait = 0; wait < 100 && IsWindow(about); ++wait) Sleep(20);
      }
      closedByKey = !IsWindow(about);
      if (!closedByKey) PostMessageW(GetDlgItem(about, kAboutOkId), BM_CLICK, 0, 0);
    });
    SendCommand(Command::kAbout);  // returns once the window has been closed
    ASSERT_TRUE(watcher.Wait());
    EXPECT_TRUE(closedByKey);
    EXPECT_TRUE(IsWindowEnabled(Main()));
  }
}

// What the context menu showed: its entries' texts (empty for a separator) and, for its
// items, whether each was greyed.
struct MenuSeen {
  std::vector<std::wstring> texts;
  std::vector<bool> greyed;
};

TEST_F(MainWindowTest, EditorContextMenuActsAndGreysWhatCannotAct) {
  HWND editor = Control(kEditorId);
  SetEditorText(L"屏幕点击(1,2)");
  SendMessageW(editor, sci::kEmptyUndoBuffer, 0, 0);
  SendMessageW(editor, sci::kSetSel, 0, 12);  // 屏幕点击: four characters of three bytes
  if (OpenClipboard(Main())) {
    EmptyClipboard();
    CloseClipboard();
  }
  // Right-click in the editor; the watcher notes the menu and clicks the item `choose`.
  auto useMenu = [&](const std::wstring& choose) {
    MenuSeen seen;
    WindowWatcher watcher(L"#32768", L"", nullptr, [&](HWND menuWindow) {
      auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[32] = {};
        GetMenuStringW(menu, i, text, 32, MF_BYPOSITION);
        seen.texts.push_back(text);
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        if (!(state & MF_SEPARATOR)) seen.greyed.push_back((state & MF_GRAYED) != 0);
      }
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (seen.texts[static_cast<size_t>(i)] != choose) continue;
        RECT item;
        GetMenuItemRect(nullptr, menu, i, &item);
        const POINT middle = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        SendMouse(middle, 0);
        Sleep(100);
        SendMouse(middle, MOUSEEVENTF_LEFTDOWN);
        SendMouse(middle, MOUSEEVENTF_LEFTUP);
      }
      // Should the click not land, the menu ends anyway.
      Sleep(2000);
      if (IsWindowVisible(menuWindow)) PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    MouseAt(editor, 200, 100, MOUSEEVENTF_RIGHTDOWN);
    MouseAt(editor, 200, 100, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(watcher.Wait());
    Pump(60);
    return seen;
  };

  // A selection, nothing to undo, an empty clipboard: 剪切 moves the selection out.
  MenuSeen seen = useMenu(L"剪切");
  EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"撤销", L"重做", L"", L"剪切", L"复制", L"粘贴", L"删除", L"",
                                                   L"全选"}));
  EXPECT_EQ(seen.greyed, (std::vector<bool>{true, true, false, false, true, false, false}));
  PumpUntil([&] { return EditorText() == L"(1,2)"; });
  EXPECT_EQ(EditorText(), L"(1,2)");
  EXPECT_EQ(GetFocus(), editor);

  // Then: no selection, something to undo, text on the clipboard: 撤销 brings it back.
  SendMessageW(editor, sci::kSetSel, 5, 5);
  seen = useMenu(L"撤销");
  EXPECT_EQ(seen.greyed, (std::vector<bool>{false, true, true, true, false, true, false}));
  PumpUntil([&] { return EditorText() == L"屏幕点击(1,2)"; });
  EXPECT_EQ(EditorText(), L"屏幕点击(1,2)");
}

TEST_F(MainWindowTest, ATabInTheEditorIsFourSpacesWide) {
  HWND editor = Control(kEditorId);
  EXPECT_EQ(SendMessageW(editor, sci::kGetTabWidth, 0, 0), 4);
  // Lines: "\tX", four spaces and "X", "\t\tX", eight spaces and "X"; each line's "X" after a
  // tab stands where the one after the spaces does.
  SetEditorText(L"\tX\r\n    X\r\n\t\tX\r\n        X");
  auto x = [&](LRESULT pos) { return SendMessageW(editor, sci::kPointXFromPosition, 0, pos); };
  // Positions: line 0 from 0 (X at 1), line 1 from 4 (X at 8), line 2 from 11 (X at 13),
  // line 3 from 16 (X at 24).
  EXPECT_GT(x(8), x(4));
  EXPECT_EQ(x(1), x(8));
  EXPECT_EQ(x(13), x(24));
  EXPECT_EQ(x(24) - x(16), 2 * (x(8) - x(4)));
}

TEST_F(MainWindowTest, LibraryFollowsItsFolder) {
  HWND list = Control(kScriptListId);
  const std::filesystem::path scripts = folder_ / L"Wexil";
  auto await = [&](std::vector<std::wstring> expected) {
    auto sortedRows = [&] {
      std::vector<std::wstring> rows = ListRows(list);
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    std::sort(expected.begin(), expected.end());
    PumpUntil([&] { return sortedRows() == expected; });
    EXPECT_EQ(sortedRows(), expected);
  };
  await({L"a.Wexil", L"b.wexil"});
  std::ofstream(scripts / L"新脚本.Wexil", std::ios::binary) << "x";
  await({L"a.Wexil", L"b.wexil", L"新脚本.Wexil"});
  std::filesystem::remove(scripts / L"a.Wexil");
  await({L"b.wexil", L"新脚本.Wexil"});
  std::filesystem::rename(scripts / L"b.wexil", scripts / L"d.WEXIL");
  await({L"d.WEXIL", L"新脚本.Wexil"});
  // A row that joined opens as the others do.
  ClickTab(kDeviceTabsId, 2);
  const std::vector<std::wstring> rows = ListRows(list);
  const int row = static_cast<int>(std::find(rows.begin(), rows.end(), L"新脚本.Wexil") - rows.begin());
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  BoxAnswer yes(L"信息：", IDYES);
  controller_->OpenLibraryScript();
  EXPECT_TRUE(yes.Seen().found);
  EXPECT_EQ(EditorText(), L"x");
}

}  // namespace
}  // namespace lingqiao::ui::testing
