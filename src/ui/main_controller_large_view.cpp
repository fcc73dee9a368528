// The large view: coordinate picking at the device's own pixels, and templates cut from the
// capture with a Ctrl-drag.
#include <string>

#include "platform/path.h"
#include "ui/large_view.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"

namespace lingqiao::ui {
namespace {

// Turns the mouse in the large view into script lines, going by the last capture's size and
// dropping the event while that size has zero width. LargeViewToDevice maps each view point to a
// device pixel, and PointText writes it as "x,y". A button-down stores the press point that the
// release and the area cut read later. A release at the press point inserts 屏幕点击, a drag inserts
// 屏幕滑动, and a Ctrl-drag cuts a template into 点击屏幕图片. Alt-clicks build up pickedColours_ until the
// Alt release writes one 点击屏幕颜色 line and empties the list.
std::string PointText(DevicePoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

}  // namespace

void MainController::OnLargeViewClicked() {
  const std::string picture = shared_->reporter.LastPicture();
  // Without a picture the view would have no pixels to pick; the refresh gives one.
  if (PngSize(picture).width == 0) {
    ShowStatus("还没有屏幕截图，请先点击“刷新”");
    return;
  }
  shared_->view.ShowLargeView(picture);
}

void MainController::OnLargeViewMouseMove(int x, int y, PictureSize shown) {
  const PictureSize picture = shared_->reporter.LastPictureSize();
  if (picture.width == 0) return;
  const DevicePoint p = LargeViewToDevice(x, y, shown, picture);
  ShowStatus("当前坐标 X：" + std::to_string(p.x) + " Y：" + std::to_string(p.y));
}

// Only the view point is kept; it is mapped to the device when the button comes up, using the
// shown size given then.
void MainController::OnLargeViewButtonDown(int x, int y, PictureSize /*shown*/) {
  largePressX_ = x;
  largePressY_ = y;
}

void MainController::OnLargeViewButtonUp(int x, int y, PictureSize shown, bool ctrl) {
  const PictureSize picture = shared_->reporter.LastPictureSize();
  if (picture.width == 0) return;
  const DevicePoint from = LargeViewToDevice(largePressX_, largePressY_, shown, picture);
  const DevicePoint to = LargeViewToDevice(x, y, shown, picture);
  // Only the exact press pixel counts as a click, with or without Ctrl. A press at (10,20) and a
  // release at (10,21) is already a swipe or a cut.
  if (x == largePressX_ && y == largePressY_) {
    InsertEditorText("屏幕点击(" + PointText(to) + ")\r\n");
  } else if (ctrl) {
    CutTemplate(from, to);
  } else {
    InsertEditorText("屏幕滑动(" + PointText(from) + "," + PointText(to) + ")\r\n");
  }
}

// The rectangle spans the two points. With withArea, the line also gets the area around that
// rectangle, widened by kPickedAreaMargin and bounded by the capture's size.
void MainController::CutTemplate(DevicePoint from, DevicePoint to, bool withArea) {
  std::string png, error;
  const PixelRect rect = RectBetween(from, to);
  if (!CutPicture(shared_->reporter.LastPicture(), rect, png, error)) {
    shared_->view.Notify("图片没有保存：" + error, "信息：");
    return;
  }
  // Where 点击屏幕图片 looks first: beside the script; for a new one, the script folder.
  std::string folder = ParentFolderOf(currentScriptPath_);
  if (folder.empty()) folder = ScriptFolder();
  const std::string name = SaveNewPicture(folder, png);
  // An empty name from SaveNewPicture means the file was not written, so no line is inserted.
  if (name.empty()) {
    shared_->view.Notify("图片没有保存：无法写入文件夹 " + folder, "信息：");
    return;
  }
  std::string line = "点击屏幕图片(" + name;
  if (withArea) {
    line += ',';
    line += AreaText(AreaAround(rect, kPickedAreaMargin, shared_->reporter.LastPictureSize()));
  }
  InsertEditorText(line + ")\r\n");
  ShowStatus("已保存图片：" + JoinPath(folder, name));
}

void MainController::OnLargeViewAreaCut(int x, int y, PictureSize shown) {
  const PictureSize picture = shared_->reporter.LastPictureSize();
  if (picture.width == 0) return;
  if (x == largePressX_ && y == largePressY_) return;  // a click cuts nothing
  CutTemplate(LargeViewToDevice(largePressX_, largePressY_, shown, picture), LargeViewToDevice(x, y, shown, picture),
              true);
}

void MainController::OnLargeViewAltClick(int x, int y, PictureSize shown) {
  const PictureSize picture = shared_->reporter.LastPictureSize();
  if (picture.width == 0) return;
  const DevicePoint p = LargeViewToDevice(x, y, shown, picture);
  // Offsets from the first point, which is where the pattern's place will be.
  const bool first = pickedColours_.points.empty();
  // For example, a first pick at (100,200) gets offsets 0,0, and a second at (130,190) gets dx 30,
  // dy -10.
  const int dx = first ? 0 : static_cast<int>(p.x) - pickedOrigin_.first;
  const int dy = first ? 0 : static_cast<int>(p.y) - pickedOrigin_.second;
  ColourPoint point;
  std::string error;
  if (!ColourAt(shared_->reporter.LastPicture(), p, dx, dy, point, error)) {
    ShowStatus("没有取到颜色：" + error);
    return;
  }
  // The origin is set only after ColourAt succeeds. A failed first pick leaves the list empty, so
  // the next click is the first again.
  if (first) pickedOrigin_ = {static_cast<int>(p.x), static_cast<int>(p.y)};
  pickedColours_.points.push_back(point);
  ColourPattern one{{point}};
  ShowStatus("已取第 " + std::to_string(pickedColours_.points.size()) + " 个点：" + ColourPatternText(one) + "（X：" +
             std::to_string(p.x) + " Y：" + std::to_string(p.y) + "），松开 Alt 写入颜色串");
}

void MainController::OnLargeViewAltReleased() {
  if (pickedColours_.points.empty()) return;
  const std::string line = "点击屏幕颜色(" + ColourPatternText(pickedColours_) + ")\r\n";
  // Clearing the list means the next Alt-click starts a new pattern with a new origin.
  pickedColours_.points.clear();
  InsertEditorText(line);
}

}  // namespace lingqiao::ui
