#include "engine/screen_commands.h"

#include <cstdint>
#include <vector>

#include "device/adb_client.h"
#include "device/adb_output.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/image_match.h"
#include "engine/png_image.h"
#include "engine/screen_looks.h"

namespace lingqiao {
namespace {

bool IsAbsolutePath(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() > 2 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

// The template in colour and the file it came from, or a failure that names the file.
bool LoadTemplate(CommandCall& call, const std::string& name, ColourImage& picture, std::string& path) {
  if (name.empty()) return false;  // the argument's form: no file named
  std::string looked;
  path = FindScriptFile(name, call.context, looked);
  if (path.empty()) return Fail(call, "找不到图片文件：" + name + "（找过：" + looked + "）");
  std::string error;
  if (!ReadPngFile(path, picture, error)) return Fail(call, "图片文件不能用：" + error);
  return true;
}

// Where the picture is on a fresh capture (its colours agreeing too), within the area where
// one is given; a capture that cannot be read finds nothing.
ImageMatch LookForPicture(AdbClient& adb, const ColourImage& picture, int threshold, const SearchArea* area,
                          bool& captured) {
  PngImage screen;
  std::string error;
  captured = DecodePng(adb.CaptureScreen(), screen, error);
  if (!captured) return {};
  return FindColourImage(screen, picture, threshold, area);
}

// The reason of a picture not found: as it has always read for a line without an area; a line
// with one names it; a place alike in grey but not in colour says so.
std::string NotFound(const std::string& name, bool captured, const ImageMatch& best, int threshold,
                     const SearchArea* area) {
  if (!captured) return "没有取到屏幕截图，无法查找图片：" + name;
  const std::string where = area == nullptr ? "屏幕上" : "屏幕的区域(" + AreaText(*area) + ")中";
  std::string reason = where + "没有找到图片：" + name + "（最相似处的相似度为 " + std::to_string(best.similarity);
  if (best.similarity >= threshold && best.colourSimilarity >= 0) {
    reason += "，但颜色不同：颜色的相似度为 " + std::to_string(best.colourSimilarity);
  }
  return reason + "）";
}

// The pieces of a picture line after the file: up to `numbers` numbers ([相似度] for a tap,
// 最长毫秒 for a wait), the last `optional` of which may be left out, then the area or nothing.
struct PictureLine {
  size_t numbers = 0;  // how many were given
  bool hasArea = false;
  SearchArea area;
  const SearchArea* Area() const { return hasArea ? &area : nullptr; }
};

// False for another count of pieces (the argument's form), or, with the reason, for an area
// that is no area.
bool ReadPictureLine(CommandCall& call, size_t numbers, size_t optional, PictureLine& line) {
  const size_t count = call.args.size() - 1;
  if (count + optional >= numbers && count <= numbers) {
    line.numbers = count;
  } else if (count + optional >= numbers + 4 && count <= numbers + 4) {
    line.numbers = count - 4;
    line.hasArea = true;
  } else {
    return false;
  }
  std::string error;
  if (line.hasArea && !ReadArea(call.args, 1 + line.numbers, line.area, error)) return Fail(call, error);
  return true;
}

// A dry run's mention of the area, where the line has one.
std::string AreaNote(const PictureLine& line) { return line.hasArea ? "，区域 " + AreaText(line.area) : ""; }

}  // namespace

bool DescribeInstead(CommandCall& call, const std::string& what) {
  call.context.describeOnly(what);
  return true;
}

std::string FindScriptFile(const std::string& name, const ScriptContext& context, std::string& looked) {
  looked.clear();
  if (IsAbsolutePath(name)) {
    looked = name;
    return FileExists(name) ? name : std::string();
  }
  const std::string program = context.programFolder.empty() ? ProgramFolder() : context.programFolder;
  for (const std::string& folder : {context.scriptFolder, JoinPath(program, "Wexil")}) {
    // A program without a Wexil folder (the Linux package has none) is not sent looking there.
    if (folder.empty() || !FolderExists(folder)) continue;
    const std::string path = JoinPath(folder, name);
    if (FileExists(path)) return path;
    looked += (looked.empty() ? "" : "，") + folder;
  }
  return {};
}

bool WaitForScreenTextOp(CommandCall& call) {
  const std::string& text = call.args[0];
  int limitMs = 0;
  if (text.empty() || !ReadNumber(call.args[1], 0, INT32_MAX, limitMs)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将等待屏幕上出现文本“" + text + "”，最长 " + std::to_string(limitMs) + " 毫秒");
  }
  const bool seen = WaitUntil(call, limitMs, [&] {
    TapPoint p{};
    return FindTextCentre(call.adb.DumpUi(), text, p);
  });
  if (seen || Stopped(call.context.stop)) return seen;
  return Fail(call, "等了 " + std::to_string(limitMs) + " 毫秒，屏幕上仍没有文本：" + text);
}

bool TapScreenImageOp(CommandCall& call) {
  const std::string& name = call.args[0];
  PictureLine line;
  if (!ReadPictureLine(call, 1, 1, line)) return false;
  int threshold = kDefaultSimilarity;
  if (line.numbers > 0 && !ReadNumber(call.args[1], 1, 100, threshold)) return false;
  ColourImage picture;
  std::string path;
  if (!LoadTemplate(call, name, picture, path)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将在屏幕上查找图片 " + name + "（" + path + "，相似度 " +
                                     std::to_string(threshold) + AreaNote(line) + "），点击它的中心");
  }
  bool captured = false;
  const ImageMatch match = LookForPicture(call.adb, picture, threshold, line.Area(), captured);
  if (!match.found) return Fail(call, NotFound(name, captured, match, threshold, line.Area()));
  return CommandWasSent(call, call.adb.Tap(std::to_string(match.centreX), std::to_string(match.centreY)));
}

bool WaitForScreenImageOp(CommandCall& call) {
  const std::string& name = call.args[0];
  PictureLine line;
  if (!ReadPictureLine(call, 1, 0, line)) return false;
  int limitMs = 0;
  if (!ReadNumber(call.args[1], 0, INT32_MAX, limitMs)) return false;
  ColourImage picture;
  std::string path;
  if (!LoadTemplate(call, name, picture, path)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将等待屏幕上出现图片 " + name + "（" + path + "，相似度 " +
                                     std::to_string(kDefaultSimilarity) + AreaNote(line) + "），最长 " +
                                     std::to_string(limitMs) + " 毫秒");
  }
  bool captured = false;
  ImageMatch best;
  const bool seen = WaitUntil(call, limitMs, [&] {
    best = LookForPicture(call.adb, picture, kDefaultSimilarity, line.Area(), captured);
    return best.found;
  });
  if (seen || Stopped(call.context.stop)) return seen;
  return Fail(call, "等了 " + std::to_string(limitMs) + " 毫秒，" +
                        NotFound(name, captured, best, kDefaultSimilarity, line.Area()));
}

}  // namespace lingqiao
