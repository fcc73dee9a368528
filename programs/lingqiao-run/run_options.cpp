#include "run_options.h"

#include <algorithm>

#include "engine/startup.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "program_host.h"
#include "version.h"

namespace lingqiao {
namespace {

bool StartsWithDashes(std::string_view text) { return text.size() >= 2 && text.substr(0, 2) == "--"; }

// Accepts "--name value" and "--name=value". A separate value that starts with "--" is the
// next option, forgotten value before it: "--junit --dry-run s.Wexil" must not write a report
// named "--dry-run" and make a real run. "--junit=--dry-run" says it is meant.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string_view name,
               std::string& value, bool& matched, std::string& error) {
  const std::string& arg = args[i];
  matched = false;
  if (arg == name) {
    matched = true;
    if (i + 1 >= args.size()) {
      error = "选项 " + std::string(name) + " 缺少取值";
      return false;
    }
    if (StartsWithDashes(args[i + 1])) {
      error = "选项 " + std::string(name) + " 缺少取值：其后的“" + args[i + 1] +
              "”是另一个选项（取值确实以 -- 开头时请写成 " + std::string(name) + "=" + args[i + 1] + "）";
      return false;
    }
    value = args[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    matched = true;
    value = arg.substr(name.size() + 1);
    return true;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number from 1 to `largest`, as adb and the user read it: digits only, no sign,
// no leading zero.
bool IsNumberUpTo(std::string_view text, long largest) {
  if (!AllDigits(text) || text[0] == '0' || text.size() > 9) return false;
  return std::stol(std::string(text)) <= largest;
}

// A host name or an IPv4 address: labels of letters, digits and "-", joined by dots; or an
// IPv6 address in brackets.
bool IsHost(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    const std::string_view inner = host.substr(1, host.size() - 2);
    return inner.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos &&
           inner.find(':') != std::string_view::npos;
  }
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  while (start <= host.size()) {
    size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!ok) return false;
    }
    start = dot + 1;
  }
  return true;
}

}  // namespace

std::string DeviceAddressProblem(std::string_view address) {
  constexpr std::string_view kSerialPrefix = "emulator-";
  constexpr long kLargestPort = 65535;
  if (address.substr(0, kSerialPrefix.size()) == kSerialPrefix) {
    if (IsNumberUpTo(address.substr(kSerialPrefix.size()), kLargestPort)) return {};
    return "emulator- 之后应是 1 到 65535 之间的端口号";
  }
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    return "应为“主机:端口”（如 127.0.0.1:6555）或模拟器的序列号（如 emulator-5554）";
  }
  const std::string_view host = address.substr(0, colon);
  const std::string_view port = address.substr(colon + 1);
  if (!IsHost(host)) return "主机“" + std::string(host) + "”不是主机名或 IP 地址";
  if (!IsNumberUpTo(port, kLargestPort)) {
    return "端口“" + std::string(port) + "”应是 1 到 65535 之间的数字（不带前导 0）";
  }
  return {};
}

