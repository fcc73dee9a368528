#include "ui/large_view.h"

#include <algorithm>
#include <cstddef>

#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/png_image.h"

namespace lingqiao::ui {
namespace {

// How far SaveNewPicture looks for a free name before it gives up.
constexpr int kMaxPictureNumber = 100000;

std::string PictureName(int number) { return "图片" + std::to_string(number) + ".png"; }

long long ToDevice(int v, int shown, int picture) {
  // The centre of view pixel v, (v + 1/2)·picture/shown, rounded down.
  const long long scaled = (2LL * v + 1) * picture;
  const long long twice = 2LL * shown;
  long long device = scaled >= 0 ? scaled / twice : -((-scaled + twice - 1) / twice);
  return std::clamp(device, 0LL, static_cast<long long>(picture) - 1);
}

}  // namespace

PictureSize FitLargeView(PictureSize picture, PictureSize area) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const long long w = picture.width, h = picture.height;
  const long long aw = std::max(area.width, 1), ah = std::max(area.height, 1);
  if (w <= aw && h <= ah) return picture;
  // One side takes the whole area's length, the other follows, rounded down: of the two ways
  // the larger that fits. Fitting the result again gives it back, so a window sized to it
  // shows the picture at that very size.
  const long long byWidth = std::max(1LL, h * aw / w), byHeight = std::max(1LL, w * ah / h);
  const bool widthFits = byWidth <= ah, heightFits = byHeight <= aw;
  if (widthFits && (!heightFits || aw * byWidth >= byHeight * ah)) {
    return {static_cast<int>(aw), static_cast<int>(byWidth)};
  }
  return {static_cast<int>(byHeight), static_cast<int>(ah)};
}

LargeViewBox PlaceLargeViewPicture(PictureSize picture, PictureSize client) {
  constexpr int kBorders = 2;
  const PictureSize area{std::max(client.width - kBorders, 1), std::max(client.height - kBorders, 1)};
  LargeViewBox box;
  box.shown = FitLargeView(picture, area);
  if (box.shown.width == 0) box.shown = area;
  box.x = std::max(0, (client.width - box.shown.width - kBorders) / 2);
  box.y = std::max(0, (client.height - box.shown.height - kBorders) / 2);
  return box;
}

DevicePoint LargeViewToDevice(int x, int y, PictureSize shown, PictureSize picture) {
  if (picture.width <= 0 || picture.height <= 0 || shown.width <= 0 || shown.height <= 0) return {0, 0};
  return {ToDevice(x, shown.width, picture.width), ToDevice(y, shown.height, picture.height)};
}

PixelRect RectBetween(DevicePoint a, DevicePoint b) {
  const long long left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::max(a.x, b.x) - left + 1),
          static_cast<int>(std::max(a.y, b.y) - top + 1)};
}

bool CutPicture(std::string_view png, PixelRect rect, std::string& cut, std::string& error) {
  cut.clear();
  PngImage screen;
  if (!DecodePng(png, screen, error)) return false;
  if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.x + rect.width > screen.width ||
      rect.y + rect.height > screen.height) {
    error = "所选区域不在截图之内";
    return false;
  }
  PngImage piece{rect.width, rect.height, {}};
  piece.rgba.reserve(static_cast<size_t>(rect.width) * rect.height * 4);
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const auto row = screen.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * screen.width + rect.x) * 4;
    piece.rgba.insert(piece.rgba.end(), row, row + static_cast<std::ptrdiff_t>(rect.width) * 4);
  }
  cut = EncodePng(piece);
  if (cut.empty()) {
    error = "无法生成PNG图片";
    return false;
  }
  return true;
}

SearchArea AreaAround(PixelRect rect, int margin, PictureSize picture) {
  return {std::max(0, rect.x - margin), std::max(0, rect.y - margin),
          std::min(picture.width - 1, rect.x + rect.width - 1 + margin),
          std::min(picture.height - 1, rect.y + rect.height - 1 + margin)};
}

bool ColourAt(std::string_view png, DevicePoint p, int dx, int dy, ColourPoint& point, std::string& error) {
  PngImage screen;
  if (!DecodePng(png, screen, error)) return false;
  if (p.x < 0 || p.y < 0 || p.x >= screen.width || p.y >= screen.height) {
    error = "所选的点不在截图之内";
    return false;
  }
  const uint8_t* pixel = &screen.rgba[(static_cast<size_t>(p.y) * screen.width + static_cast<size_t>(p.x)) * 4];
  point = {dx, dy, pixel[0], pixel[1], pixel[2]};
  return true;
}

std::string SaveNewPicture(const std::string& folder, std::string_view png) {
  for (int number = 1; number <= kMaxPictureNumber; ++number) {
    const std::string path = JoinPath(folder, PictureName(number));
    if (FileExists(path)) continue;
    if (WriteNewFile(path, png)) return PictureName(number);
    // Taken between the look and the write: the next number. Anything else is the folder's.
    if (!FileExists(path)) return {};
  }
  return {};
}

}  // namespace lingqiao::ui
