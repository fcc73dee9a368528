// window-driver: finds the main window "墨茴灵桥" of another process and acts on it as a user
// would: waits for it, reads its output box, clicks the thumbnail, presses the run button,
// tells where a control stands on the screen and closes the window (answering No when it asks
// to save the script). Texts are printed in UTF-8.
//   window-driver wait-window SECONDS
//   window-driver wait-output TEXT SECONDS     (the output box's text is printed)
//   window-driver output
//   window-driver click-thumbnail X Y
//   window-driver run
//   window-driver rect thumbnail|window|large-view (left top width height on the screen)
//   window-driver about SECONDS                (opens the about window and waits for it)
//   window-driver close-about SECONDS          (presses its "确定")
//   window-driver close SECONDS
//   window-driver devices|devices-page|check-device|select-device|select-all-devices|refresh-devices ...
//                                              (the device list: device_list_win32.cpp)
//   window-driver emulators COUNT SECONDS      (drops the emulator box down and waits until it
//                                              holds COUNT items; its items are printed)
//   window-driver close-emulators
//   window-driver large-view SECONDS           (presses "查看大图" and waits for the view)
//   window-driver drag-large X1 Y1 X2 Y2 [ctrl] [hold]  (a drag on the large view's picture,
//                                              with Ctrl held when asked; the same point twice
//                                              clicks; with hold the button stays down)
//   window-driver release-large X Y [ctrl]     (the button of a held drag goes up)
//   window-driver set-script LINE...           (the editor's text: the lines, CR LF between)
//   window-driver open-script PATH SECONDS     (打开 with the file dialog given PATH, answering
//                                              No when it asks to save the script first)
//   window-driver status N [TEXT SECONDS]      (the status bar's panel N is printed; with TEXT,
//                                              once it holds TEXT)
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device_list_win32.h"
#include "text/command_line_win32.h"
#include "text/wide_text_win32.h"
#include "window_text_win32.h"
#include "ui/win32/about_window.h"
#include "ui/win32/large_view.h"
#include "ui/main_view.h"
#include "ui/win32/main_window.h"

namespace {

using lingqiao::ui::MainControlId;

const wchar_t kTitle[] = L"\u58a8\u8334\u7075\u6865";  // 墨茴灵桥
const wchar_t kAboutTitle[] = L"\u5173\u4e8e\u8f6f\u4ef6";  // 关于软件
const wchar_t kLargeViewTitle[] = L"\u67e5\u770b\u5927\u56fe";  // 查看大图

void Print(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

using WindowTest = std::function<bool(HWND)>;
struct WindowSearch {
  const WindowTest* test;
  HWND found;
};

// A named callback: on i686 the enumerators call back with stdcall, which a lambda's function
// pointer is not.
BOOL CALLBACK CheckWindow(HWND w, LPARAM search) {
  auto* s = reinterpret_cast<WindowSearch*>(search);
  if (!(*s->test)(w)) return TRUE;
  s->found = w;
  return FALSE;
}

// The first top-level window (no parent) or child of `parent` that passes the test.
HWND FirstWindow(HWND parent, const WindowTest& test) {
  WindowSearch search{&test, nullptr};
  if (parent != nullptr) {
    EnumChildWindows(parent, CheckWindow, reinterpret_cast<LPARAM>(&search));
  } else {
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
  }
  return search.found;
}

// The shown top-level window with this title.
HWND WindowTitled(const wchar_t* title) {
  return FirstWindow(nullptr, [title](HWND w) {
    wchar_t text[64] = {};
    GetWindowTextW(w, text, 64);
    return IsWindowVisible(w) && wcscmp(text, title) == 0;
  });
}

HWND MainWindow() { return WindowTitled(kTitle); }

HWND Control(HWND main, int id) {
  return FirstWindow(main, [id](HWND w) { return GetDlgCtrlID(w) == id; });
}

// Waits for `test` to give true, checking every 100 ms, for at most `seconds`.
template <typename Test>
bool WaitFor(double seconds, Test test) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (test()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(100);
  }
}

// A message box of the window's process ("#32770"), if one is up.
HWND BoxOf(HWND main) {
  DWORD process = 0;
  GetWindowThreadProcessId(main, &process);
  return FirstWindow(nullptr, [process](HWND w) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    return owner == process && wcscmp(cls, L"#32770") == 0 && IsWindowVisible(w);
  });
}