std::string CheckRunFiles(const RunOptions& options) {
  if (!options.adbPath.empty()) {
    const std::string problem = ProgramFileProblem(options.adbPath);
    if (!problem.empty()) return "无法运行 --adb 给出的 ADB 程序 " + options.adbPath + "：" + problem;
  }
  std::vector<std::string> addresses = options.devices;
  if (addresses.empty()) addresses.emplace_back(kDefaultEmulatorAddress);
  if (!options.junit.empty() && SameExistingFile(options.junit, options.script)) {
    return "--junit 的报告文件 " + options.junit + " 就是脚本文件本身，写报告会覆盖脚本";
  }
  if (!options.screenshot.empty()) {
    for (const std::string& address : addresses) {
      const std::string path = ScreenshotPathFor(options.screenshot, address, addresses.size() > 1);
      if (SameExistingFile(path, options.script)) {
        return "--screenshot 的截图文件 " + path + " 就是脚本文件本身，写截图会覆盖脚本";
      }
    }
  }
  // Found only after the whole run, a report that cannot be written would cost the run.
  if (!options.junit.empty()) {
    const std::string problem = WritableFileProblem(options.junit);
    if (!problem.empty()) return "--junit 的报告文件 " + options.junit + " 无法写入：" + problem;
  }
  if (!options.screenshot.empty()) {
    for (const std::string& address : addresses) {
      const std::string path = ScreenshotPathFor(options.screenshot, address, addresses.size() > 1);
      const std::string problem = WritableFileProblem(path);
      if (!problem.empty()) return "--screenshot 的截图文件 " + path + " 无法写入：" + problem;
    }
  }
  return {};
}

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options,
                     std::string& error) {
  options = RunOptions{};
  std::vector<std::string> positional;
  bool endOfOptions = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--dry-run") {
      options.dryRun = true;
      continue;
    }
    if (arg == "--strict") {
      options.strict = true;
      continue;
    }
    if (arg == "--list-emulators") {
      options.listEmulators = true;
      continue;
    }
    std::string value;
    bool matched = false;
    if (!TakeValue(args, i, "--device", value, matched, error)) return false;
    if (matched) {
      if (value.empty()) {
        error = "选项 --device 的地址为空";
        return false;
      }
      const std::string problem = value == kAutoDevice ? std::string() : DeviceAddressProblem(value);
      if (!problem.empty()) {
        error = "设备地址 " + value + " 不可用：" + problem;
        return false;
      }
      if (std::find(options.devices.begin(), options.devices.end(), value) !=
          options.devices.end()) {
        // Two runs on one emulator would interleave their taps.
        error = "设备地址重复：" + value;
        return false;
      }
      options.devices.push_back(value);
      continue;
    }
    if (!TakeValue(args, i, "--adb", value, matched, error)) return false;
    if (matched) {
      if (!SameFileName(FileNameOf(value), AdbProgramFileName())) {
        // Some of the client's lines name the fixed word "adb" and rely on the console's
        // folder being adb's; any other file name would split the lines between two programs.
        error = "adb 的文件名必须是 " + std::string(AdbProgramFileName()) + "：" + value;
        return false;
      }
      options.adbPath = value;
      continue;
    }
    if (!TakeValue(args, i, "--screenshot", value, matched, error)) return false;
    if (matched) {
      if (value.empty()) {
        error = "选项 --screenshot 的文件名为空";
        return false;
      }
      options.screenshot = value;
      continue;
    }
    if (!TakeValue(args, i, "--junit", value, matched, error)) return false;
    if (matched) {
      if (value.empty()) {
        error = "选项 --junit 的文件名为空";
        return false;
      }
      options.junit = value;
      continue;
    }
    if (!TakeValue(args, i, "--command-timeout", value, matched, error)) return false;
    if (matched) {
      if (!IsNumberUpTo(value, 3600000)) {
        error = "选项 --command-timeout 的取值应是 1 到 3600000 之间的毫秒数：" + value;
        return false;
      }
      options.commandTimeoutMs = std::stoi(value);
      continue;
    }
    if (!TakeValue(args, i, "--pace", value, matched, error)) return false;
    if (matched) {
      if (value != "pauses" && value != "done") {
        error = "选项 --pace 的取值应是 pauses 或 done：" + value;
        return false;
      }
      options.pace = value == "done" ? Pacing::kCommandDone : Pacing::kPauses;
      continue;
    }
    error = "未知选项：" + arg;
    return false;
  }
  if (options.help || options.version || options.listEmulators) {
    // These run no script: a word left over is a mistake (a script meant for a run, say), not
    // to be passed over in silence.
    if (positional.empty()) return true;
    const char* option = options.help ? "--help" : options.version ? "--version" : "--list-emulators";
    error = "多余的参数：" + positional[0] + "（" + option + " 不运行脚本）";
    return false;
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "缺少脚本文件" : "只能给出一个脚本文件";
    return false;
  }
  options.script = positional[0];
  return true;
}

std::string ScreenshotPathFor(std::string_view file, std::string_view address, bool several) {
  if (!several) return std::string(file);
  const size_t nameStart = FileNameStart(file);
  const std::string_view name = file.substr(nameStart);
  const size_t dot = name.rfind('.');
  const size_t stemEnd = (dot == std::string_view::npos || dot == 0) ? file.size() : nameStart + dot;
  std::string path(file.substr(0, stemEnd));
  path += '-';
  for (const char c : address) path += c == ':' ? '_' : c;
  path += file.substr(stemEnd);
  return path;
}

std::string VersionText() { return "lingqiao-run " LINGQIAO_VERSION "\n"; }

