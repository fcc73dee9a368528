// The update notice's Windows actions where a user meets them: the real message box, the
// shell, the main window's close, and the whole thread against a server of the test.
// LINGQIAO_UPDATE_SHOT=FILE keeps the first box up until FILE exists, for a picture by hand.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "http_test_server_win32.h"
#include "text/encoding.h"
#include "text/wide_text_win32.h"
#include "update_test_support.h"
#include "update/update_actions_win32.h"
#include "update/update_notice_win32.h"
#include "window_probe_win32.h"

namespace lingqiao {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);
const wchar_t kMessage[] = L"软件有更新！请点击确定后打开下载地址";


// Handles this thread's messages for a while: windows of other threads may send ours some.
void Pump(DWORD ms) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

template <typename Done>
bool PumpUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pump(50);
  }
  return true;
}

using lingqiao::testing::FindProcessWindow;
using lingqiao::testing::kMessageBoxClass;
using lingqiao::testing::ReadBox;

HWND WaitForBox() {
  HWND box = nullptr;
  PumpUntil([&] { return (box = FindProcessWindow(kMessageBoxClass, L"更新提示")) != nullptr; });
  return box;
}

void PressOk(HWND box) { lingqiao::testing::PressButton(box, IDOK); }

// A plain top-level window that counts the WM_CLOSE it gets and, like a main window whose
// close is still being decided, stays open.
class TestWindow {
 public:
  TestWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"LingqiaoUpdateTestWindow";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"墨茴灵桥", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                           nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TestWindow() { DestroyWindow(hwnd); }

  HWND hwnd;
  std::atomic<int> closes{0};

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) {
      if (auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA))) ++self->closes;
      return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
  }
};

// The probe program copied under a name of its own, to stand for a program a page could name.
class Probe {
 public:
  Probe() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    name_ = L"lingqiao-probe-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    path_ = std::filesystem::temp_directory_path() / name_;
    std::filesystem::copy_file(std::filesystem::path(self).parent_path() / L"update_open_probe.exe", path_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~Probe() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  std::wstring Path() const { return path_.wstring(); }
  std::wstring FileUrl() const {
    std::wstring url = L"file:///" + Path();
    std::replace(url.begin(), url.end(), L'\\', L'/');
    return url;
  }

  // Processes started from the copy. A process started by ShellExecute exists once it returns.
  std::vector<DWORD> Running() const {
    std::vector<DWORD> pids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      if (_wcsicmp(std::filesystem::path(entry.szExeFile).filename().c_str(), name_.c_str()) == 0) {
        pids.push_back(entry.th32ProcessID);
      }
    }
    CloseHandle(snapshot);
    return pids;
  }

  void Stop() const {
    for (DWORD pid : Running()) {
      if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(p, 0);
        WaitForSingleObject(p, 30000);
        CloseHandle(p);
      }
    }
  }

 private:
  std::wstring name_;
  std::filesystem::path path_;
};

TEST(UpdateNoticeBox, NoOwnerOneOkButtonNoIconAndTheMainWindowStaysUsable) {
  TestWindow main;
  std::atomic<HWND> showerWindow{nullptr};
  std::thread shower([&] {
    // A window of the showing thread itself: a task-modal box disables it.
    HWND own = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    showerWindow = own;
    Win32UpdateActions(main.hwnd).ShowNotice(Narrow(kMessage), "更新提示");
    DestroyWindow(own);
  });
  const HWND box = WaitForBox();
  if (box == nullptr) {
    shower.detach();
    FAIL() << "no box titled 更新提示 appeared";
  }
  const lingqiao::testing::BoxSeen contents = ReadBox(box);
  EXPECT_EQ(contents.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(contents.icons, 0);
  EXPECT_EQ(contents.texts, std::vector<std::wstring>{kMessage});
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_FALSE(IsWindowEnabled(showerWindow.load()));
  EXPECT_TRUE(IsWindowEnabled(main.hwnd));
  if (const char* shot = getenv("LINGQIAO_UPDATE_SHOT")) {
    while (GetFileAttributesA(shot) == INVALID_FILE_ATTRIBUTES) Pump(200);
  }
  PressOk(box);
  shower.join();
  EXPECT_EQ(main.closes, 0);
}

TEST(UpdateNoticeActions, EndingTheProgramClosesTheMainWindowTheNormalWay) {
  TestWindow main;
  std::thread([hwnd = main.hwnd] { Win32UpdateActions(hwnd).EndProgram(); }).join();
  EXPECT_TRUE(PumpUntil([&] { return main.closes > 0; }));
  EXPECT_EQ(main.closes, 1);
  EXPECT_TRUE(IsWindow(main.hwnd));  // what follows is the window's own close to decide
}

TEST(UpdateNoticeActions, AddressesThatAreNotWebAddressesNeverReachTheShell) {
  Probe probe;
  // The probe is seen when the shell is asked to open it.
  ASSERT_GT(reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, L"open", probe.Path().c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
            32);
  ASSERT_EQ(probe.Running().size(), 1u);
  probe.Stop();
  ASSERT_TRUE(probe.Running().empty());

  Win32UpdateActions actions(nullptr);
  for (const std::wstring& address : {probe.Path(), L"\"" + probe.Path() + L"\"", probe.FileUrl()}) {
    actions.OpenAddress(Narrow(address));
    EXPECT_TRUE(probe.Running().empty()) << Narrow(address);
    probe.Stop();
  }
}

TEST(UpdateNoticeThread, AnUpdateShowsTheNoticeThenClosesTheMainWindow) {
  Probe probe;
  const std::wstring fileUrl = probe.FileUrl();
  const std::u16string fileUrl16(fileUrl.begin(), fileUrl.end());
  // An error page that names a program as its download address.
  HttpTestServer server({HttpTestServer::Answer(
      "404 Not Found", Utf8(u8"<html>找不到页面 [软件版本]2.0[/软件版本][软件下载地址1]") + Utf16ToUtf8(fileUrl16) +
                           Utf8(u8"[/软件下载地址1]</html>"))});
  TestWindow main;
  StartUpdateNoticeThread(main.hwnd, server.Address("/notice.html"));
  const HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no box titled 更新提示 appeared";
  EXPECT_EQ(ReadBox(box).texts, std::vector<std::wstring>{kMessage});
  EXPECT_EQ(main.closes, 0);  // nothing ends before the user has read the notice
  PressOk(box);
  EXPECT_TRUE(PumpUntil([&] { return main.closes > 0; }));
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(probe.Running().empty());
}

}  // namespace
}  // namespace lingqiao
