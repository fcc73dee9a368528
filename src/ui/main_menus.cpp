// The main window's menu bar, its shortcuts, and the texts of its notices and about window.
#include <string>
#include <vector>

#include "ui/main_controller.h"
#include "ui/main_view.h"
#include "version.h"

namespace lingqiao::ui {
namespace {

// The user guide that comes with the program, beside it in its folder.
constexpr const char kGuideFileName[] = "使用说明.html";

}  // namespace

const std::vector<MenuEntry>& MainMenuBar() {
  static const std::vector<MenuEntry> menus = {
      {"脚本",
       {{"打开脚本", Command::kOpenScript},
        {"新建脚本", Command::kNewScript},
        {"保存脚本", Command::kSaveScript}}},
      {"运行", {{"运行脚本", Command::kRunScript}, {"停止脚本", Command::kStopScript}}},
      {"设置", {{"系统设置", Command::kSettings}, {"快速模式", Command::kFastMode}}},
      {"帮助",
       {{"使用帮助", Command::kHelp}, {"关于", Command::kAbout}, {"反馈", Command::kFeedback}}},
  };
  return menus;
}

const std::vector<Shortcut>& MainShortcuts() {
  static const std::vector<Shortcut> shortcuts = {
      {'N', true, false, Command::kNewScript},
      {'O', true, false, Command::kOpenScript},
      {'S', true, false, Command::kSaveScript},
      {kKeyF5, false, false, Command::kRunScript},
      {kKeyF5, false, true, Command::kStopScript},
  };
  return shortcuts;
}

std::string SettingsNoticeText() { return "没有什么可以设置的"; }

std::string HelpNoticeText() {
  return std::string("各项功能请动手试一试就会明白；还有不清楚的地方，请看程序文件夹里的“") +
         kGuideFileName + "”";
}

std::string AboutText() {
  return std::string("墨茴灵桥 " LINGQIAO_VERSION "\r\n") +
         "安卓模拟器脚本工具：用 adb 连接模拟器，按脚本逐行点击、滑动、输入\r\n" +
         "版本 " LINGQIAO_VERSION "，按 MIT 许可证发布（见 LICENSE.txt）\r\n" +
         "使用说明：程序文件夹里的“" + kGuideFileName + "”\r\n" +
         "可按需定制安卓模拟器批量操作工具";
}

}  // namespace lingqiao::ui
