/*
 * Turns four script pieces into a search area, each a whole number from 0 to kMaxPngSide, and
 * rejects corners given out of order.
 */
#include "engine/screen_looks.h"

#include "engine/png_image.h"

namespace lingqiao {

bool ReadArea(const std::vector<std::string>& pieces, size_t first, SearchArea& area, std::string& error) {
  int values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // A piece past the end reads as empty text, which ReadNumber refuses, so the reason quotes an
    // empty piece.
    const std::string& piece = first + i < pieces.size() ? pieces[first + i] : std::string();
    if (!ReadNumber(piece, 0, kMaxPngSide, values[i])) {
      error = "区域不对：“" + piece + "”不是 0 到 " + std::to_string(kMaxPngSide) + " 的整数（区域写作 左,上,右,下）";
      return false;
    }
  }
  area = {values[0], values[1], values[2], values[3]};
  // Equal edges pass: left 10 and right 10 is a one-pixel column, as both corners lie inside.
  if (area.right < area.left) {
    error = "区域不对：右边 " + std::to_string(area.right) + " 在左边 " + std::to_string(area.left) + " 的左面";
    return false;
  }
  if (area.bottom < area.top) {
    error = "区域不对：下边 " + std::to_string(area.bottom) + " 在上边 " + std::to_string(area.top) + " 的上面";
    return false;
  }
  return true;
}

}  // namespace lingqiao
