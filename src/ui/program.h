// The program's entry and end, in their order. The Windows main does:
//
//   Program program(steps);                        // 1. g_adb, then g_skinModule;
//                                                  // 2. ShutdownCleanup registered;
//                                                  // 3. the skin library loaded
//   MainWindow window;                             //    (the view: no window yet)
//   MainController controller(window, program.Adb(), DefaultProgramPaths(), hooks);
//   program.SetController(&controller);
//   int code = program.Run([&] { create and show the window (its creation handler calls
//                                controller.OnMainWindowCreated), run the message loop });
//                                                  // 4, 5; then ShutdownCleanup
//
// Steps that belong to the skin are hooks, left empty off Windows.
#pragma once

#include <functional>
#include <memory>

namespace lingqiao {
class AdbClient;
}

namespace lingqiao::ui {

class MainController;

struct ProgramSteps {
  std::function<void()> makeSkinModule;   // step 1, after g_adb: an empty MemoryModule
  std::function<void()> loadSkinLibrary;  // step 3: LoadSkinLibrary, before any window
  std::function<void()> releaseSkin;      // last step of ShutdownCleanup
};

class Program {
 public:
  // Steps 1 to 3. Without `adb`, g_adb is a real AdbClient with its own interpreter.
  explicit Program(ProgramSteps steps, std::shared_ptr<AdbClient> adb = nullptr);
  // Runs ShutdownCleanup if it has not run yet.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // g_adb.
  std::shared_ptr<AdbClient> Adb() const { return adb_; }
  // The controller whose script path ShutdownCleanup releases first.
  void SetController(MainController* controller) { controller_ = controller; }
  // Steps 4 and 5: `windowAndLoop` creates and shows the main window and runs the message
  // loop until the window has closed; then ShutdownCleanup runs. Returns 0.
  int Run(const std::function<void()>& windowAndLoop);
  // Releases the current script path, destroys g_adb (its interpreter ends; the adb server
  // stays) and releases the skin. Once; workers still running are not waited for.
  void ShutdownCleanup();

 private:
  ProgramSteps steps_;
  std::shared_ptr<AdbClient> adb_;
  MainController* controller_ = nullptr;
  bool cleanedUp_ = false;
};

}  // namespace lingqiao::ui
