// The large view under Wine: opened by its button after a capture, showing the capture at its
// own size; a click and a Ctrl-drag given to its picture write the exact device coordinate,
// the template's file and its line; each new capture shows there too.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "engine/png_image.h"
#include "main_window_fixture_win32.h"
#include "patterned_screen.h"
#include "ui/large_view.h"

namespace lingqiao::ui::testing {
namespace {

using ::lingqiao::testing::PatternedScreenPng;

// The pattern's pixel as the screen shows it.
COLORREF PatternColour(int x, int y) {
  const auto p = ::lingqiao::testing::PatternPixel(x, y);
  return RGB(p[0], p[1], p[2]);
}

class LargeViewWindowTest : public MainWindowTest {
 protected:
  // The emulator's screen is `png` from now on; the thumbnail's capture takes it.
  void Capture(const std::string& png) {
    console_->SetAnswerer([png](const std::string& line) {
      const size_t pull = line.find(" pull /sdcard/jt.png ");
      if (pull != std::string::npos) WriteWholeFile(line.substr(pull + 21), png);
      return std::string();
    });
    controller_->RefreshThumbnail();
  }
  void Post(HWND w, UINT msg, WPARAM keys, int x, int y) { PostMessageW(w, msg, keys, MAKELPARAM(x, y)); }
  void AwaitEditor(const std::wstring& text) {
    PumpUntil([&] { return EditorText() == text; });
    EXPECT_EQ(EditorText(), text);
  }
};

TEST_F(LargeViewWindowTest, OpensAtTheCapturesOwnSizeAndPicksItsPixels) {
  const LargeView& view = window_->LargeViewWindow();
  // Before any capture: a hint, no view.
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  EXPECT_FALSE(view.IsOpen());
  EXPECT_EQ(StatusPanel(0), L"软件提示：还没有屏幕截图，请先点击“刷新”");

  Capture(PatternedScreenPng(400, 300));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  ASSERT_TRUE(view.IsOpen());
  EXPECT_EQ(GetWindow(view.handle(), GW_OWNER), Main());
  EXPECT_EQ(TextOf(view.handle()), L"查看大图");
  EXPECT_EQ(view.Shown().width, 400);
  EXPECT_EQ(view.Shown().height, 300);
  // The picture as it is, pixel for pixel.
  HWND box = view.Picture().handle();
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(box);
  for (const POINT p : {POINT{0, 0}, POINT{123, 45}, POINT{399, 299}}) {
    EXPECT_EQ(GetPixel(dc, p.x, p.y), PatternColour(p.x, p.y)) << p.x << "," << p.y;
  }
  ReleaseDC(box, dc);

  SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(123, 45));
  EXPECT_EQ(StatusPanel(0), L"软件提示：当前坐标 X：123 Y：45");
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 123, 45);
  Post(box, WM_LBUTTONUP, 0, 123, 45);
  AwaitEditor(L"屏幕点击(123,45)\r\n");
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 10, 20);
  Post(box, WM_MOUSEMOVE, MK_LBUTTON, 300, 250);
  Post(box, WM_LBUTTONUP, 0, 300, 250);
  AwaitEditor(L"屏幕点击(123,45)\r\n屏幕滑动(10,20,300,250)\r\n");

  // Ctrl held: the rectangle becomes 图片1.png in the script folder (the script is new).
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 41, 35);
  Post(box, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 10, 20);
  Post(box, WM_LBUTTONUP, MK_CONTROL, 10, 20);
  AwaitEditor(L"屏幕点击(123,45)\r\n屏幕滑动(10,20,300,250)\r\n点击屏幕图片(图片1.png)\r\n");
  ::lingqiao::testing::ExpectPatternCut(Narrow((folder_ / L"Wexil" / L"图片1.png").wstring()), 10, 20, 32, 16);
}

// The pattern's colour at (x, y) as a colour string writes it.
std::wstring PatternHex(int x, int y) {
  const auto p = ::lingqiao::testing::PatternPixel(x, y);
  wchar_t hex[8];
  swprintf(hex, 8, L"%02X%02X%02X", p[0], p[1], p[2]);
  return hex;
}