std::string UsageText() {
  const std::string sep(1, PathSeparator());
  const std::string adbName(AdbProgramFileName());
  return "用法：lingqiao-run [选项] 脚本文件\n"
         "\n"
         "像主窗口的“运行”按钮一样执行一个脚本文件（扩展名 Wexil，GBK 编码，CR LF 行尾）：\n"
         "先开启 ADB 服务，再连接模拟器，然后逐行执行，遇到第一条出错的行就停止。\n"
         "\n"
         "选项：\n"
         "  --device 地址      在这个地址的模拟器上运行，默认 127.0.0.1:6555（天天模拟器）。\n"
         "                     可重复给出，在多个模拟器上同时运行同一个脚本：每个模拟器有自己的\n"
         "                     adb 客户端和控制台；ADB 服务只开启一次，连接与运行并行。\n"
         "                     连接不上的模拟器照常报告并跳过。地址写作“主机:端口”（端口 1 到\n"
         "                     65535）或模拟器的序列号（如 emulator-5554），其他写法是选项错误。\n"
         "                     写作 auto 时，在找到的每一个正在运行的模拟器上运行（找法同\n"
         "                     --list-emulators；输出和 JUnit 报告写明是 auto 找到的）；一个也没有\n"
         "                     找到时说明原因，退出码为 1。\n"
         "  --adb 路径         使用的 adb，默认为本程序所在文件夹" + sep + "Orvane" + sep + adbName + "；\n"
         "                     那里没有时，依次找 PATH 中的和 Android SDK 的 platform-tools 里的，\n"
         "                     并在标准错误上说明用的是哪一个。\n"
         "                     文件名必须是 " + adbName + "：有些命令行写的是固定的 adb。\n"
         "  --screenshot 文件  把运行结束时的截图保存为 PNG 文件。多个模拟器时，文件名主干后加\n"
         "                     “-”和地址（“:”写作“_”），例如 shot.png 成为\n"
         "                     shot-127.0.0.1_6555.png。截图为空时不写文件，只给出警告。\n"
         "  --junit 文件       运行结束后写一份 JUnit XML 报告（UTF-8），供 CI 服务器读取：每个模拟器\n"
         "                     一个 testsuite，以地址命名，其中一个 testcase 即本脚本；出错的行是\n"
         "                     failure（带行号和该行文本），连接不上或 ADB 无法开启是 error，\n"
         "                     按了 Ctrl-C 是 skipped；该模拟器的输出行放在 system-out 里，时间以秒\n"
         "                     计。退出码不受影响。\n"
         "  --dry-run          试运行：不启动任何进程，不开启 ADB 服务，不连接；用记录控制台代替\n"
         "                     设备，延时不真的等待。每一行写入控制台的命令都以“> ”开头打印出来。\n"
         "                     没有设备也就没有屏幕：“点击屏幕文本”“等待屏幕文本”“点击屏幕图片”\n"
         "                     “等待屏幕图片”“点击屏幕颜色”“等待屏幕颜色”不看屏幕，\n"
         "                     只写一行以“试运行：”开头的说明（要找的文本、颜色串，或图片文件和\n"
         "                     它的位置），然后继续。只有脚本本身的错误使这样的行出错：参数不对\n"
         "                     （包括颜色串和区域写错），图片文件不在或不是 PNG。“安装应用”也没有\n"
         "                     adb 的回答可读：只写一行说明要安装的文件；APK 文件不在时该行出错。\n"
         "  --strict           命令名不是已知命令之一的行（如把“屏幕点击”误写成“屏幕点机”）算作\n"
         "                     出错；不加此选项时这样的行与主窗口一样什么也不做就通过，只在标准\n"
         "                     错误上给出带行号的警告。\n"
         "  --command-timeout 毫秒\n"
         "                     运行结束时（写 END 行和截图之前）要等模拟器的控制台执行完写入的\n"
         "                     每一条命令：尚未执行完的命令每条最多等这么久，默认 30000。到时仍未\n"
         "                     执行完的模拟器算作出错，小结中写明控制台停在哪一行。\n"
         "  --pace pauses|done\n"
         "                     每条 adb 命令写入控制台后怎样等：pauses（默认）与主窗口一样等固定\n"
         "                     的时间（多数命令 100 毫秒），有的脚本靠这些等待；done 等到控制台\n"
         "                     再次显示提示符、即该命令执行完为止（最多 10 秒），快得多。\n"
         "  --list-emulators   列出本机正在运行的模拟器，每行一个：品牌、地址、来源（端口规则、\n"
         "                     BlueStacks 配置文件或 adb devices），以制表符分隔；找到时退出码 0，\n"
         "                     一个也没有时为 1。不运行脚本。\n"
         "  --help             显示本说明。\n"
         "  --version          显示版本号。\n"
         "\n"
         "取值以 -- 开头的选项须写成“--选项=取值”，否则当作缺少取值。--adb 给出的程序不存在\n"
         "或无法执行、报告或截图文件就是脚本文件本身或无法写入（如文件夹不存在）时，什么也不\n"
         "启动，退出码为 2。\n"
         "\n"
         "脚本文件：按 GBK 读取。若文件是含非 ASCII 字符的合法 UTF-8（有无字节顺序标记均可），\n"
         "先转换为 GBK，并在标准错误上说明：按 GBK 读取时命令名都对不上，每一行都会无声通过。\n"
         "只用 LF 或 CR 换行的地方与主窗口打开文件时一样当作 CR LF，并在标准错误上说明。含有\n"
         "NUL 字节的行，以及写给控制台的命令超过 8191 个字符（Windows 的 cmd 每行最多读这么\n"
         "多）的行，算作出错，不发送给设备。\n"
         "\n"
         "输出：输出框的每一行按发生顺序写到标准输出，使用终端的编码；多个模拟器时每行前加\n"
         "“[地址] ”。在终端上，每个模拟器有一行实时的运行状态；否则每个运行状态写成一行，\n"
         "以“运行状态：”开头。提示栏的文本写成以“软件提示：”开头的一行。警告、错误以及\n"
         "选项有误时的用法提示写到标准错误。\n"
         "\n"
         "退出码：\n"
         "  0    每个模拟器都已连接，并执行完了每一行\n"
         "  1    有一行出错，有模拟器连接不上，或控制台未执行完（最后的小结列出每个这样的模拟器和行）\n"
         "  2    选项有误、脚本文件无法读取，或 adb 无法开启\n" +
         StopExitCodeLines();
}

}  // namespace lingqiao
