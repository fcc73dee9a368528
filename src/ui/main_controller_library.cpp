// The script library list and the script folder: filled at start-up, then kept in step with
// the folder by a watch on it.
#include <chrono>
#include <thread>

#include "platform/path.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"
#include "platform/script_files.h"
#include "ui/script_library.h"

namespace lingqiao::ui {
namespace {

// A look at the folder this often whatever the notifications say: a folder made after the
// start, or a change the system did not report, shows within this time.
constexpr std::chrono::milliseconds kLibraryRescan{3000};

bool EndsWithWexil(const std::string& name) {
  const std::string end = ".wexil";
  return name.size() >= end.size() && SameFileName(name.substr(name.size() - end.size()), end);
}

}  // namespace

void MainController::FollowScriptFolder(Shared& shared) {
  // The reading and the change go under one lock: a reading taken before another thread's
  // change must not be applied after it.
  std::lock_guard<std::mutex> lock(shared.libraryMutex);
  const ScriptLibrary::Change change =
      shared.library.Follow(FindFiles(ScriptFolderOf(shared.paths), "*.WEXIL", false));
  for (int row : change.removedRows) shared.view.RemoveLibraryRow(row);
  for (const std::string& name : change.added) shared.view.AddLibraryRow(name);
}

void MainController::StartLibraryWatch() {
  if (shared_->libraryWatch) return;
  auto watch = std::make_shared<FolderWatch>(ScriptFolder());
  shared_->libraryWatch = watch;
  std::shared_ptr<Shared> shared = shared_;
  {
    std::lock_guard<std::mutex> lock(shared->workersMutex);
    ++shared->watchers;
  }
  auto ended = [shared] {
    std::lock_guard<std::mutex> lock(shared->workersMutex);
    --shared->watchers;
    shared->workersDone.notify_all();
  };
  try {
    std::thread([shared, watch, ended] {
      try {
        while (!watch->Stopped()) {
          FollowScriptFolder(*shared);
          watch->Wait(kLibraryRescan);
        }
      } catch (...) {
      }
      ended();
    }).detach();
  } catch (...) {
    // No thread to be had: the list keeps what the start-up put in it.
    ended();
  }
}

void MainController::EndLibraryWatch() {
  if (!shared_->libraryWatch) return;
  shared_->libraryWatch->Stop();
  std::unique_lock<std::mutex> lock(shared_->workersMutex);
  shared_->workersDone.wait(lock, [this] { return shared_->watchers == 0; });
}

// A script saved into the script folder joins the list right away: the watch looks now
// rather than at its next notification.
void MainController::NoteSavedInLibrary(const std::string& path) {
  const std::string folder = ParentFolderOf(path);
  if (folder.empty() || !SameFileName(folder, ScriptFolder()) || !EndsWithWexil(FileNameOf(path))) return;
  if (shared_->libraryWatch) shared_->libraryWatch->Wake();
}

}  // namespace lingqiao::ui
