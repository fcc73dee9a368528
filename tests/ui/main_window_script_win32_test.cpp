// Scripts through the window as a user handles them, with the mouse and the keyboard: typing
// and 新建 whose save is cancelled, a file with line feeds from the library run with F5, a
// failed reconnect and a run without an emulator, the command tree on an empty line, and the
// three panels of the status bar.
//
// With LINGQIAO_WINDOW_PICTURES set to a folder, the tests leave pictures of the window there
// (the ones in docs/).
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "main_window_fixture_win32.h"

namespace lingqiao::ui::testing {
namespace {

class ScriptWindowTest : public MainWindowTest {
 protected:
  // Typing as the keyboard gives it: each character as a key of its own.
  void Type(const std::wstring& text) const {
    for (wchar_t c : text) {
      INPUT keys[2] = {};
      for (INPUT& k : keys) {
        k.type = INPUT_KEYBOARD;
        k.ki.wScan = c;
        k.ki.dwFlags = KEYEVENTF_UNICODE;
      }
      keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
      SendInput(2, keys, sizeof(INPUT));
      PumpWithShortcuts(20);
    }
  }

  // A key as the keyboard gives it, through the window's message loop with its shortcuts.
  void PressKey(WORD key) const {
    INPUT keys[2] = {};
    for (INPUT& k : keys) {
      k.type = INPUT_KEYBOARD;
      k.ki.wVk = key;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    PumpWithShortcuts(100);
  }

  // As the program's message loop does: the shortcuts first.
  void PumpWithShortcuts(DWORD ms) const {
    const DWORD end = GetTickCount() + ms;
    do {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (window_->TranslateShortcut(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
  }

  void Click(HWND control, int x, int y) const {
    MouseAt(control, x, y, 0);
    MouseAt(control, x, y, MOUSEEVENTF_LEFTDOWN);
    MouseAt(control, x, y, MOUSEEVENTF_LEFTUP);
  }

  void ClickMiddle(int id) const {
    RECT r;
    GetClientRect(Control(id), &r);
    Click(Control(id), r.right / 2, r.bottom / 2);
  }

  void DoubleClick(HWND control, int x, int y) const {
    Click(control, x, y);
    MouseAt(control, x, y, MOUSEEVENTF_LEFTDOWN);
    MouseAt(control, x, y, MOUSEEVENTF_LEFTUP);
  }

  // A press and its release go into the queue together: a tree view waits inside its
  // button-down for the button to come up again (it looks for the start of a drag).
  void DoubleClickTree(HWND control, int x, int y) const {
    MouseAt(control, x, y, 0);
    for (int click = 0; click < 2; ++click) {
      INPUT press[2] = {};
      press[0].type = press[1].type = INPUT_MOUSE;
      press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
      SendInput(2, press, sizeof(INPUT));
      Pump(40);
    }
    Pump(60);
  }

  std::wstring Log() const { return TextOf(Control(kOutputId)); }

  // Waits until the output log holds `text`, or a minute has passed.
  void AwaitLog(const std::wstring& text) const {
    EXPECT_TRUE(PumpUntil([&] { return Log().find(text) != std::wstring::npos; })) << text;
  }

  void KeepPicture(const char* name) const {
    const char* folder = std::getenv("LINGQIAO_WINDOW_PICTURES");
    if (folder == nullptr || !*folder) return;
    const std::string png = PictureOfWindow(Main());
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << png;
  }

  // The reconnect button with the given emulator chosen.
  void Reconnect(int emulator) const {
    SendMessageW(Control(kEmulatorChoiceId), CB_SETCURSEL, emulator, 0);
    ClickMiddle(kReconnectId);
  }
};

// The console answers as adb does when the emulator at `address` listens.
std::string EmulatorAt(const std::string& address, const std::string& line) {
  const size_t connect = line.find(" connect ");
  if (connect == std::string::npos) return {};
  const std::string asked = line.substr(connect + 9);
  return asked == address ? "already connected to " + asked + "\r\n" : "failed to connect to " + asked + "\r\n";
}

TEST_F(ScriptWindowTest, NewWhoseSaveIsCancelledKeepsTheText) {
  EXPECT_EQ(StatusPanel(2), L"当前脚本：新脚本");
  Click(Control(kEditorId), 60, 8);
  Type(L"延时(5)");
  ASSERT_TRUE(PumpUntil([&] { return EditorText() == L"延时(5)"; })) << EditorText();
  EXPECT_EQ(StatusPanel(2), L"当前脚本：新脚本*");

  // 新建, 是, then the save dialog cancelled: nothing is lost.
  BoxAnswer question(L"提示", IDYES);
  WindowWatcher saveDialog(L"#32770", L"另存为", nullptr,
                           [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
  ClickMiddle(kNewId);
  EXPECT_TRUE(question.Seen().found);
  EXPECT_TRUE(saveDialog.Wait());
  Pump(50);
  EXPECT_EQ(EditorText(), L"延时(5)");
  EXPECT_EQ(StatusPanel(0), L"软件提示：脚本没有保存，未新建");
  EXPECT_EQ(StatusPanel(2), L"当前脚本：新脚本*");
}

TEST_F(ScriptWindowTest, LineFeedFileRunsEveryLineAndARunWithoutEmulatorFails) {
  // A library script with line feeds only, as another editor writes it.
  std::ofstream(folder_ / L"Wexil" / L"b.wexil", std::ios::binary | std::ios::trunc)
      << "\xC6\xC1\xC4\xBB\xB5\xE3\xBB\xF7(1,1)\n\xC6\xC1\xC4\xBB\xB5\xE3\xBB\xF7(2,2)\n";  // 屏幕点击 twice
  ClickTab(kDeviceTabsId, 2);
  HWND list = Control(kScriptListId);
  const int row = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) - 1;
  wchar_t name[64] = {};
  LVITEMW item = {};
  item.pszText = name;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  ASSERT_EQ(std::wstring(name), L"b.wexil");
  RECT rowRect = {LVIR_LABEL, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect));
  {
    BoxAnswer answer(L"信息：", IDYES);
    DoubleClick(list, rowRect.left + 6, (rowRect.top + rowRect.bottom) / 2);
    EXPECT_TRUE(answer.Seen().found);
  }
  ASSERT_TRUE(PumpUntil([&] { return !EditorText().empty(); }));
  EXPECT_EQ(EditorText(), L"屏幕点击(1,1)\r\n屏幕点击(2,2)\r\n");
  EXPECT_EQ(StatusPanel(0), L"软件提示：换行已统一为CR LF");
  EXPECT_EQ(StatusPanel(2), L"当前脚本：b.wexil*");

  // adb did not start: no emulator. F5 sends nothing and says why.
  Click(Control(kEditorId), 60, 8);
  PressKey(VK_F5);
  AwaitLog(L"END：代码执行完毕");
  EXPECT_NE(Log().find(L"START：开始执行代码\r\n**错误：1行代码运行出错\r\n"
                       L"原因：没有连接模拟器，请先连接（重新连接）\r\nEND：代码执行完毕\r\n"),
            std::wstring::npos)
      << Log();
  EXPECT_EQ(StatusPanel(1), L"运行状态：第1行代码运行出错");
  for (const std::string& line : console_->Lines()) EXPECT_EQ(line.find(" input tap "), std::string::npos);
  KeepPicture("main-run-failed.png");

  // The emulator listens at 6555 now: a reconnect to 逍遥模拟器 fails and says so in the bar,
  // and a run then still has no emulator.
  console_->SetAnswerer([](const std::string& line) { return EmulatorAt("127.0.0.1:6555", line); });
  Reconnect(1);
  AwaitLog(L"连接模拟器端口：127.0.0.1:21503 失败");
  ASSERT_TRUE(PumpUntil([&] { return StatusPanel(0) == L"软件提示：连接失败：127.0.0.1:21503"; }))
      << StatusPanel(0);
  // 天天模拟器 connects, and F5 runs both lines of the file.
  Reconnect(0);
  AwaitLog(L"连接成功！");
  ASSERT_TRUE(PumpUntil([&] { return StatusPanel(0) == L"软件提示：连接成功：127.0.0.1:6555"; }));
  console_->ClearLines();
  Click(Control(kEditorId), 60, 8);
  PressKey(VK_F5);
  ASSERT_TRUE(PumpUntil([&] { return StatusPanel(1) == L"运行状态：代码运行完成"; })) << StatusPanel(1);
  AwaitWorkers();
  int taps = 0;
  for (const std::string& line : console_->Lines()) {
    taps += line.find(" input tap 1 1") != std::string::npos || line.find(" input tap 2 2") != std::string::npos;
  }
  EXPECT_EQ(taps, 2);
  KeepPicture("main-status.png");
}

TEST_F(ScriptWindowTest, TreeCommandOnAnEmptyEditorIsItsFirstLine) {
  ClickTab(kDeviceTabsId, 1);
  HWND tree = Control(kCommandTreeId);
  HTREEITEM top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM tap = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(top)));
  RECT itemRect = {};
  std::memcpy(&itemRect, &tap, sizeof tap);  // TVM_GETITEMRECT takes the item in the rectangle
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemRect));
  // A double-click that Wine's input under Xvfb now and then drops is given again.
  auto doubleClickUntil = [&](const std::wstring& text) {
    for (int attempt = 0; attempt < 5 && EditorText() != text; ++attempt) {
      DoubleClickTree(tree, itemRect.left + 4, (itemRect.top + itemRect.bottom) / 2);
      for (int wait = 0; wait < 10 && EditorText() != text; ++wait) Pump(50);
    }
  };
  doubleClickUntil(L"屏幕点击()");
  EXPECT_EQ(EditorText(), L"屏幕点击()");
  // Typed after the empty line that Enter makes, the next command takes that line too.
  EXPECT_EQ(GetFocus(), Control(kEditorId));
  PressKey(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return EditorText() == L"屏幕点击()\r\n"; })) << EditorText();
  doubleClickUntil(L"屏幕点击()\r\n屏幕点击()");
  EXPECT_EQ(EditorText(), L"屏幕点击()\r\n屏幕点击()");
}

