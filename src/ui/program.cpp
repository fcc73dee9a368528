#include "ui/program.h"

#include "device/adb_client.h"
#include "ui/main_controller.h"

namespace lingqiao::ui {

Program::Program(ProgramSteps steps, std::shared_ptr<AdbClient> adb)
    : steps_(std::move(steps)), adb_(adb ? std::move(adb) : std::make_shared<AdbClient>()) {
  // ShutdownCleanup belongs to this object: its destructor runs it at the latest.
  if (steps_.loadSkinLibrary) steps_.loadSkinLibrary();
}

Program::~Program() { ShutdownCleanup(); }

int Program::Run(const std::function<void()>& windowAndLoop) {
  if (windowAndLoop) windowAndLoop();
  ShutdownCleanup();
  return 0;
}

void Program::ShutdownCleanup() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  if (controller_ != nullptr) controller_->ShutdownCleanup();
  // The interpreter ends with the window, and every adb command it still runs (a hung one
  // too), even where a worker still holds the client; the adb server is not its to end.
  if (adb_) adb_->EndConsole();
  adb_.reset();
  if (steps_.releaseSkin) steps_.releaseSkin();
}

}  // namespace lingqiao::ui
