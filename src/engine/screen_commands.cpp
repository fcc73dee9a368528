#include "engine/screen_commands.h"

#include <charconv>
#include <cstdint>

#include "device/adb_client.h"
#include "device/adb_output.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/image_match.h"
#include "engine/png_image.h"

namespace lingqiao {
namespace {

bool Stopped(const StopFlag* stop) { return stop != nullptr && stop->load(); }

// A whole number in [min, max], blanks around it allowed; nothing else.
bool ReadNumber(std::string_view text, int min, int max, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  return !text.empty() && ec == std::errc() && end == last && value >= min && value <= max;
}

bool Fail(CommandCall& call, std::string reason) {
  call.failure.kind = LineFailure::Kind::kOther;
  call.failure.text = std::move(reason);
  return false;
}

bool IsAbsolutePath(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() > 2 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

// Looks at the screen again and again until `look` says yes, the time is up or a stop comes.
// The last look is always made at or after the deadline, so a wait of 0 looks once.
template <typename Look>
bool WaitUntil(CommandCall& call, int limitMs, Look look) {
  Clock& clock = call.adb.GetClock();
  const uint64_t deadline = clock.TickCount() + static_cast<uint64_t>(limitMs);
  for (;;) {
    if (look()) return true;
    if (Stopped(call.context.stop)) return false;
    const uint64_t now = clock.TickCount();
    if (now >= deadline) return false;
    WaitScriptDelay(call.adb, static_cast<int>(std::min<uint64_t>(deadline - now, kScreenPollMs)),
                    call.context.stop);
    if (Stopped(call.context.stop)) return false;
  }
}

// The template as grey levels and the file it came from, or a failure that names the file.
bool LoadTemplate(CommandCall& call, const std::string& name, GreyImage& picture, std::string& path) {
  if (name.empty()) return false;  // the argument's form: no file named
  std::string looked;
  path = FindScriptFile(name, call.context, looked);
  if (path.empty()) return Fail(call, "找不到图片文件：" + name + "（找过：" + looked + "）");
  PngImage png;
  std::string error;
  if (!ReadPngFile(path, png, error)) return Fail(call, "图片文件不能用：" + error);
  picture = GreyLevels(png);
  return true;
}

// Where the picture is on a fresh capture; a capture that cannot be read finds nothing.
ImageMatch LookForPicture(AdbClient& adb, const GreyImage& picture, int threshold, bool& captured) {
  PngImage screen;
  std::string error;
  captured = DecodePng(adb.CaptureScreen(), screen, error);
  if (!captured) return {};
  return FindImage(GreyLevels(screen), picture, threshold);
}

std::string NotFound(const std::string& name, bool captured, const ImageMatch& best) {
  if (!captured) return "没有取到屏幕截图，无法查找图片：" + name;
  return "屏幕上没有找到图片：" + name + "（最相似处的相似度为 " + std::to_string(best.similarity) + "）";
}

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
  int threshold = kDefaultSimilarity;
  if (call.args.size() > 1 && !ReadNumber(call.args[1], 1, 100, threshold)) return false;
  GreyImage picture;
  std::string path;
  if (!LoadTemplate(call, name, picture, path)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将在屏幕上查找图片 " + name + "（" + path + "，相似度 " +
                                     std::to_string(threshold) + "），点击它的中心");
  }
  bool captured = false;
  const ImageMatch match = LookForPicture(call.adb, picture, threshold, captured);
  if (!match.found) return Fail(call, NotFound(name, captured, match));
  return CommandWasSent(call, call.adb.Tap(std::to_string(match.centreX), std::to_string(match.centreY)));
}

bool WaitForScreenImageOp(CommandCall& call) {
  const std::string& name = call.args[0];
  int limitMs = 0;
  if (!ReadNumber(call.args[1], 0, INT32_MAX, limitMs)) return false;
  GreyImage picture;
  std::string path;
  if (!LoadTemplate(call, name, picture, path)) return false;
  if (call.context.describeOnly) {
    return DescribeInstead(call, "试运行：将等待屏幕上出现图片 " + name + "（" + path + "，相似度 " +
                                     std::to_string(kDefaultSimilarity) + "），最长 " + std::to_string(limitMs) +
                                     " 毫秒");
  }
  bool captured = false;
  ImageMatch best;
  const bool seen = WaitUntil(call, limitMs, [&] {
    best = LookForPicture(call.adb, picture, kDefaultSimilarity, captured);
    return best.found;
  });
  if (seen || Stopped(call.context.stop)) return seen;
  return Fail(call, "等了 " + std::to_string(limitMs) + " 毫秒，" + NotFound(name, captured, best));
}

}  // namespace lingqiao
