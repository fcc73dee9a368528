// The program's start and end around its window, in their order: the program's one adb
// client is made (or taken from the caller), then the skin library is loaded, before any
// window; `Run` creates the window and runs its message loop; then ShutdownCleanup releases
// the controller's script path, ends the adb client's interpreter (the adb server stays) and
// releases the skin. The Windows main (ui/win32/main.cpp) does:
//
//   Program program(steps);
//   MainWindow window;
//   MainController controller(window, program.Adb(), DefaultProgramPaths(), hooks);
//   program.SetController(&controller);
//   int code = program.Run([&] { create and show the window, run the message loop });
//
// The skin's steps are hooks, left empty off Windows. The skin library's in-memory module
// (g_skinModule) is a global of its own, made before this object.
#pragma once

#include <functional>
#include <memory>

namespace lingqiao {
class AdbClient;
}

namespace lingqiao::ui {

class MainController;

struct ProgramSteps {
  std::function<void()> loadSkinLibrary;  // after the adb client, before any window
  std::function<void()> releaseSkin;      // the last step of ShutdownCleanup
};

class Program {
 public:
  // Makes the adb client, then loads the skin library. Without `adb`, the client is a real
  // AdbClient with its own interpreter.
  explicit Program(ProgramSteps steps, std::shared_ptr<AdbClient> adb = nullptr);
  // Runs ShutdownCleanup if it has not run yet.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The program's one adb client, shared with the controller.
  std::shared_ptr<AdbClient> Adb() const { return adb_; }
  // The controller whose script path ShutdownCleanup releases first.
  void SetController(MainController* controller) { controller_ = controller; }
  // `windowAndLoop` creates and shows the main window and runs the message loop until the
  // window has closed; then ShutdownCleanup runs. Returns 0.
  int Run(const std::function<void()>& windowAndLoop);
  // Releases the current script path, lets go of the adb client (its interpreter ends with
  // the last holder; the adb server stays) and releases the skin. Once; workers still
  // running are not waited for.
  void ShutdownCleanup();

 private:
  ProgramSteps steps_;
  std::shared_ptr<AdbClient> adb_;
  MainController* controller_ = nullptr;
  bool cleanedUp_ = false;
};

}  // namespace lingqiao::ui
