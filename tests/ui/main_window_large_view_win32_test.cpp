// The large view under Wine: opened by its button after a capture, showing the capture at its
// own size; a click and a Ctrl-drag given to its picture write the exact device coordinate,
// the template's file and its line; each new capture shows there too.
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "device/file_system.h"
#include "engine/png_image.h"
#include "main_window_fixture_win32.h"
#include "ui/large_view.h"

namespace lingqiao::ui::testing {
namespace {

// Pixels that differ from their neighbours, so that a picture or a cut one pixel off shows.
uint8_t Red(int x, int y) { return static_cast<uint8_t>(x * 7 + y); }
uint8_t Green(int, int y) { return static_cast<uint8_t>(y * 5 + 3); }
uint8_t Blue(int x, int y) { return static_cast<uint8_t>(x ^ y); }

std::string ScreenPng(int width, int height) {
  PngImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.rgba.insert(image.rgba.end(), {Red(x, y), Green(x, y), Blue(x, y), 255});
  }
  return EncodePng(image);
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

  Capture(ScreenPng(400, 300));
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
    EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(Red(p.x, p.y), Green(p.x, p.y), Blue(p.x, p.y))) << p.x << "," << p.y;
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
  PngImage cut;
  std::string error;
  ASSERT_TRUE(ReadPngFile(Narrow((folder_ / L"Wexil" / L"图片1.png").wstring()), cut, error)) << error;
  ASSERT_EQ(cut.width, 32);
  ASSERT_EQ(cut.height, 16);
  for (int y = 0; y < cut.height; ++y) {
    for (int x = 0; x < cut.width; ++x) {
      const uint8_t* p = &cut.rgba[(y * cut.width + x) * 4];
      ASSERT_EQ(std::vector<int>({p[0], p[1], p[2]}),
                std::vector<int>({Red(x + 10, y + 20), Green(x + 10, y + 20), Blue(x + 10, y + 20)}))
          << x << "," << y;
    }
  }
}

TEST_F(LargeViewWindowTest, FollowsEachCaptureAndScalesDownOnlyToFitTheWorkArea) {
  Capture(ScreenPng(400, 300));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  const LargeView& view = window_->LargeViewWindow();
  ASSERT_TRUE(view.IsOpen());
  // A screen taller than the work area, from a worker as the refresh button's capture comes.
  // The worker's writes to the window are synchronous, one after the other (the thumbnail, the
  // view's picture, its new size): this thread goes on handling them until the worker has
  // ended, and only then joins it.
  std::atomic<bool> captured{false};
  std::thread worker([&] {
    Capture(ScreenPng(720, 1280));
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
  Capture(ScreenPng(400, 300));
  EXPECT_EQ(view.Picture().PictureSize().cy, 1280);
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  EXPECT_TRUE(view.IsOpen());
  EXPECT_EQ(view.Shown().height, 300);
  // Minimized, the button brings it back at the size of the capture taken meanwhile.
  ShowWindow(view.handle(), SW_MINIMIZE);
  Capture(ScreenPng(200, 100));
  SendMessageW(Control(kLargeViewId), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsIconic(view.handle()));
  EXPECT_EQ(view.Shown().width, 200);
  EXPECT_EQ(view.Shown().height, 100);
  // Esc closes it too.
  PostMessageW(view.handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(PumpUntil([&] { return !view.IsOpen(); }));
}

}  // namespace
}  // namespace lingqiao::ui::testing