// The file name box of the open dialog: the explorer-style dialog's combo box, or the old
// style's edit box.
HWND FileNameBox(HWND dialog) {
  constexpr int kExplorerName = 1148, kOldName = 1152;
  if (HWND box = GetDlgItem(dialog, kExplorerName)) return box;
  return GetDlgItem(dialog, kOldName);
}

int Fail(const char* text) {
  std::fprintf(stderr, "window-driver: %s\n", text);
  return 1;
}

int Act(const std::vector<std::wstring>& args) {
  const std::wstring verb = args.empty() ? L"" : args[0];
  const auto number = [&](size_t i) { return i < args.size() ? _wtof(args[i].c_str()) : 0.0; };
  if (verb == L"wait-window") return WaitFor(number(1), [] { return MainWindow() != nullptr; }) ? 0 : Fail("no window");
  HWND main = MainWindow();
  if (!main) return Fail("the window is not there");
  if (const int done = ActOnDeviceList(main, args); done >= 0) return done;
  if (verb == L"output" || verb == L"wait-output") {
    HWND output = Control(main, lingqiao::ui::kOutputId);
    if (!output) return Fail("no output box");
    std::wstring text;
    const std::wstring wanted = args.size() > 1 ? args[1] : L"";
    const bool found = WaitFor(verb == L"output" ? 0 : number(2), [&] {
      text = TextOf(output);
      return text.find(wanted) != std::wstring::npos;
    });
    Print(lingqiao::Utf8FromWide(text));
    return found ? 0 : Fail("the text did not come");
  }
  if (verb == L"click-thumbnail") {
    HWND thumbnail = Control(main, lingqiao::ui::kThumbnailId);
    if (!thumbnail) return Fail("no thumbnail");
    const LPARAM at = MAKELPARAM(static_cast<int>(number(1)), static_cast<int>(number(2)));
    PostMessageW(thumbnail, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(thumbnail, WM_LBUTTONUP, 0, at);
    return 0;
  }
  if (verb == L"run") {
    HWND run = Control(main, lingqiao::ui::kRunId);
    if (!run) return Fail("no run button");
    PostMessageW(run, BM_CLICK, 0, 0);
    return 0;
  }
  if (verb == L"rect") {
    const std::wstring what = args.size() > 1 ? args[1] : L"";
    HWND which = what == L"window"       ? main
                 : what == L"large-view" ? WindowTitled(kLargeViewTitle)
                                         : Control(main, lingqiao::ui::kThumbnailId);
    RECT r{};
    if (!which || !GetWindowRect(which, &r)) return Fail("no such control");
    Print(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
          std::to_string(r.bottom - r.top) + "\n");
    return 0;
  }
  if (verb == L"emulators" || verb == L"close-emulators") {
    HWND box = Control(main, lingqiao::ui::kEmulatorChoiceId);
    if (!box) return Fail("no emulator box");
    if (verb == L"close-emulators") {
      SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
      return 0;
    }
    // Dropping down starts a search; the found emulators join the list when it ends.
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    const LRESULT wanted = static_cast<LRESULT>(number(1));
    const bool filled = WaitFor(number(2), [&] { return SendMessageW(box, CB_GETCOUNT, 0, 0) >= wanted; });
    // A list that was open while the items came keeps its height: open it again to see them all.
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    std::string items;
    for (LRESULT i = 0; i < SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[128] = {};
      if (SendMessageW(box, CB_GETLBTEXTLEN, i, 0) < 128) SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      items += lingqiao::Utf8FromWide(text) + "\n";
    }
    Print(items);
    return filled ? 0 : Fail("the emulator box did not get its items");
  }
  if (verb == L"large-view") {
    HWND button = Control(main, lingqiao::ui::kLargeViewId);
    if (!button) return Fail("no large view button");
    PostMessageW(button, BM_CLICK, 0, 0);
    return WaitFor(number(1), [] { return WindowTitled(kLargeViewTitle) != nullptr; }) ? 0 : Fail("no large view");
  }
  if (verb == L"drag-large" || verb == L"release-large") {
    HWND view = WindowTitled(kLargeViewTitle);
    HWND picture = view ? GetDlgItem(view, lingqiao::ui::kLargeViewPictureId) : nullptr;
    if (!picture) return Fail("the large view is not there");
    const auto has = [&](const wchar_t* word) {
      for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == word) return true;
      }
      return false;
    };
    const WPARAM keys = has(L"ctrl") ? MK_CONTROL : 0;
    const LPARAM from = MAKELPARAM(static_cast<int>(number(1)), static_cast<int>(number(2)));
    if (verb == L"release-large") {
      PostMessageW(picture, WM_LBUTTONUP, keys, from);
      return 0;
    }
    const LPARAM to = MAKELPARAM(static_cast<int>(number(3)), static_cast<int>(number(4)));
    PostMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON | keys, from);
    PostMessageW(picture, WM_MOUSEMOVE, MK_LBUTTON | keys, to);
    if (!has(L"hold")) PostMessageW(picture, WM_LBUTTONUP, keys, to);
    return 0;
  }
  if (verb == L"set-script") {
    HWND editor = Control(main, lingqiao::ui::kEditorId);
    if (!editor) return Fail("no script editor");
    std::wstring text;
    for (size_t i = 1; i < args.size(); ++i) text += (i > 1 ? L"\r\n" : L"") + args[i];
    DWORD_PTR done = 0;
    return SendMessageTimeoutW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                               5000, &done)
               ? 0
               : Fail("the editor took no text");
  }
  if (verb == L"status") {
    HWND bar = Control(main, lingqiao::ui::kStatusId);
    if (!bar) return Fail("no status bar");
    std::wstring text;
    const std::wstring wanted = args.size() > 2 ? args[2] : L"";
    const bool found = WaitFor(number(3), [&] {
      text = StatusPanelTextOf(bar, static_cast<int>(number(1)));
      return text.find(wanted) != std::wstring::npos;
    });
    Print(lingqiao::Utf8FromWide(text) + "\n");
    return found ? 0 : Fail("the text did not come");
  }
  if (verb == L"about") {
    PostMessageW(main, WM_COMMAND, lingqiao::ui::kMenuCommandBase + static_cast<int>(lingqiao::ui::Command::kAbout), 0);
    return WaitFor(number(1), [] { return WindowTitled(kAboutTitle) != nullptr; }) ? 0 : Fail("no about window");
  }
  if (verb == L"close-about") {
    HWND about = WindowTitled(kAboutTitle);
    if (!about) return Fail("the about window is not there");
    if (HWND ok = Control(about, lingqiao::ui::kAboutOkId)) PostMessageW(ok, BM_CLICK, 0, 0);
    return WaitFor(number(1), [&] { return !IsWindow(about); }) ? 0 : Fail("the about window stayed");
  }
  if (verb == L"open-script") {
    const std::wstring path = args.size() > 1 ? args[1] : L"";
    PostMessageW(main, WM_COMMAND, lingqiao::ui::kMenuCommandBase + static_cast<int>(lingqiao::ui::Command::kOpenScript), 0);
    HWND dialog = nullptr;
    const bool opened = WaitFor(number(2), [&] {
      HWND box = BoxOf(main);
      if (box == nullptr) return false;
      // "是否保存当前脚本？" comes first when the editor's text is not saved.
      if (HWND no = GetDlgItem(box, IDNO)) {
        PostMessageW(no, BM_CLICK, 0, 0);
        return false;
      }
      dialog = FileNameBox(box) != nullptr ? box : nullptr;
      return dialog != nullptr;
    });
    if (!opened) return Fail("no file dialog");
    SetWindowTextW(FileNameBox(dialog), path.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return WaitFor(number(2), [&] { return !IsWindow(dialog); }) ? 0 : Fail("the file dialog stayed");
  }
  if (verb == L"close") {
    PostMessageW(main, WM_CLOSE, 0, 0);
    const bool gone = WaitFor(number(1), [&] {
      if (HWND box = BoxOf(main)) {
        if (HWND no = GetDlgItem(box, IDNO)) PostMessageW(no, BM_CLICK, 0, 0);
      }
      return !IsWindow(main);
    });
    return gone ? 0 : Fail("the window stayed");
  }
  return Fail("usage: window-driver wait-window|wait-output|output|click-thumbnail|run|rect|large-view|drag-large|"
              "release-large|set-script|about|close-about|open-script|status|close ...");
}

}  // namespace

int main() { return Act(lingqiao::WideCommandLineWords()); }
