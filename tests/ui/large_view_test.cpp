// The large view: its size on the screen, coordinate picking at the device's own pixels, and
// templates cut from the capture with a Ctrl-drag into files beside the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/script_files.h"
#include "engine/colour_pattern.h"
#include "engine/png_image.h"
#include "text/encoding.h"
#include "ui/editor/sci_messages.h"
#include "patterned_screen.h"
#include "ui/large_view.h"

namespace lingqiao::testing {
namespace {

using ui::PictureSize;

TEST(LargeViewSize, FullSizeWhereItFitsElseTheLargestOfTheSameShape) {
  const struct {
    PictureSize picture, area, shown;
  } cases[] = {
      {{720, 1280}, {1920, 1400}, {720, 1280}},
      {{720, 1280}, {720, 1280}, {720, 1280}},
      {{720, 1280}, {1280, 960}, {540, 960}},
      {{1080, 1920}, {1600, 900}, {506, 900}},
      {{1920, 1080}, {1000, 1000}, {1000, 562}},
      {{1280, 720}, {640, 1000}, {640, 360}},
      {{5000, 1}, {100, 100}, {100, 1}},
      {{0, 0}, {100, 100}, {0, 0}},
  };
  for (const auto& c : cases) {
    const PictureSize shown = ui::FitLargeView(c.picture, c.area);
    EXPECT_EQ(shown.width, c.shown.width) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(shown.height, c.shown.height) << c.picture.width << "x" << c.picture.height;
  }
}

// The window sized by the user, smaller or larger: the picture in it scaled to fit, centred.
TEST(LargeViewSize, ThePictureFitsAnyClientAreaCentred) {
  const struct {
    PictureSize picture, client;
    int x, y;
    PictureSize shown;
  } cases[] = {
      {{400, 300}, {402, 302}, 0, 0, {400, 300}},     // as the window opens: at its own size
      {{400, 300}, {202, 152}, 0, 0, {200, 150}},     // half the size
      {{400, 300}, {200, 150}, 0, 0, {198, 148}},     // the width sets the scale, by a hair
      {{720, 1280}, {500, 500}, 109, 0, {280, 498}},  // a tall screen in a square
      {{1280, 720}, {300, 600}, 0, 215, {298, 167}},  // a wide one in a tall window
      {{1080, 2400}, {333, 333}, 91, 0, {148, 331}},  // an odd ratio
      {{400, 300}, {1000, 800}, 299, 249, {400, 300}}, // larger than the picture: not enlarged
      {{0, 0}, {322, 242}, 0, 0, {320, 240}},         // no picture: the box fills the area
      {{720, 1280}, {3, 3}, 0, 0, {1, 1}},
      {{720, 1280}, {0, 0}, 0, 0, {1, 1}},
  };
  for (const auto& c : cases) {
    const ui::LargeViewBox box = ui::PlaceLargeViewPicture(c.picture, c.client);
    SCOPED_TRACE(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height) + " in " +
                 std::to_string(c.client.width) + "x" + std::to_string(c.client.height));
    EXPECT_EQ(box.x, c.x);
    EXPECT_EQ(box.y, c.y);
    EXPECT_EQ(box.shown.width, c.shown.width);
    EXPECT_EQ(box.shown.height, c.shown.height);
  }
}

// At every size the whole screen is in sight and a click reaches its edges: the box (with its
// border) lies in the client area, keeps the screen's shape to a pixel, is what fitting gives
// again (a window sized to it is not refitted smaller), and its first and last pixels map to
// device pixels within one view pixel of the screen's first and last, never beyond.
TEST(LargeViewSize, EverySizeShowsTheWholeScreenAndReachesItsEdges) {
  const PictureSize pictures[] = {{720, 1280}, {1080, 1920}, {1080, 2400}, {1920, 1080}, {400, 300}, {5000, 1}};
  const int lengths[] = {3, 4, 50, 101, 333, 777, 1023, 2000};
  for (const PictureSize picture : pictures) {
    for (const int w : lengths) {
      for (const int h : lengths) {
        const ui::LargeViewBox box = ui::PlaceLargeViewPicture(picture, {w, h});
        const PictureSize s = box.shown;
        const std::string where = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " in " +
                                  std::to_string(w) + "x" + std::to_string(h);
        ASSERT_GE(s.width, 1) << where;
        ASSERT_GE(s.height, 1) << where;
        EXPECT_LE(box.x + s.width + 2, w) << where;
        EXPECT_LE(box.y + s.height + 2, h) << where;
        EXPECT_LE(std::llabs(1LL * s.width * picture.height - 1LL * s.height * picture.width),
                  std::max(picture.width, picture.height)) << where;
        const PictureSize again = ui::FitLargeView(picture, s);
        EXPECT_EQ(again.width, s.width) << where;
        EXPECT_EQ(again.height, s.height) << where;
        const long long stepX = (picture.width + s.width - 1) / s.width;
        const long long stepY = (picture.height + s.height - 1) / s.height;
        const ui::DevicePoint first = ui::LargeViewToDevice(0, 0, s, picture);
        const ui::DevicePoint last = ui::LargeViewToDevice(s.width - 1, s.height - 1, s, picture);
        EXPECT_GE(first.x, 0) << where;
        EXPECT_GE(first.y, 0) << where;
        EXPECT_LT(first.x, stepX) << where;
        EXPECT_LT(first.y, stepY) << where;
        EXPECT_LE(last.x, picture.width - 1) << where;
        EXPECT_LE(last.y, picture.height - 1) << where;
        EXPECT_GE(last.x, picture.width - stepX) << where;
        EXPECT_GE(last.y, picture.height - stepY) << where;
      }
    }
  }
}

TEST(LargeViewPoints, ExactAtFullSizeCentredWhenScaledAndKeptOnTheScreen) {
  const struct {
    int x, y;
    PictureSize shown, picture;
    long long deviceX, deviceY;
  } cases[] = {
      {0, 0, {720, 1280}, {720, 1280}, 0, 0},
      {123, 457, {720, 1280}, {720, 1280}, 123, 457},
      {719, 1279, {720, 1280}, {720, 1280}, 719, 1279},
      // Half the size: the second of the two pixels under a view pixel (its centre).
      {123, 457, {360, 640}, {720, 1280}, 247, 915},
      {359, 639, {360, 640}, {720, 1280}, 719, 1279},
      // 1080×1920 shown at 506×900.
      {0, 0, {506, 900}, {1080, 1920}, 1, 1},
      {505, 899, {506, 900}, {1080, 1920}, 1078, 1918},
      // A drag that ends beyond the view ends at the screen's edge.
      {-30, 2000, {720, 1280}, {720, 1280}, 0, 1279},
      {900, -1, {360, 640}, {720, 1280}, 719, 0},
  };
  for (const auto& c : cases) {
    const ui::DevicePoint p = ui::LargeViewToDevice(c.x, c.y, c.shown, c.picture);
    EXPECT_EQ(p.x, c.deviceX) << c.x << "," << c.y << " at " << c.shown.width;
    EXPECT_EQ(p.y, c.deviceY) << c.x << "," << c.y << " at " << c.shown.width;
  }
}

class LargeViewTest : public ControllerTest {
 protected:
  void ShowCapture(const std::string& png) {
    device_.screen = png;
    controller_->RefreshThumbnail();
    ASSERT_EQ(view_.Picture(), png);
  }
  void Drag(int fromX, int fromY, int toX, int toY, PictureSize shown, bool ctrl) {
    controller_->OnLargeViewButtonDown(fromX, fromY, shown);
    controller_->OnLargeViewMouseMove(toX, toY, shown);
    controller_->OnLargeViewButtonUp(toX, toY, shown, ctrl);
  }
  std::string InScripts(const std::string& name) const { return scriptFolder_ + PathSeparator() + name; }
};

TEST_F(LargeViewTest, WithoutACaptureTheButtonOnlyHints) {
  controller_->OnCommand(ui::Command::kShowLargeView);
  EXPECT_EQ(view_.Events(), (std::vector<std::string>{"status 还没有屏幕截图，请先点击“刷新”"}));
  // Nor does the mouse of a view shown earlier pick anything without a picture.
  Drag(5, 5, 5, 5, {720, 1280}, false);
  EXPECT_EQ(view_.EditorText(), "");
}

TEST_F(LargeViewTest, OpensWithTheLastCaptureAndShowsEachNewOne) {
  ShowPicture(720, 1280);
  const std::string first = view_.Picture();
  controller_->OnCommand(ui::Command::kShowLargeView);
  EXPECT_EQ(view_.Events().back(), "large view");
  EXPECT_EQ(view_.LargePicture(), first);
  ShowPicture(1080, 1920);
  EXPECT_EQ(view_.LargePicture(), view_.Picture());
  EXPECT_NE(view_.LargePicture(), first);
}

TEST_F(LargeViewTest, ClicksAndDragsWriteTheDevicesOwnPixels) {
  ShowPicture(720, 1280);
  const PictureSize full{720, 1280}, half{360, 640};
  controller_->OnLargeViewMouseMove(123, 457, full);
  EXPECT_EQ(view_.Panel(0), "软件提示：当前坐标 X：123 Y：457");
  controller_->OnLargeViewMouseMove(123, 457, half);
  EXPECT_EQ(view_.Panel(0), "软件提示：当前坐标 X：247 Y：915");
  Drag(123, 457, 123, 457, full, false);
  Drag(10, 21, 11, 1000, full, false);
  Drag(123, 457, 123, 457, half, false);
  Drag(700, 1270, 800, 1300, full, false);  // ends beyond the view
  Drag(1, 2, 1, 2, full, true);             // Ctrl without a drag is a click
  EXPECT_EQ(view_.EditorText(),
            "屏幕点击(123,457)\r\n屏幕滑动(10,21,11,1000)\r\n屏幕点击(247,915)\r\n"
            "屏幕滑动(700,1270,719,1279)\r\n屏幕点击(1,2)\r\n");
  // As on the thumbnail: at the caret, the focus left where it is.
  EXPECT_EQ(view_.Caret(), static_cast<intptr_t>(GbkToUtf8(view_.EditorText()).size()));
  EXPECT_FALSE(view_.editorFocused);
  // The thumbnail still scales by its own box.
  controller_->OnThumbnailButtonDown(100, 200);
  controller_->OnThumbnailButtonUp(100, 200);
  EXPECT_EQ(view_.EditorText().substr(view_.EditorText().rfind("屏幕点击")), "屏幕点击(400,800)\r\n");
}

TEST_F(LargeViewTest, CtrlDragCutsTheRectangleIntoTheFirstFreeNumber) {
  ShowCapture(PatternedScreenPng(64, 48));
  ASSERT_TRUE(WriteWholeFile(InScripts("图片1.png"), "kept"));
  ASSERT_TRUE(WriteWholeFile(InScripts("图片3.png"), "kept too"));
  const PictureSize full{64, 48};
  // From the bottom right corner up to the top left: the same rectangle, both corners in it.
  Drag(19, 12, 10, 5, full, true);
  ExpectPatternCut(InScripts("图片2.png"), 10, 5, 10, 8);
  EXPECT_EQ(view_.Events().back(), "status 已保存图片：" + InScripts("图片2.png"));
  // Scaled to half: view pixels (2,3)-(4,4) are the device's (5,7)-(9,9).
  Drag(2, 3, 4, 4, {32, 24}, true);
  ExpectPatternCut(InScripts("图片4.png"), 5, 7, 5, 3);
  // A one-pixel-high strip along the screen's bottom edge, the drag ending beyond it.
  Drag(60, 47, 70, 60, full, true);
  ExpectPatternCut(InScripts("图片5.png"), 60, 47, 4, 1);
  EXPECT_EQ(ReadWholeFile(InScripts("图片1.png")), "kept");
  EXPECT_EQ(ReadWholeFile(InScripts("图片3.png")), "kept too");
  EXPECT_EQ(view_.EditorText(), "点击屏幕图片(图片2.png)\r\n点击屏幕图片(图片4.png)\r\n点击屏幕图片(图片5.png)\r\n");
}

TEST_F(LargeViewTest, ASavedScriptGetsItsPicturesBesideIt) {
  ShowCapture(PatternedScreenPng(40, 30));
  const std::string folder = programFolder_ + PathSeparator() + "我的脚本";
  std::filesystem::create_directory(FsPath(folder));
  const std::string script = folder + PathSeparator() + "a.Wexil";
  ASSERT_TRUE(WriteWholeFile(script, "延时(1)\r\n"));
  view_.fileChoices = {script};
  view_.answers = {ui::Answer::kNo};
  controller_->OpenScript();
  view_.editor.Message(sci::kGotoPos, view_.editor.Message(sci::kGetTextLength));
  Drag(0, 0, 3, 2, {40, 30}, true);
  ExpectPatternCut(folder + PathSeparator() + "图片1.png", 0, 0, 4, 3);
  EXPECT_FALSE(FileExists(InScripts("图片1.png")));
  EXPECT_EQ(view_.EditorText(), "延时(1)\r\n点击屏幕图片(图片1.png)\r\n");
}

TEST_F(LargeViewTest, AFolderThatCannotBeWrittenToIsAMessageAndNothingIsInserted) {
  ShowCapture(PatternedScreenPng(40, 30));
  // The script folder gone, a file in its place: no file can be made in it, whoever runs
  // the test (a read-only folder does not stop the administrator).
  std::filesystem::remove_all(FsPath(scriptFolder_));
  ASSERT_TRUE(WriteWholeFile(scriptFolder_, "not a folder"));
  view_.ClearEvents();
  Drag(0, 0, 3, 2, {40, 30}, true);
  EXPECT_EQ(view_.Events(),
            (std::vector<std::string>{"status 当前坐标 X：3 Y：2", "notice 信息：|图片没有保存：无法写入文件夹 " + scriptFolder_}));
  EXPECT_EQ(view_.EditorText(), "");
}

TEST_F(LargeViewTest, ACaptureThatCannotBeReadIsAMessageAndNothingIsInserted) {
  ShowPicture(720, 1280);  // a header without pixels
  view_.ClearEvents();
  Drag(0, 0, 3, 2, {720, 1280}, true);
  EXPECT_EQ(view_.Events(),
            (std::vector<std::string>{"status 当前坐标 X：3 Y：2", "notice 信息：|图片没有保存：PNG 图片已损坏或不完整"}));
  EXPECT_EQ(view_.EditorText(), "");
  EXPECT_TRUE(FindFiles(scriptFolder_, "*.png", false).empty());
}

// The pattern's colour at (x, y) as a colour string writes it.
std::string PatternHex(int x, int y) {
  const auto p = PatternPixel(x, y);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int c = 0; c < 3; ++c) hex += std::string{kDigits[p[c] >> 4], kDigits[p[c] & 15]};
  return hex;
}

