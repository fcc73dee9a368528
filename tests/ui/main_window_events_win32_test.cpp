// The main window in use: the mouse on the thumbnail, pictures in it, the tree, the editor and
// the library reaching the controller through their parents, the boxes and the about window
// as the user meets them, the shortcuts and the close with an unsaved script.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "main_window_fixture_win32.h"
#include "ui/win32/about_window.h"

namespace lingqiao::ui::testing {
namespace {

COLORREF PixelOf(HWND w, int x, int y) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(w);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return c;
}

TEST_F(MainWindowTest, ClickAndDragOnTheThumbnailWriteTheirLines) {
  HWND box = Control(kThumbnailId);
  // Input goes through the system's queue: each step is awaited until it has shown.
  auto awaitEditor = [&](const std::wstring& text) {
    PumpUntil([&] { return EditorText() == text; });
    EXPECT_EQ(EditorText(), text);
  };
  // A move that Wine's input under Xvfb now and then drops is given again, from a pixel away.
  for (int attempt = 0; attempt < 20 && StatusPanel(0) != L"软件提示：当前坐标 X：400 Y：800"; ++attempt) {
    MouseAt(box, 101, 201, 0);
    MouseAt(box, 100, 200, 0);
    for (int wait = 0; wait < 10 && StatusPanel(0) != L"软件提示：当前坐标 X：400 Y：800"; ++wait) Pump(50);
  }
  EXPECT_EQ(StatusPanel(0), L"软件提示：当前坐标 X：400 Y：800");
  MouseAt(box, 100, 200, MOUSEEVENTF_LEFTDOWN);
  MouseAt(box, 100, 200, MOUSEEVENTF_LEFTUP);
  awaitEditor(L"屏幕点击(400,800)\r\n");
  MouseAt(box, 10, 20, MOUSEEVENTF_LEFTDOWN);
  MouseAt(box, 10, 21, 0);
  MouseAt(box, 10, 21, MOUSEEVENTF_LEFTUP);
  awaitEditor(L"屏幕点击(400,800)\r\n屏幕滑动(40,80,40,84)\r\n");
  // A drag that ends beyond the box still reaches it, with the point where it ended.
  MouseAt(box, 170, 300, MOUSEEVENTF_LEFTDOWN);
  MouseAt(box, 200, 340, 0);
  MouseAt(box, 200, 340, MOUSEEVENTF_LEFTUP);
  awaitEditor(L"屏幕点击(400,800)\r\n屏幕滑动(40,80,40,84)\r\n屏幕滑动(680,1200,800,1360)\r\n");
  // The focus stays where it was.
  EXPECT_NE(GetFocus(), Control(kEditorId));
}

TEST_F(MainWindowTest, ThumbnailShowsPngStretchedAndNothingForOtherBytes) {
  HWND box = Control(kThumbnailId);
  const std::string png = TwoColourPng(720, 1280, RGB(200, 30, 30), RGB(30, 60, 200));
  ASSERT_FALSE(png.empty());
  window_->SetThumbnailPicture(png);
  EXPECT_EQ(window_->Thumbnail().PictureSize().cx, 720);
  EXPECT_EQ(window_->Thumbnail().PictureSize().cy, 1280);
  EXPECT_EQ(PixelOf(box, 1, 1), RGB(200, 30, 30));
  EXPECT_EQ(PixelOf(box, 89, 150), RGB(200, 30, 30));
  EXPECT_EQ(PixelOf(box, 89, 168), RGB(30, 60, 200));
  EXPECT_EQ(PixelOf(box, 177, 317), RGB(30, 60, 200));  // the last pixel of the client area

  // From a worker thread, as the start-up and the runs do.
  const std::string wide = TwoColourPng(1920, 1080, RGB(20, 160, 60), RGB(20, 160, 60));
  std::thread worker([&] { window_->SetThumbnailPicture(wide); });
  ASSERT_TRUE(PumpUntil([&] { return window_->Thumbnail().PictureSize().cx == 1920; }));
  worker.join();
  EXPECT_EQ(PixelOf(box, 89, 159), RGB(20, 160, 60));

  const COLORREF empty = GetSysColor(COLOR_BTNFACE);
  for (const std::string& bytes : {std::string("\x89PNG\r\n\x1a\n not a picture", 24), png.substr(0, png.size() / 2),
                                   std::string()}) {
    window_->SetThumbnailPicture(png);
    window_->SetThumbnailPicture(bytes);
    EXPECT_EQ(window_->Thumbnail().PictureSize().cx, 0);
    EXPECT_EQ(PixelOf(box, 89, 159), empty);
  }
}

TEST_F(MainWindowTest, TreeEditorAndLibraryReachTheController) {
  // Selecting 延时 in the tree (inside a tab control inside a group box) shows its call format.
  ClickTab(kDeviceTabsId, 1);
  HWND tree = Control(kCommandTreeId);
  HTREEITEM top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(top)));
  for (int i = 1; i < 12; ++i) {
    item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
  }
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  const std::wstring delayHint = TextOf(Control(kHintId));
  EXPECT_NE(delayHint.find(L"延时"), std::wstring::npos);
  EXPECT_NE(delayHint.find(L"\r\n"), std::wstring::npos);

  // A double-click on the tree inserts the selected command at the caret and focuses the editor.
  RECT itemRect = {};
  std::memcpy(&itemRect, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemRect));
  const LPARAM at = MAKELPARAM(itemRect.left + 4, (itemRect.top + itemRect.bottom) / 2);
  SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(tree, WM_LBUTTONUP, 0, at);
  Pump(50);
  EXPECT_EQ(EditorText(), L"延时()");  // the empty editor's one empty line takes it
  EXPECT_EQ(GetFocus(), Control(kEditorId));

  // Releasing the mouse in the editor shows the caret line's call format.
  SetEditorText(L"屏幕点击(100,200)");
  SetWindowTextW(Control(kHintId), L"");
  HWND editor = Control(kEditorId);
  SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 6));
  SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(60, 6));
  Pump(20);
  EXPECT_NE(TextOf(Control(kHintId)).find(L"屏幕点击"), std::wstring::npos);

  // A double-click on a library row asks, and Yes loads the script.
  ClickTab(kDeviceTabsId, 2);
  HWND list = Control(kScriptListId);
  int row = 0;
  for (; row < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++row) {
    wchar_t text[64] = {};
    LVITEMW lvItem = {};
    lvItem.pszText = text;
    lvItem.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&lvItem));
    if (std::wstring(text) == L"a.Wexil") break;
  }
  RECT rowRect = {LVIR_LABEL, 0, 0, 0};
  SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect));
  const LPARAM rowAt = MAKELPARAM(rowRect.left + 6, (rowRect.top + rowRect.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, rowAt);
  SendMessageW(list, WM_LBUTTONUP, 0, rowAt);
  BoxAnswer answer(L"信息：", IDYES);
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, rowAt);
  SendMessageW(list, WM_LBUTTONUP, 0, rowAt);
  const BoxSeen& seen = answer.Seen();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"是否已经保存之前的脚本并且要打开选择的脚本？"});
  Pump(20);
  EXPECT_EQ(EditorText(), L"延时(1000)\r\n");
}