// The block words' group of the tree: 如果屏幕有文本 writes its block with 结束如果, and Enter
// after it indents the block's first line.
TEST_F(ScriptWindowTest, TreeBlockWordWritesItsBlockAndEnterIndentsItsBody) {
  ClickTab(kDeviceTabsId, 1);
  HWND tree = Control(kCommandTreeId);
  HTREEITEM commands = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM blocks = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(commands)));
  ASSERT_TRUE(blocks);
  HTREEITEM word = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(blocks)));
  ASSERT_TRUE(word);
  // The group lies below the tree's end until the tree has scrolled to it.
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(word));
  POINT at = {};
  ASSERT_TRUE(PumpUntil([&] {
    RECT itemRect = {};
    std::memcpy(&itemRect, &word, sizeof word);  // TVM_GETITEMRECT takes the item in the rectangle
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemRect));
    TVHITTESTINFO hit = {};
    hit.pt = at = POINT{itemRect.left + 4, (itemRect.top + itemRect.bottom) / 2};
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) == word;
  }));
  const std::wstring block = L"如果屏幕有文本()\r\n结束如果";
  // A double-click that Wine's input under Xvfb now and then drops is given again, on an empty
  // editor each time.
  for (int attempt = 0; attempt < 5 && EditorText() != block; ++attempt) {
    SendMessageW(Control(kEditorId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    DoubleClickTree(tree, at.x, at.y);
    for (int wait = 0; wait < 10 && EditorText() != block; ++wait) Pump(50);
  }
  ASSERT_EQ(EditorText(), block);
  EXPECT_EQ(GetFocus(), Control(kEditorId));
  PressKey(VK_RETURN);
  Type(L"延时(5)");
  EXPECT_TRUE(PumpUntil([&] { return EditorText() == L"如果屏幕有文本()\r\n\t延时(5)\r\n结束如果"; })) << EditorText();
}

}  // namespace
}  // namespace lingqiao::ui::testing