// Alt held (as the view saw it go down): clicks pick colours, and its release writes the
// pattern; Ctrl and Shift held: a drag cuts a template and writes it with its area.
TEST_F(LargeViewWindowTest, AltClicksPickColoursAndCtrlShiftDragsWriteAnArea) {
  Capture(PatternedScreenPng(400, 300));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  const LargeView& view = window_->LargeViewWindow();
  ASSERT_TRUE(view.IsOpen());
  HWND box = view.Picture().handle();
  PostMessageW(view.handle(), WM_SYSKEYDOWN, VK_MENU, 0x20000000);
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 40, 30);
  Post(box, WM_LBUTTONUP, 0, 40, 30);
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 52, 39);
  Post(box, WM_LBUTTONUP, 0, 52, 39);
  PumpUntil([&] { return StatusPanel(0).find(L"已取第 2 个点") != std::wstring::npos; });
  EXPECT_EQ(EditorText(), L"") << "nothing before Alt goes up";
  PostMessageW(view.handle(), WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0000000u));
  const std::wstring colours = L"点击屏幕颜色(" + PatternHex(40, 30) + L"|12,9," + PatternHex(52, 39) + L")\r\n";
  AwaitEditor(colours);
  // Alt up again: a click is a click once more.
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 7, 8);
  Post(box, WM_LBUTTONUP, 0, 7, 8);
  AwaitEditor(colours + L"屏幕点击(7,8)\r\n");

  Post(box, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, 100, 80);
  Post(box, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL | MK_SHIFT, 139, 99);
  Post(box, WM_LBUTTONUP, MK_CONTROL | MK_SHIFT, 139, 99);
  AwaitEditor(colours + L"屏幕点击(7,8)\r\n点击屏幕图片(图片1.png,60,40,179,139)\r\n");
  ::lingqiao::testing::ExpectPatternCut(Narrow((folder_ / L"Wexil" / L"图片1.png").wstring()), 100, 80, 40, 20);
}

TEST_F(LargeViewWindowTest, FollowsEachCaptureAndScalesDownOnlyToFitTheWorkArea) {
  Capture(PatternedScreenPng(400, 300));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  const LargeView& view = window_->LargeViewWindow();
  ASSERT_TRUE(view.IsOpen());
  // A screen taller than the work area, from a worker as the refresh button's capture comes.
  // The worker's writes to the window are synchronous, one after the other (the thumbnail, the
  // view's picture, its new size): this thread goes on handling them until the worker has
  // ended, and only then joins it.
  std::atomic<bool> captured{false};
  std::thread worker([&] {
    Capture(PatternedScreenPng(720, 1280));
    captured = true;
  });
  while (!captured) Pump(20);
  worker.join();
  ASSERT_EQ(view.Picture().PictureSize().cy, 1280);
  Pump(50);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(view.handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT frame;
  GetWindowRect(view.handle(), &frame);
  const PictureSize shown = view.Shown();
  EXPECT_LT(shown.height, 1280);
  EXPECT_GE(frame.top, monitor.rcWork.top);
  EXPECT_LE(frame.bottom, monitor.rcWork.bottom);
  // The same shape, the height all the work area leaves.
  EXPECT_EQ(shown.width, 720 * shown.height / 1280);
  EXPECT_GE(frame.bottom, monitor.rcWork.bottom - 1);
  // A click maps back to the device's pixels.
  HWND box = view.Picture().handle();
  const DevicePoint p = LargeViewToDevice(shown.width - 1, shown.height / 2, shown, {720, 1280});
  EXPECT_EQ(p.x, 719);
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, shown.width - 1, shown.height / 2);
  Post(box, WM_LBUTTONUP, 0, shown.width - 1, shown.height / 2);
  const std::wstring line = L"屏幕点击(719," + std::to_wstring(p.y) + L")\r\n";
  PumpUntil([&] { return EditorText() == line; });
  EXPECT_EQ(EditorText(), line);

  // Closed, it is hidden and takes no pictures; opened again, it shows the last one.
  PostMessageW(view.handle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !view.IsOpen(); }));
  Capture(PatternedScreenPng(400, 300));
  EXPECT_EQ(view.Picture().PictureSize().cy, 1280);
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  EXPECT_TRUE(view.IsOpen());
  EXPECT_EQ(view.Shown().height, 300);
  // Minimized, the button brings it back at the size of the capture taken meanwhile.
  ShowWindow(view.handle(), SW_MINIMIZE);
  Capture(PatternedScreenPng(200, 100));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsIconic(view.handle()));
  EXPECT_EQ(view.Shown().width, 200);
  EXPECT_EQ(view.Shown().height, 100);
  // Esc closes it too.
  PostMessageW(view.handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(PumpUntil([&] { return !view.IsOpen(); }));
}

