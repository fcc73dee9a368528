// The real main window over a console that plays an emulator: every adb line succeeds and a
// screen capture gets the given picture, so that the window can be looked at (and pictured for
// docs/) after start-up, after a run and with the about window, without adb or an emulator.
//
//   window-preview.exe SCREEN.png PROGRAM_FOLDER [--script FILE.Wexil] [--run] [--about] [--plain]
//
// PROGRAM_FOLDER holds Wexil\ as the program's own folder does. --plain leaves the skin off.
// The window stays until it is closed.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/adb_client.h"
#include "platform/clock.h"
#include "platform/recording_console.h"
#include "skin/skin_startup.h"
#include "text/command_line_win32.h"
#include "text/encoding.h"
#include "text/wide_text_win32.h"
#include "ui/main_controller.h"
#include "ui/win32/main_window.h"
#include "ui/editor/sci_messages.h"

namespace {

using namespace lingqiao;
using namespace lingqiao::ui;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers as adb and an emulator would: the words each command is checked for, and for a pull
// of the screenshot, the picture written where the line asks.
std::string AnswerAsEmulator(const std::string& line, const std::string& screen) {
  if (line.find(" pull ") != std::string::npos && line.find("jt.png") != std::string::npos) {
    std::string local = line.substr(line.rfind(' ') + 1);
    if (local.size() >= 2 && local.front() == '"') local = local.substr(1, local.size() - 2);
    std::ofstream(local, std::ios::binary) << screen;
    return "/sdcard/jt.png: 1 file pulled, 0 skipped. 2.1 MB/s (" + std::to_string(screen.size()) + " bytes)\r\n";
  }
  return "Android Debug Bridge version 1.0.41\r\nalready connected to 127.0.0.1:6555\r\nSuccess\r\nStarting\r\n";
}

void PumpFor(std::chrono::milliseconds time, HWND output, const wchar_t* until) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    wchar_t text[4096] = {};
    GetWindowTextW(output, text, 4096);
    if (until && wcsstr(text, until)) return;
  }
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = WideCommandLineWords();
  if (args.size() < 2) return 2;
  const std::string screen = ReadFile(Narrow(args[0]));
  const std::string folder = Narrow(args[1]);
  std::string script;
  bool run = false, about = false, skin = true;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"--script" && i + 1 < args.size()) script = ReadFile(Narrow(args[++i]));
    if (arg == L"--run") run = true;
    if (arg == L"--about") about = true;
    if (arg == L"--plain") skin = false;
  }
  if (skin) LoadSkinLibrary();
  auto adb = std::make_shared<AdbClient>(
      std::make_unique<RecordingConsole>(
          RecordingConsole::Answerer([screen](const std::string& line) { return AnswerAsEmulator(line, screen); })),
      std::make_shared<CountingClock>(false));
  MainWindow window;
  WindowHooks hooks;
  if (skin) hooks.applySkin = [] { ApplySkin(); };
  MainController controller(window, adb, ProgramPaths{folder, folder + "\\Orvane\\adb.exe"}, hooks);
  if (!window.Create(controller)) return 1;
  HWND output = FindDescendant(window.handle(), kOutputId);
  PumpFor(std::chrono::seconds(20), output, L"连接成功！");
  if (!script.empty()) {
    const std::string utf8 = GbkToUtf8(script);
    window.SendEditor(sci::kSetText, 0, reinterpret_cast<intptr_t>(utf8.c_str()));
  }
  if (run) {
    controller.OnCommand(Command::kRunScript);
    PumpFor(std::chrono::seconds(20), output, L"END：");
  }
  if (about) controller.OnCommand(Command::kAbout);
  window.RunMessageLoop();
  ExitProcess(0);
}