TEST_F(MainWindowTest, NoticesAreTaskModalBoxesWithoutIcon) {
  struct Case {
    Command command;
    std::wstring title;
  };
  for (const Case& c : {Case{Command::kSettings, L"信息："}, Case{Command::kHelp, L"信息："},
                        Case{Command::kFeedback, L"信息："}}) {
    BoxAnswer answer(c.title, IDOK);
    SendCommand(c.command);
    const BoxSeen& seen = answer.Seen();
    ASSERT_TRUE(seen.found) << static_cast<int>(c.command);
    EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(seen.icons, 0);
    ASSERT_EQ(seen.texts.size(), 1u);
    if (c.command == Command::kSettings) {
      EXPECT_EQ(seen.texts[0], L"没有什么可以设置的");
    }
    // The box has no owner: it is not the main window's.
    EXPECT_TRUE(IsWindowEnabled(Main()));
  }
}

TEST_F(MainWindowTest, QuestionsOfNewAndCloseAnsweredByTheUser) {
  // At start the script is not saved: 新建 asks; No changes nothing.
  SetEditorText(L"延时(5)");
  {
    BoxAnswer answer(L"提示", IDNO);
    SendMessageW(Control(kNewId), BM_CLICK, 0, 0);
    const BoxSeen& seen = answer.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"是否保存并且新建一个脚本？"});
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(seen.icons, 0);
  }
  EXPECT_EQ(EditorText(), L"延时(5)");

  // Closing with the unsaved script asks; Cancel keeps the window, No closes it.
  {
    BoxAnswer answer(L"提示", IDCANCEL);
    SendMessageW(Main(), WM_CLOSE, 0, 0);
    const BoxSeen& seen = answer.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"是否保存当前脚本？"});
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
  }
  EXPECT_TRUE(IsWindow(Main()));
  {
    // As the update notice closes the program: a posted WM_CLOSE.
    BoxAnswer answer(L"提示", IDNO);
    PostMessageW(Main(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(Main()); }));
    EXPECT_TRUE(answer.Seen().found);
  }
}

