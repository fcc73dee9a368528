// From a UI dump to the point 点击屏幕文本 taps: any dump (UTF-8 as uiautomator writes it) and
// any text (GBK, inserted into the pattern as it is). An input is the text, a NUL and the
// dump. A second dump made of one node with bounds taken from the input must always give
// a point inside those bounds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "device/adb_output.h"
#include "fuzz_check.h"

using namespace lingqiao;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputCursor input(data, size);
  const std::string text(input.Piece('\0'));
  const std::string dump(input.Rest());

  TapPoint point{};
  FindTextCentre(dump, text, point);

  int32_t b[4] = {};
  std::memcpy(b, data, std::min(size, sizeof b));
  const std::string node = "<node index=\"0\" text=\"OK\" class=\"android.widget.Button\" bounds=\"[" +
                           std::to_string(b[0]) + "," + std::to_string(b[1]) + "][" + std::to_string(b[2]) +
                           "," + std::to_string(b[3]) + "]\" />";
  FUZZ_CHECK(FindTextCentre("<hierarchy>" + node + "</hierarchy>", "ok", point));
  FUZZ_CHECK(point.x >= std::min(b[0], b[2]) && point.x <= std::max(b[0], b[2]));
  FUZZ_CHECK(point.y >= std::min(b[1], b[3]) && point.y <= std::max(b[1], b[3]));
  return 0;
}
