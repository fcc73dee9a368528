// The skin on real windows: the demo window (the main window's kinds of controls) skinned
// through the embedded library loaded from memory. Each test runs on a thread of its own
// with its own copy of the library, since the skin belongs to the thread that attached it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "demo_window_win32.h"
#include "skin/embedded_skin.h"
#include "skin/library/skin_format.h"
#include "skin/skin_startup.h"

namespace lingqiao {
namespace {

using namespace demo;

constexpr wchar_t kRecordProperty[] = L"LingqiaoSkinRecord";

// What the demo window was told by its controls.
struct Heard {
  std::vector<std::pair<int, int>> commands;       // id, notification code
  std::vector<std::pair<int, int>> notifications;  // id, code
};
Heard* g_heard;
MemoryModule* g_module;

void Listen(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_heard) return;
  if (msg == WM_COMMAND) g_heard->commands.emplace_back(LOWORD(wp), HIWORD(wp));
  if (msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    g_heard->notifications.emplace_back(static_cast<int>(header->idFrom), static_cast<int>(header->code));
  }
}

// As the program's creation handler does, with the test's own copy of the library.
void SkinAtCreation(HWND) { AttachSkin(*g_module, SkinData, SkinDataSize, 6); }

skin::Skin TheSkin() {
  skin::Skin parsed;
  EXPECT_TRUE(skin::ParseSkin(SkinData, SkinDataSize, &parsed));
  return parsed;
}

// Handles what is waiting, then what arrives within a short while (Wine's X11 driver hands
// back exposure and focus events a little later).
void Pump() {
  for (int round = 0; round < 3; ++round) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

COLORREF PixelAt(HWND hwnd, int x, int y, bool wholeWindow = false) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = wholeWindow ? GetWindowDC(hwnd) : GetDC(hwnd);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return colour;
}

std::wstring Text(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

void ClickAt(HWND hwnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  Pump();
}

void ClickCentre(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  ClickAt(hwnd, r.right / 2, r.bottom / 2);
}

// A test body on a fresh thread, with a fresh copy of the skin library loaded from memory.
void OnFreshThread(const std::function<void(MemoryModule&)>& body) {
  std::thread([&] {
    MemoryModule module(ProcessAddressSpace());
    ASSERT_TRUE(module.Load(std::span<const std::uint8_t>(SkinLibraryImage, SkinLibraryImageSize)));
    g_module = &module;
    body(module);
    g_module = nullptr;
    g_heard = nullptr;
    EXPECT_TRUE(module.Free());
  }).join();
}

HWND ShowDemo(bool skinAtCreation, Heard* heard) {
  g_heard = heard;
  DemoWindow hooks;
  hooks.onCreate = skinAtCreation ? SkinAtCreation : nullptr;
  hooks.onMessage = Listen;
  HWND window = CreateDemoWindow(GetModuleHandleW(nullptr), hooks);
  EXPECT_TRUE(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  Pump();
  return window;
}

Address Export(MemoryModule& module, const char* name) {
  const Address address = module.GetProc(name);
  EXPECT_NE(address, 0u) << name;
  return address;
}

bool Skinned(HWND hwnd) { return GetPropW(hwnd, kRecordProperty) != nullptr; }

TEST(SkinnedWindow, ControlsKeepTheirBehaviour) {
  OnFreshThread([](MemoryModule&) {
    Heard heard;
    HWND window = ShowDemo(true, &heard);
    HWND run = DemoControl(window, kRun), save = DemoControl(window, kSave);
    ASSERT_TRUE(Skinned(run));

    SendMessageW(run, BM_CLICK, 0, 0);
    ClickCentre(save);  // a real click on an owner-drawn button
    EXPECT_EQ(heard.commands, (std::vector<std::pair<int, int>>{{kRun, BN_CLICKED}, {kSave, BN_CLICKED}}));
    EXPECT_EQ(Text(run), L"运行");
    SetWindowTextW(DemoControl(window, kReconnect), L"重连");
    EXPECT_EQ(Text(DemoControl(window, kReconnect)), L"重连");
    EXPECT_NE(SendMessageW(run, BM_GETIMAGE, IMAGE_ICON, 0), 0);

    // A click on the second tab selects it and tells the window.
    HWND tabs = DemoControl(window, kDeviceTabs);
    RECT second;
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    ClickAt(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_NE(std::find(heard.notifications.begin(), heard.notifications.end(),
                        std::pair<int, int>{kDeviceTabs, static_cast<int>(TCN_SELCHANGE)}),
              heard.notifications.end());
    EXPECT_TRUE(IsWindowVisible(DemoControl(window, kCommandTree)));

    HWND choice = DemoControl(window, kEmulatorChoice);
    SendMessageW(choice, CB_SETCURSEL, 2, 0);
    wchar_t item[64] = {};
    SendMessageW(choice, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(std::wstring(item), L"海马玩模拟器");
    EXPECT_EQ(Text(choice), L"海马玩模拟器");

    HWND status = DemoControl(window, kStatus);
    SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"软件提示：完成"));
    wchar_t panel[64] = {};
    SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel));
    EXPECT_EQ(std::wstring(panel), L"软件提示：完成");

    HWND output = DemoControl(window, kOutput);
    SendMessageW(output, EM_SETSEL, -1, -1);
    SendMessageW(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r\n一行"));
    wchar_t log[1024] = {};
    GetWindowTextW(output, log, 1024);
    EXPECT_NE(std::wstring(log).find(L"一行"), std::wstring::npos);

    // The script editor is left entirely alone.
    HWND editor = DemoControl(window, kEditor);
    EXPECT_FALSE(Skinned(editor));
    EXPECT_EQ(GetWindowLongPtrW(editor, GWLP_WNDPROC), GetClassLongPtrW(editor, GCLP_WNDPROC));
    DestroyWindow(window);
    Pump();
  });
}

TEST(SkinnedWindow, LooksAsTheSkinSays) {
  const skin::Skin s = TheSkin();
  auto colour = [&](skin::Role role) { return static_cast<COLORREF>(s.colours[role]); };
  OnFreshThread([&](MemoryModule&) {
    Heard heard;
    HWND window = ShowDemo(true, &heard);
    EXPECT_EQ(PixelAt(window, 259, 30), colour(skin::kWindow));

    // A push button: face, under the mouse, held down.
    HWND reconnect = DemoControl(window, kReconnect);
    EXPECT_EQ(PixelAt(reconnect, 6, 6), colour(skin::kButtonFace));
    SendMessageW(reconnect, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(PixelAt(reconnect, 6, 6), colour(skin::kButtonHover));
    SendMessageW(reconnect, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(PixelAt(reconnect, 6, 6), colour(skin::kButtonPressed));
    SendMessageW(reconnect, BM_SETSTATE, FALSE, 0);
    SendMessageW(reconnect, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(PixelAt(reconnect, 6, 6), colour(skin::kButtonFace));
    EnableWindow(reconnect, FALSE);
    EXPECT_EQ(PixelAt(reconnect, 6, 6), colour(skin::kButtonDisabled));

    // The selected tab's accent bar and a tab that is not selected.
    HWND tabs = DemoControl(window, kDeviceTabs);
    RECT first, second;
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(PixelAt(tabs, first.left + 10, first.top - 1), colour(skin::kAccent));
    EXPECT_EQ(PixelAt(tabs, second.left + 3, second.top + 3), colour(skin::kTabFace));

    EXPECT_EQ(PixelAt(DemoControl(window, kStatus), 3, 3), colour(skin::kStatusBar));
    EXPECT_EQ(PixelAt(DemoControl(window, kOutput), 0, 0, true), colour(skin::kBorder));
    EXPECT_EQ(PixelAt(DemoControl(window, kEditor), 300, 200), kEditorBackground);
    DestroyWindow(window);
    Pump();
  });
}

TEST(SkinnedWindow, AMalformedSkinChangesNothingAndAGoodOneSkinsWindowsThatExist) {
  OnFreshThread([](MemoryModule& module) {
    Heard heard;
    HWND window = ShowDemo(false, &heard);
    HWND run = DemoControl(window, kRun);
    const COLORREF plain = PixelAt(window, 259, 30);
    const LONG_PTR procedure = GetWindowLongPtrW(run, GWLP_WNDPROC);

    std::vector<unsigned char> spoiled(SkinData, SkinData + SkinDataSize);
    spoiled[9] ^= 0x01;
    const Address attach = Export(module, "SkinH_AttachRes");
    EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(attach, reinterpret_cast<std::uintptr_t>(spoiled.data()),
                                                            spoiled.size(), 0, 0, 0, 0)),
              0u);
    Pump();
    EXPECT_FALSE(Skinned(window));
    EXPECT_FALSE(Skinned(run));
    EXPECT_EQ(GetWindowLongPtrW(run, GWLP_WNDPROC), procedure);
    EXPECT_EQ(GetWindowLongW(run, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(PixelAt(window, 259, 30), plain);

    // The windows that are there already get the skin when a good one comes.
    EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(attach, reinterpret_cast<std::uintptr_t>(SkinData),
                                                            SkinDataSize, 0, 0, 0, 0)),
              1u);
    Pump();
    EXPECT_TRUE(Skinned(window));
    EXPECT_TRUE(Skinned(run));
    EXPECT_EQ(PixelAt(window, 259, 30), TheSkin().colours[skin::kWindow]);
    SendMessageW(run, BM_CLICK, 0, 0);
    EXPECT_EQ(heard.commands, (std::vector<std::pair<int, int>>{{kRun, BN_CLICKED}}));
    DestroyWindow(window);
    Pump();
  });
}

// A dialog made after the skin came: its buttons are skinned, and the dialog manager still
// treats them as push buttons (Enter presses the default one, Tab moves the default).
INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && g_heard) g_heard->commands.emplace_back(LOWORD(wp), HIWORD(wp));
  if (msg == WM_INITDIALOG) return TRUE;
  (void)dialog;
  return FALSE;
}

std::vector<WORD> DialogTemplate() {
  std::vector<WORD> t;
  auto put32 = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto align = [&] {
    if (t.size() % 2) t.push_back(0);
  };
  auto text = [&](const wchar_t* s) {
    for (; *s; ++s) t.push_back(*s);
    t.push_back(0);
  };
  put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME);
  put32(0);
  t.push_back(2);  // controls
  t.insert(t.end(), {10, 10, 160, 60});
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  text(L"确认");
  t.push_back(9);
  text(L"宋体");
  const struct {
    DWORD style;
    int id, x;
    const wchar_t* caption;
  } buttons[] = {{BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 10, L"确定"}, {BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 90, L"取消"}};
  for (const auto& b : buttons) {
    align();
    put32(WS_CHILD | WS_VISIBLE | b.style);
    put32(0);
    t.insert(t.end(), {static_cast<WORD>(b.x), 30, 60, 16, static_cast<WORD>(b.id)});
    t.push_back(0xFFFF);
    t.push_back(0x0080);  // Button
    text(b.caption);
    t.push_back(0);
  }
  return t;
}

