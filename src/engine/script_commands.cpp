#include "engine/script_commands.h"

#include <algorithm>
#include <optional>

#include "device/adb_client.h"
#include "engine/colour_commands.h"
#include "engine/screen_commands.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace lingqiao {

// The pattern keeps \uXXXX escapes: the regular-expression engine reads them as code points,
// so the class covers the CJK block whatever the line's bytes are.
const char kLinePattern[] = R"re(([\u4e00-\u9fa5]*?)\((.*?)\))re";

namespace {

// Slices short enough that a stop feels immediate, long enough that the extra wake-ups do not
// stretch a long wait measurably.
constexpr int kDelaySliceMs = 50;

constexpr ArgumentRule kWhole{};
constexpr ArgumentRule Pieces(int min, int max) { return {min, max}; }
// From `min` to `max` pieces, and four more for an area.
constexpr ArgumentRule PiecesAndArea(int min, int max) { return {min, max + 4, max}; }

bool TapOp(CommandCall& c) { return CommandWasSent(c, c.adb.Tap(c.args[0], c.args[1])); }
bool DelayOp(CommandCall& c) {
  WaitScriptDelay(c.adb, TextToInt(c.argumentText), c.context.stop);
  return true;
}
bool SwipeOp(CommandCall& c) {
  return CommandWasSent(c, c.adb.Swipe(c.args[0], c.args[1], c.args[2], c.args[3], 100));
}
bool StartAppOp(CommandCall& c) {
  c.adb.StartActivity(c.args[0], c.args[1]);
  return true;
}
bool InstallOp(CommandCall& c) {
  // A relative name is looked for where picture files are, beside the script first, so that a
  // script and its APK can travel together; then where adb itself would read it. The file is
  // looked at before anything is sent: adb would only complain in English, after a push begun.
  const std::string& name = c.argumentText;
  std::string looked;
  std::string path = FindScriptFile(name, c.context, looked);
  // FindScriptFile looked only at an absolute path itself.
  const bool absolute = looked == name;
  // adb reads a relative path from the interpreter's folder, which is adb's own.
  if (path.empty() && !absolute && FileExists(JoinPath(ParentFolderOf(c.adb.GetAdbPath()), name))) path = name;
  if (path.empty()) {
    c.failure.kind = LineFailure::Kind::kOther;
    c.failure.text = "安装包文件不存在：" + name + (absolute || looked.empty() ? "" : "（找过：" + looked + "）");
    return false;
  }
  // adb's answer is what tells; a dry run has none to read.
  if (c.context.describeOnly) return DescribeInstead(c, "试运行：将安装 " + path + "，adb 回答 Success 才算装上");
  std::string answer;
  if (c.adb.InstallApk(path, answer, c.context.stop)) return true;
  c.failure.kind = LineFailure::Kind::kOther;
  c.failure.text = answer.empty() ? std::string("没有等到 adb 回答安装的结果") : "安装失败，adb 回答：" + answer;
  return false;
}
bool TypeTextOp(CommandCall& c) { return CommandWasSent(c, c.adb.InputText(c.argumentText)); }
bool TypeTextKeyboardOp(CommandCall& c) { return CommandWasSent(c, c.adb.InputTextByAdbKeyboard(c.argumentText)); }
bool ClearDataOp(CommandCall& c) {
  c.adb.ClearAppData(c.argumentText);
  return true;
}
bool UninstallOp(CommandCall& c) {
  c.adb.UninstallApp(c.argumentText);
  return true;
}
bool TapTextOp(CommandCall& c) {
  if (c.context.describeOnly) {
    return DescribeInstead(c, "试运行：将在屏幕上查找文本“" + c.argumentText + "”，点击它的中心");
  }
  CommandSent tap;
  if (c.adb.TapText(c.argumentText, &tap)) return true;
  if (!tap.sent) return CommandWasSent(c, tap);
  c.failure.kind = LineFailure::Kind::kTextNotOnScreen;
  c.failure.text = c.argumentText;
  return false;
}
bool KeyOp(CommandCall& c) { return CommandWasSent(c, c.adb.KeyEvent(TextToInt(c.argumentText))); }
bool AdbCommandOp(CommandCall& c) {
  std::string output;
  c.adb.RunAdbCommand(c.argumentText, std::nullopt, &output);
  return true;
}

}  // namespace