TEST_F(MainWindowTest, ShortcutsGiveTheirCommands) {
  SetEditorText(L"延时(5)");
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  BoxAnswer answer(L"提示", IDNO);
  MSG msg = {Control(kEditorId), WM_KEYDOWN, 'N', 0x00310001, 0, {}};
  const bool translated = window_->TranslateShortcut(msg);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_TRUE(translated);
  const BoxSeen& seen = answer.Seen();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"是否保存并且新建一个脚本？"});
  // A plain N is typing, not a command.
  MSG plain = {Control(kEditorId), WM_KEYDOWN, 'N', 0x00310001, 0, {}};
  EXPECT_FALSE(window_->TranslateShortcut(plain));
}

TEST_F(MainWindowTest, AboutWindowIsModalAndNewEachTime) {
  HWND previous = nullptr;
  for (int round = 0; round < 2; ++round) {
    struct Seen {
      HWND window = nullptr;
      RECT frame = {};
      bool ownerEnabled = true;
      std::wstring text;
      RECT picture = {}, label = {}, button = {};
      std::wstring buttonText;
      bool hasIcon = false;
      LONG style = 0;
    } seen;
    WindowWatcher watcher(
        L"LingqiaoAboutWindow", L"关于软件",
        [&](HWND about) {
          seen.window = about;
          GetWindowRect(about, &seen.frame);
          seen.ownerEnabled = IsWindowEnabled(Main()) != FALSE;
          seen.style = GetWindowLongW(about, GWL_STYLE);
          seen.picture = RectInParent(GetDlgItem(about, kAboutPictureId));
          seen.label = RectInParent(GetDlgItem(about, kAboutTextId));
          seen.button = RectInParent(GetDlgItem(about, kAboutOkId));
          seen.text = TextOf(GetDlgItem(about, kAboutTextId));
          seen.buttonText = TextOf(GetDlgItem(about, kAboutOkId));
          seen.hasIcon = SendMessageW(GetDlgItem(about, kAboutPictureId), STM_GETICON, 0, 0) != 0;
        },
        [](HWND about) { PostMessageW(GetDlgItem(about, kAboutOkId), BM_CLICK, 0, 0); });
    SendCommand(Command::kAbout);  // returns once the window has been closed
    ASSERT_TRUE(watcher.Wait());
    EXPECT_FALSE(IsWindow(seen.window));
    EXPECT_NE(seen.window, previous);
    previous = seen.window;
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(seen.frame.right - seen.frame.left, 474);
    EXPECT_EQ(seen.frame.bottom - seen.frame.top, 182);
    EXPECT_TRUE(seen.style & WS_MINIMIZEBOX);
    EXPECT_FALSE(seen.style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(seen.picture.left, 8);
    EXPECT_EQ(seen.picture.top, 16);
    EXPECT_EQ(seen.picture.right - seen.picture.left, 96);
    EXPECT_EQ(seen.picture.bottom - seen.picture.top, 96);
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(seen.label.left, 112);
    EXPECT_EQ(seen.label.top, 16);
    EXPECT_EQ(seen.label.right - seen.label.left, 352);
    EXPECT_EQ(seen.label.bottom - seen.label.top, 88);
    EXPECT_EQ(seen.button.left, 344);
    EXPECT_EQ(seen.button.top, 112);
    EXPECT_EQ(seen.button.right - seen.button.left, 112);
    EXPECT_EQ(seen.button.bottom - seen.button.top, 32);
    EXPECT_EQ(seen.buttonText, L"确定");
    EXPECT_NE(seen.text.find(L"墨茴灵桥 1.0"), std::wstring::npos);
  }
}

}  // namespace
}  // namespace lingqiao::ui::testing
