// From a point of the screen thumbnail to a point of the device: the thumbnail is the last
// captured picture stretched over a 180×320 box, so a box point scales by the picture's own
// width and height. Before any picture, the scale is that of a 720×1280 screen (4).
#pragma once

#include <string_view>

namespace lingqiao::ui {

struct PictureSize {
  int width = 0;   // 0 when there is no picture
  int height = 0;
};

struct DevicePoint {
  long long x;
  long long y;
};

inline constexpr int kThumbnailWidth = 180;
inline constexpr int kThumbnailHeight = 320;
inline constexpr int kThumbnailScale = 4;

// The width and height in a PNG file's header; {0, 0} for bytes that are not a PNG file.
PictureSize PngSize(std::string_view bytes);

// (round(x·W/180), round(y·H/320)) for a W×H picture; (4x, 4y) without one. Halves round
// away from zero.
DevicePoint ThumbnailToDevice(int x, int y, PictureSize picture);

}  // namespace lingqiao::ui