bool CommandWasSent(CommandCall& call, const CommandSent& sent) {
  if (sent.sent) return true;
  call.failure.kind = LineFailure::Kind::kDeviceGone;
  call.failure.text = sent.problem;
  return false;
}

// The twelve texts are stored exactly as users have always seen them, odd quotes and the
// full-width parenthesis of the first one included; the later ones follow their style. Made on
// first use, so that no other file's start-up code can meet it unmade.
const std::vector<ScriptCommand>& ScriptCommands() {
  static const std::vector<ScriptCommand> kCommands{
    {"屏幕点击", "调用格式： 屏幕点击 （X坐标,Y坐标)\r\n点击安卓模拟一个坐标", Pieces(2, 2), 1, TapOp},
    {"延时", "调用格式： 延时(时间)\r\n等待指定时间执行下面代码，单位为毫秒", kWhole, 12, DelayOp},
    {"屏幕滑动",
     "调用格式： 屏幕滑动(滑动前坐标x,滑动前坐标y,滑动后坐标x,滑动后坐标y)\r\n"
     "从一个坐标划向另外一个坐标",
     Pieces(4, 4), 2, SwipeOp},
    {"运行应用",
     "调用格式： 运行应用(包名,活动名)\r\n运行一个应用，必须提供包名和活动名，"
     "活动名通常为包名+活动动名，如com.android.browser.BrowserActivity）",
     Pieces(2, 2), 4, StartAppOp},
    {"安装应用", "调用格式：安装应用(文件绝对路径)\r\n安装一个APK文件到手机，文件大小不同等待时间不同",
     kWhole, 3, InstallOp},
    {"文本输入", "调用格式：文本输入(内容)\r\n输入指定内容，不支持中文以及特殊字符", kWhole, 7, TypeTextOp},
    {"高级文本输入",
     "调用格式：高级文本输入(内容)\r\n输入指定内容，支持中文以及特殊字符，需要安装ADB keyboard", kWhole,
     9, TypeTextKeyboardOp},
    {"清除应用数据", "调用格式：清除应用数据(包名)\r\n清除指定应用的数据", kWhole, 10, ClearDataOp},
    {"卸载应用", "调用格式：卸载应用(包名)\r\n卸载手机应用，系统应用无法卸载。需要输入包名", kWhole, 5,
     UninstallOp},
    {"点击屏幕文本", "调用格式：点击屏幕文本(文本内容)\r\n可以点击屏幕所有可见文本.。已知海马玩模拟器不支持",
     kWhole, 11, TapTextOp},
    {"模拟按键",
     "调用格式：模拟按键(键代码)\r\n\"3\"=主页键，\"4=返回键，\"19=上键，\"20=下键，\"21=左键，"
     "\"22=右键，\"23=确定键，\"24=音量键+，\"25=音量键-，\"82=菜单键",
     kWhole, 6, KeyOp},
    {"执行命令", "调用格式：执行命令(命令内容)\r\n执行指定的adb命令", kWhole, 8, AdbCommandOp},
    {"等待屏幕文本",
     "调用格式：等待屏幕文本(文本内容,最长毫秒)\r\n反复读取屏幕上的可见文本，出现指定文本后执行下面代码；"
     "超过最长毫秒数仍未出现则该行出错。文本中不能有逗号",
     Pieces(2, 2), 13, WaitForScreenTextOp},
    {"点击屏幕图片",
     "调用格式：点击屏幕图片(图片文件) 或 点击屏幕图片(图片文件,相似度)，都可以在最后再加区域“,左,上,右,下”\r\n"
     "截取屏幕，找到PNG图片所在的位置并点击它的中心；相似度为1到100，默认90，最相似处低于它则该行出错，"
     "样子相似但颜色不同的也算没有找到。加了区域（模拟器像素，左上角和右下角的像素都在区域里）就只在这块区域里找，"
     "更快，也能分开屏幕上一样的几处。图片文件先在脚本所在文件夹中找，再在程序的Wexil文件夹中找",
     PiecesAndArea(1, 2), 14, TapScreenImageOp},
    {"等待屏幕图片",
     "调用格式：等待屏幕图片(图片文件,最长毫秒) 或 等待屏幕图片(图片文件,最长毫秒,左,上,右,下)\r\n"
     "反复截取屏幕，出现指定的PNG图片（相似度90，颜色也要相同）后执行下面代码；超过最长毫秒数仍未出现则该行出错。"
     "加了区域就只在这块区域里找。图片文件的找法与点击屏幕图片相同",
     PiecesAndArea(2, 2), 15, WaitForScreenImageOp},
    {"点击屏幕颜色",
     "调用格式：点击屏幕颜色(颜色串) 或 点击屏幕颜色(颜色串,相似度)，都可以在最后再加区域“,左,上,右,下”\r\n"
     "截取屏幕，找到颜色串说的一组点并点击其中第一个点。颜色串先写第一个点的颜色，其余每个点再写"
     "“|横向偏移,纵向偏移,颜色”，颜色是十六进制的RRGGBB，偏移是离第一个点的模拟器像素，"
     "如FF8800|12,0,FFFFFF|0,9,202020；相似度为1到100，默认90，红绿蓝每个分量最多相差(100-相似度)×2.55，"
     "舍去小数（90时为25）。从上到下逐行、每行从左到右找，第一处每个点都相符的就是；找不到则该行出错",
     kWhole, 16, TapScreenColourOp},
    {"等待屏幕颜色",
     "调用格式：等待屏幕颜色(颜色串,最长毫秒) 或 等待屏幕颜色(颜色串,最长毫秒,左,上,右,下)\r\n"
     "反复截取屏幕，颜色串说的一组点（相似度90）出现后执行下面代码；超过最长毫秒数仍未出现则该行出错。"
     "颜色串和区域的写法与点击屏幕颜色相同",
     kWhole, 17, WaitForScreenColourOp},
  };
  return kCommands;
}