TEST_F(LargeViewTest, AltClicksPickAColourPatternThatAltsReleaseWrites) {
  ShowCapture(PatternedScreenPng(64, 48));
  const PictureSize full{64, 48}, half{32, 24};
  controller_->OnLargeViewAltReleased();  // nothing picked: nothing written
  EXPECT_EQ(view_.EditorText(), "");
  controller_->OnLargeViewAltClick(10, 5, full);
  controller_->OnLargeViewAltClick(22, 5, full);
  EXPECT_EQ(view_.EditorText(), "");
  // Scaled to half: view pixel (4, 9) is the device's (9, 19).
  controller_->OnLargeViewAltClick(4, 9, half);
  EXPECT_EQ(view_.Panel(0), "软件提示：已取第 3 个点：" + PatternHex(9, 19) + "（X：9 Y：19），松开 Alt 写入颜色串");
  controller_->OnLargeViewAltReleased();
  const std::string first =
      "点击屏幕颜色(" + PatternHex(10, 5) + "|12,0," + PatternHex(22, 5) + "|-1,14," + PatternHex(9, 19) + ")\r\n";
  EXPECT_EQ(view_.EditorText(), first);
  EXPECT_FALSE(view_.editorFocused);
  // Released again, nothing more; the next pattern starts afresh, a single point too.
  controller_->OnLargeViewAltReleased();
  controller_->OnLargeViewAltClick(63, 47, full);
  controller_->OnLargeViewAltReleased();
  EXPECT_EQ(view_.EditorText(), first + "点击屏幕颜色(" + PatternHex(63, 47) + ")\r\n");
  // The colours read agree with what the commands read from the same capture.
  ColourPattern pattern;
  std::string error;
  ASSERT_TRUE(ParseColourPattern(PatternHex(10, 5) + "|12,0," + PatternHex(22, 5), pattern, error));
  PngImage screen;
  ASSERT_TRUE(DecodePng(view_.Picture(), screen, error));
  const ColourMatch m = FindColourPattern(screen, pattern, 100);
  EXPECT_TRUE(m.found);
}

