#include "engine/colour_commands.h"

#include <cstdint>

#include "device/adb_client.h"
#include "engine/colour_pattern.h"
#include "engine/png_image.h"
#include "engine/screen_looks.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

// A colour line taken apart: the pattern, then `numbers` numbers of which the last `optional`
// may be left out, then the area or nothing.
struct ColourLine {
  std::string colours;
  ColourPattern pattern;
  std::vector<std::string> numbers;
  bool hasArea = false;
  SearchArea area;
  const SearchArea* Area() const { return hasArea ? &area : nullptr; }
};

// False for a form the command does not take, or, with the reason, for a colour string or an
// area that cannot be used.
bool ReadColourLine(CommandCall& call, size_t numbers, size_t optional, ColourLine& line) {
  std::vector<std::string> pieces;
  SplitColourLine(call.argumentText, line.colours, pieces);
  const size_t count = pieces.size();
  // A comma with nothing after it, short of a full set (all the numbers, with or without the
  // area), leaves a piece empty: refused, as in the commands whose pieces the table cuts.
  const bool emptyLast = !call.argumentText.empty() && call.argumentText.back() == ',';
  if (emptyLast && count != numbers && count != numbers + 4) return false;
  if (count + optional >= numbers && count <= numbers) {
    line.numbers = pieces;
  } else if (count + optional >= numbers + 4 && count <= numbers + 4) {
    line.numbers.assign(pieces.begin(), pieces.end() - 4);
    line.hasArea = true;
  } else {
    return false;
  }
  std::string error;
  if (!ParseColourPattern(line.colours, line.pattern, error)) return Fail(call, error);
  if (line.hasArea && !ReadArea(pieces, line.numbers.size(), line.area, error)) return Fail(call, error);
  return true;
}

// Where the pattern is on a fresh capture; a capture that cannot be read finds nothing.
ColourMatch LookForColours(AdbClient& adb, const ColourLine& line, int similarity, bool& captured) {
  PngImage screen;
  std::string error;
  captured = DecodePng(adb.CaptureScreen(), screen, error);
  if (!captured) return {};
  return FindColourPattern(screen, line.pattern, similarity, line.Area());
}

std::string Where(const ColourLine& line) {
  return line.hasArea ? "屏幕的区域(" + AreaText(line.area) + ")中" : "屏幕上";
}

// What a dry run says of the pattern: the colours, the similarity and the area.
std::string DryRunTerms(const ColourLine& line, int similarity) {
  return line.colours + "（相似度 " + std::to_string(similarity) +
         (line.hasArea ? "，区域 " + AreaText(line.area) : std::string()) + "）";
}

}  // namespace

void SplitColourLine(std::string_view text, std::string& colours, std::vector<std::string>& numbers) {
  numbers.clear();
  const size_t bar = text.rfind('|');
  size_t at = bar == std::string_view::npos ? 0 : bar + 1;
  // The last point's own commas: none for the first point, two for a later one.
  for (int commas = bar == std::string_view::npos ? 0 : 2; commas > 0; --commas) {
    at = text.find(',', at);
    if (at == std::string_view::npos) break;
    ++at;
  }
  const size_t end = at == std::string_view::npos ? std::string_view::npos : text.find(',', at);
  colours = std::string(text.substr(0, end));
  if (end != std::string_view::npos) numbers = SplitText(text.substr(end + 1), ",");
}

bool TapScreenColourOp(CommandCall& call) {
  ColourLine line;
  if (!ReadColourLine(call, 1, 1, line)) return false;
  int similarity = kDefaultSimilarity;
  if (!line.numbers.empty() && !ReadNumber(line.numbers[0], 1, 100, similarity)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将在屏幕上查找颜色 " + DryRunTerms(line, similarity) + "，点击它的第一个点");
  }
  bool captured = false;
  const ColourMatch match = LookForColours(call.adb, line, similarity, captured);
  if (!captured) return Fail(call, "没有取到屏幕截图，无法查找颜色：" + line.colours);
  if (!match.found) return Fail(call, Where(line) + "没有找到颜色：" + line.colours);
  return CommandWasSent(call, call.adb.Tap(std::to_string(match.x), std::to_string(match.y)));
}

bool WaitForScreenColourOp(CommandCall& call) {
  ColourLine line;
  if (!ReadColourLine(call, 1, 0, line)) return false;
  int limitMs = 0;
  if (!ReadNumber(line.numbers[0], 0, INT32_MAX, limitMs)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将等待屏幕上出现颜色 " + DryRunTerms(line, kDefaultSimilarity) + "，最长 " +
                                     std::to_string(limitMs) + " 毫秒");
  }
  bool captured = false;
  const bool seen = WaitUntil(call, limitMs, [&] { return LookForColours(call.adb, line, kDefaultSimilarity, captured).found; });
  if (seen || Stopped(call.context.stop)) return seen;
  if (!captured) return Fail(call, "等了 " + std::to_string(limitMs) + " 毫秒，没有取到屏幕截图，无法查找颜色：" + line.colours);
  return Fail(call, "等了 " + std::to_string(limitMs) + " 毫秒，" + Where(line) + "仍没有颜色：" + line.colours);
}

}  // namespace lingqiao
