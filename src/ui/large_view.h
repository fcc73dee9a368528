// The large view: the last capture at its own size, so that a point can be picked at the
// device's own pixels, scaled down only where the screen is too small for it; and the pieces
// cut out of it as templates for 点击屏幕图片.
#pragma once

#include <string>
#include <string_view>

#include "engine/colour_pattern.h"
#include "engine/image_match.h"
#include "ui/thumbnail_points.h"

namespace lingqiao::ui {

// The size the large view shows a picture at: its own, or, where that does not fit into
// `area`, the largest of the same shape that does (at least 1×1). {0, 0} without a picture.
PictureSize FitLargeView(PictureSize picture, PictureSize area);

// Where the picture goes in the large view's client area of size `client`, whatever size the
// user has made the window: in a box with a one-pixel border, at FitLargeView's size within the
// area the border leaves (the whole screen seen, its shape kept), centred. Without a picture the
// box fills the area.
struct LargeViewBox {
  int x = 0, y = 0;    // the box's top left corner in the client area
  PictureSize shown;   // the box's own client area: the size the picture is drawn at
};
LargeViewBox PlaceLargeViewPicture(PictureSize picture, PictureSize client);

// The device pixel under a point of the large view that shows `picture` at the size `shown`:
// the same point when nothing is scaled; otherwise the pixel under the view pixel's centre.
// Points beyond the view (a drag that ends outside it) give the nearest pixel of the screen.
DevicePoint LargeViewToDevice(int x, int y, PictureSize shown, PictureSize picture);

// A rectangle of device pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The rectangle whose opposite corners are the pixels `a` and `b`, both inside it.
PixelRect RectBetween(DevicePoint a, DevicePoint b);

// `rect` cut out of the PNG `png` as a PNG file of its own. False, with the reason in `error`
// (GBK), for a picture that cannot be read or a rectangle that is not wholly inside it.
bool CutPicture(std::string_view png, PixelRect rect, std::string& cut, std::string& error);

// The area a template line keeps to: `rect` widened by `margin` on every side, within a
// picture of size `picture`.
SearchArea AreaAround(PixelRect rect, int margin, PictureSize picture);

// The colour of the pixel `p` of the PNG `png`, as a point of a colour pattern at the offset
// `dx`, `dy`. False, with the reason in `error` (GBK), for a picture that cannot be read or a
// pixel outside it.
bool ColourAt(std::string_view png, DevicePoint p, int dx, int dy, ColourPoint& point, std::string& error);

// Writes `png` under the first free name "图片N.png" in `folder`, never over a file that is
// there (nor one made there meanwhile). The name written; empty when the folder cannot be
// written to.
std::string SaveNewPicture(const std::string& folder, std::string_view png);

}  // namespace lingqiao::ui