TEST_F(LargeViewTest, AltClicksOnACaptureThatCannotBeReadPickNothing) {
  ShowPicture(720, 1280);  // a header without pixels
  controller_->OnLargeViewAltClick(3, 4, {720, 1280});
  EXPECT_EQ(view_.Panel(0), "软件提示：没有取到颜色：PNG 图片已损坏或不完整");
  controller_->OnLargeViewAltReleased();
  EXPECT_EQ(view_.EditorText(), "");
}

TEST_F(LargeViewTest, CtrlShiftDragWritesTheTemplateWithAnAreaAroundIt) {
  ShowCapture(PatternedScreenPng(200, 150));
  const PictureSize full{200, 150};
  controller_->OnLargeViewButtonDown(100, 60, full);
  controller_->OnLargeViewAreaCut(119, 79, full);
  ExpectPatternCut(InScripts("图片1.png"), 100, 60, 20, 20);
  // Near the edge the area stops at the screen's.
  controller_->OnLargeViewButtonDown(30, 140, full);
  controller_->OnLargeViewAreaCut(5, 120, full);
  ExpectPatternCut(InScripts("图片2.png"), 5, 120, 26, 21);
  // A click cuts nothing.
  controller_->OnLargeViewButtonDown(7, 7, full);
  controller_->OnLargeViewAreaCut(7, 7, full);
  EXPECT_EQ(view_.EditorText(), "点击屏幕图片(图片1.png,60,20,159,119)\r\n点击屏幕图片(图片2.png,0,80,70,149)\r\n");
}

}  // namespace
}  // namespace lingqiao::testing