// The user makes the view smaller: the whole screen stays in sight, scaled, and a click on its
// last pixel is the device's last; a larger window (maximized) shows it at its own size, centred.
TEST_F(LargeViewWindowTest, MadeSmallerItScalesTheWholeScreenAndClicksMapBack) {
  Capture(PatternedScreenPng(400, 300));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  const LargeView& view = window_->LargeViewWindow();
  ASSERT_TRUE(view.IsOpen());
  HWND box = view.Picture().handle();
  // The box's place in the view's client area, and that area.
  const auto placed = [&] {
    RECT r;
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, view.handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT outer, client;
  GetWindowRect(view.handle(), &outer);
  GetClientRect(view.handle(), &client);
  const int frameX = (outer.right - outer.left) - client.right, frameY = (outer.bottom - outer.top) - client.bottom;
  // Dragged smaller by its frame to a client area of 202×152: half the screen and the border.
  SetWindowPos(view.handle(), nullptr, 0, 0, 202 + frameX, 152 + frameY, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(view.handle(), &client);
  ASSERT_EQ(client.right, 202);
  EXPECT_EQ(view.Shown().width, 200);
  EXPECT_EQ(view.Shown().height, 150);
  RECT r = placed();
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, client.right);
  EXPECT_LE(r.bottom, client.bottom);
  // Drawn scaled, not cut: the box's last row shows the screen's last rows (green is 5y + 3).
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(box);
  const int green = GetGValue(GetPixel(dc, 100, 149));
  ReleaseDC(box, dc);
  EXPECT_GE(green, (296 * 5 + 3) % 256);
  EXPECT_LE(green, (299 * 5 + 3) % 256);

  SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
  EXPECT_EQ(StatusPanel(0), L"软件提示：当前坐标 X：201 Y：101");
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 199, 149);
  Post(box, WM_LBUTTONUP, 0, 199, 149);
  AwaitEditor(L"屏幕点击(399,299)\r\n");
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0);
  Post(box, WM_LBUTTONUP, 0, 0, 0);
  AwaitEditor(L"屏幕点击(399,299)\r\n屏幕点击(1,1)\r\n");
  // A Ctrl-drag cuts the device's pixels under the corners' centres: (21,41) to (81,71).
  Post(box, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 10, 20);
  Post(box, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 40, 35);
  Post(box, WM_LBUTTONUP, MK_CONTROL, 40, 35);
  AwaitEditor(L"屏幕点击(399,299)\r\n屏幕点击(1,1)\r\n点击屏幕图片(图片1.png)\r\n");
  ::lingqiao::testing::ExpectPatternCut(Narrow((folder_ / L"Wexil" / L"图片1.png").wstring()), 21, 41, 61, 31);

  // The next capture of the same screen keeps the size the user gave the view.
  Capture(PatternedScreenPng(400, 300));
  EXPECT_EQ(view.Shown().width, 200);
  GetClientRect(view.handle(), &client);
  EXPECT_EQ(client.right, 202);

  // Maximized: room to spare, so the screen at its own size, in the middle.
  ShowWindow(view.handle(), SW_MAXIMIZE);
  GetClientRect(view.handle(), &client);
  EXPECT_EQ(view.Shown().width, 400);
  EXPECT_EQ(view.Shown().height, 300);
  r = placed();
  EXPECT_EQ(r.left, (client.right - 402) / 2);
  EXPECT_EQ(r.top, (client.bottom - 302) / 2);
  ShowWindow(view.handle(), SW_RESTORE);
  EXPECT_EQ(view.Shown().width, 200);
}

}  // namespace
}  // namespace lingqiao::ui::testing