std::string_view ScriptCommand::Description() const {
  const size_t lineEnd = callFormat.find("\r\n");
  return lineEnd == std::string_view::npos ? std::string_view() : callFormat.substr(lineEnd + 2);
}

const ScriptCommand* FindScriptCommand(std::string_view name) {
  const std::vector<ScriptCommand>& commands = ScriptCommands();
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const ScriptCommand& c) { return c.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

std::vector<const ScriptCommand*> CommandTreeOrder() {
  std::vector<const ScriptCommand*> order;
  for (const ScriptCommand& c : ScriptCommands()) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](const ScriptCommand* a, const ScriptCommand* b) {
    return a->treePosition < b->treePosition;
  });
  return order;
}

ParsedLine ParseScriptLine(std::string_view line) {
  // One object per line, released before any device work begins.
  RegexObject regex;
  regex.Execute(kLinePattern, line);
  if (regex.SubMatchCount() != 2) return {};
  return {true, regex.SubMatchText(1, 1), regex.SubMatchText(1, 2)};
}

bool DescribeScriptLine(std::string_view line, std::string& callFormat) {
  const ParsedLine parsed = ParseScriptLine(line);
  if (!parsed.matched) return false;
  const ScriptCommand* command = FindScriptCommand(parsed.name);
  if (command == nullptr) return true;
  callFormat = std::string(command->callFormat);
  return false;
}

void WaitScriptDelay(AdbClient& adb, int ms, const StopFlag* stop) {
  Clock& clock = adb.GetClock();
  ms = std::max(ms, 0);
  if (stop == nullptr || ms == 0) {
    clock.Sleep(ms);
    return;
  }
  while (ms > 0 && !stop->load()) {
    const int slice = std::min(ms, kDelaySliceMs);
    clock.Sleep(slice);
    ms -= slice;
  }
}

}  // namespace lingqiao