void PressKey(HWND dialog, UINT key) {
  MSG msg = {GetFocus(), WM_KEYDOWN, key, 0, 0, {0, 0}};
  IsDialogMessageW(dialog, &msg);
  msg.message = WM_KEYUP;
  IsDialogMessageW(dialog, &msg);
  Pump();
}

TEST(SkinnedWindow, DialogsMadeLaterAreSkinnedAndKeepTheirDefaultButton) {
  OnFreshThread([](MemoryModule&) {
    Heard heard;
    HWND window = ShowDemo(true, &heard);
    const std::vector<WORD> dialogTemplate = DialogTemplate();
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), window,
                                             RecordingDialog, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    Pump();
    HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
    EXPECT_TRUE(Skinned(dialog));
    EXPECT_TRUE(Skinned(ok));
    EXPECT_EQ(GetWindowLongW(ok, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_TRUE(SendMessageW(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(PixelAt(ok, 6, 6), TheSkin().colours[skin::kButtonFace]);

    SetFocus(ok);
    PressKey(dialog, VK_RETURN);
    // Tab to 取消: the default moves to it, and Enter presses it.
    PressKey(dialog, VK_TAB);
    EXPECT_EQ(GetFocus(), cancel);
    EXPECT_TRUE(SendMessageW(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(cancel, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    PressKey(dialog, VK_RETURN);
    EXPECT_EQ(heard.commands, (std::vector<std::pair<int, int>>{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));
    DestroyWindow(dialog);
    DestroyWindow(window);
    Pump();
  });
}

BOOL CALLBACK FindShadow(HWND hwnd, LPARAM lp) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (std::wstring(name) != L"LingqiaoSkinShadow") return TRUE;
  *reinterpret_cast<HWND*>(lp) = hwnd;
  return FALSE;
}

// The shadow: a top-level window of the same thread, of the library's shadow class.
HWND ShadowOf(HWND window) {
  HWND found = nullptr;
  EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), FindShadow, reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(SkinnedWindow, OpacityAndAShadowThatFollowsItsWindow) {
  SetEnvironmentVariableW(L"LINGQIAO_SKIN_COMPOSED", L"1");  // as on a desktop that blends windows
  OnFreshThread([](MemoryModule& module) {
    Heard heard;
    HWND window = ShowDemo(true, &heard);
    const Address adjust = Export(module, "SkinH_AdjustAero"), setAero = Export(module, "SkinH_SetAero");
    // The program's own calls: opaque, depth 6, shadow on.
    HWND shadow = ShadowOf(window);
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(IsWindowVisible(shadow));
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    RECT w, s;
    GetWindowRect(window, &w);
    GetWindowRect(shadow, &s);
    EXPECT_EQ(s.left, w.left - 12);
    EXPECT_EQ(s.top, w.top - 12);
    EXPECT_EQ(s.right, w.right + 12);
    EXPECT_EQ(s.bottom, w.bottom + 12 + 3);
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), shadow);  // right below its window

    SetWindowPos(window, nullptr, w.left + 40, w.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Pump();
    GetWindowRect(shadow, &s);
    EXPECT_EQ(s.left, w.left + 40 - 12);
    EXPECT_EQ(s.top, w.top + 30 - 12);

    module.CallAddress(adjust, 200, 0, 0, 6, 0, 0, 0, 0, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    module.CallAddress(adjust, 255, 0, 0, 6, 0, 0, 0, 0, 0);
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);

    ShowWindow(window, SW_MINIMIZE);
    Pump();
    EXPECT_FALSE(IsWindowVisible(shadow));
    ShowWindow(window, SW_RESTORE);
    Pump();
    EXPECT_TRUE(IsWindowVisible(shadow));
    module.CallAddress(setAero, 0);
    EXPECT_FALSE(IsWindowVisible(shadow));
    DestroyWindow(window);
    Pump();
    EXPECT_FALSE(IsWindow(shadow));
  });
  // Where the desktop does not blend windows, no shadow is drawn at all.
  SetEnvironmentVariableW(L"LINGQIAO_SKIN_COMPOSED", L"0");
  OnFreshThread([](MemoryModule&) {
    Heard heard;
    HWND window = ShowDemo(true, &heard);
    HWND shadow = ShadowOf(window);
    EXPECT_TRUE(!shadow || !IsWindowVisible(shadow));
    DestroyWindow(window);
    Pump();
  });
  SetEnvironmentVariableW(L"LINGQIAO_SKIN_COMPOSED", nullptr);
}

TEST(SkinnedWindow, FreeingTheLibraryGivesTheWindowsBackTheirOwnLook) {
  Heard heard;
  HWND window = nullptr;
  LONG_PTR procedure = 0;
  std::thread([&] {
    MemoryModule module(ProcessAddressSpace());
    ASSERT_TRUE(module.Load(std::span<const std::uint8_t>(SkinLibraryImage, SkinLibraryImageSize)));
    g_module = &module;
    window = ShowDemo(false, &heard);
    procedure = GetWindowLongPtrW(DemoControl(window, kRun), GWLP_WNDPROC);
    AttachSkin(module, SkinData, SkinDataSize, 6);
    Pump();
    ASSERT_TRUE(Skinned(DemoControl(window, kRun)));
    EXPECT_TRUE(module.Free());
    g_module = nullptr;
    HWND run = DemoControl(window, kRun);
    EXPECT_FALSE(Skinned(run));
    EXPECT_FALSE(Skinned(window));
    EXPECT_EQ(GetWindowLongPtrW(run, GWLP_WNDPROC), procedure);
    EXPECT_EQ(GetWindowLongW(run, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_FALSE(ShadowOf(window) && IsWindowVisible(ShadowOf(window)));
    // Still a working window, now without the library.
    Pump();
    SendMessageW(run, BM_CLICK, 0, 0);
    EXPECT_EQ(heard.commands, (std::vector<std::pair<int, int>>{{kRun, BN_CLICKED}}));
    DestroyWindow(window);
    Pump();
    g_heard = nullptr;
  }).join();
}

}  // namespace
}  // namespace lingqiao
