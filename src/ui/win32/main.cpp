// The program 墨茴灵桥: the global objects, the skin library, the main window and its message
// loop, then ShutdownCleanup (the order is Program's, program.h).
//
// LINGQIAO_NO_SKIN=1 in the environment leaves the skin library unloaded and the windows
// plain: for comparing the two looks, and a way out should the skin misbehave on a system.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "skin/skin_startup.h"
#include "ui/main_controller.h"
#include "ui/win32/main_window.h"
#include "ui/program.h"
#include "update/update_notice_win32.h"

namespace {

bool SkinWanted() {
  const char* noSkin = std::getenv("LINGQIAO_NO_SKIN");
  return !noSkin || std::strcmp(noSkin, "1") != 0;
}

// Ends the process itself once ShutdownCleanup has run, while the view and the controller
// still exist: worker threads still running then are not waited for and end with the process,
// never writing to a view that is gone.
void RunProgram(int show) {
  using namespace lingqiao::ui;
  const bool skin = SkinWanted();
  ProgramSteps steps;
  // g_skinModule is built with the program's other globals, before this runs.
  if (skin) steps.loadSkinLibrary = [] { lingqiao::LoadSkinLibrary(); };
  steps.releaseSkin = [] { lingqiao::ReleaseSkinGlobals(); };
  Program program(steps);

  MainWindow window;
  WindowHooks hooks;
  if (skin) hooks.applySkin = [] { lingqiao::ApplySkin(); };
  hooks.startUpdateCheck = [&window] { lingqiao::StartUpdateNoticeThread(window.handle()); };
  MainController controller(window, program.Adb(), DefaultProgramPaths(), hooks);
  controller.SetEmulatorSearch(DefaultEmulatorFinder());
  controller.SetDeviceClientFactory(DefaultDeviceClientFactory());
  program.SetController(&controller);
  const int code = program.Run([&] {
    if (window.Create(controller, show)) window.RunMessageLoop();
  });
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  lingqiao::ui::Guarded([show] { RunProgram(show); });
  return 1;  // only when the program failed before its end
}
