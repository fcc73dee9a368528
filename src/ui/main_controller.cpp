// The controller's start and end, its commands, its reports, its worker threads and the menu
// notices. The connection, the run, the device list, the files and the library have files of
// their own.
#include "ui/main_controller.h"

#include <chrono>
#include <thread>
#include <utility>

#include "device/adb_client.h"
#include "platform/path.h"
#include "platform/file_system.h"
#include "engine/run_session.h"
#include "engine/startup.h"
#include "ui/editor/sci_messages.h"
#include "ui/main_controller_shared.h"
#include "platform/script_files.h"

namespace lingqiao::ui {

void ViewReporter::AppendOutput(const std::string& line) { view_.AppendOutputText(line + "\r\n"); }

// The status's lock is never held across a write to the window: the UI thread writes it too.
void ViewReporter::ShowStatus(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(statusMutex_);
    lastStatus_ = text;
  }
  SetStatus(text);
}

void ViewReporter::SetStatus(const std::string& text) {
  view_.SetStatusText(StatusPanel::kStatus, std::string(StatusPanelPrefix(StatusPanel::kStatus)) + text);
}

void ViewReporter::ShowBusyStatus(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (lastStatus_ != text) statusBeforeBusy_ = lastStatus_;
    lastStatus_ = text;
  }
  SetStatus(text);
}

void ViewReporter::EndBusyStatus(const std::string& text) {
  std::string restored;
  {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (lastStatus_ != text) return;
    lastStatus_ = restored = statusBeforeBusy_;
  }
  SetStatus(restored);
}

void ViewReporter::ShowRunState(const std::string& text) {
  view_.SetStatusText(StatusPanel::kRunState, std::string(StatusPanelPrefix(StatusPanel::kRunState)) + text);
}

void ViewReporter::RefreshThumbnail(AdbClient& adb) {
  const std::string picture = adb.CaptureScreen();
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    pictureBytes_ = picture;
  }
  view_.SetThumbnailPicture(picture);
  view_.SetLargeViewPicture(picture);
}

void ViewReporter::ShowRunEnd(const RunOutcome& outcome) {
  if (outcome.end == RunOutcome::End::kStopped) {
    AppendOutput("脚本已停止");
    ShowRunState("脚本已停止于第" + std::to_string(outcome.lineNumber) + "行");
  } else if (outcome.end == RunOutcome::End::kFailed) {
    ShowRunState("第" + std::to_string(outcome.lineNumber) + "行代码运行出错");
  }
}

PictureSize ViewReporter::LastPictureSize() const {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  return PngSize(pictureBytes_);
}

std::string ViewReporter::LastPicture() const {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  return pictureBytes_;
}

ProgramPaths DefaultProgramPaths() { return {ProgramFolder(), DefaultAdbPath(), true}; }

MainController::MainController(MainView& view, std::shared_ptr<AdbClient> adb,
                               ProgramPaths paths, WindowHooks hooks)
    : shared_(std::make_shared<Shared>(view, std::move(adb), std::move(paths))),
      hooks_(std::move(hooks)) {}

MainController::~MainController() { EndLibraryWatch(); }

namespace {

void WorkerEnded(MainController::Shared& shared) {
  std::lock_guard<std::mutex> lock(shared.workersMutex);
  --shared.workers;
  shared.workersDone.notify_all();
}

}  // namespace

bool MainController::StartWorker(std::function<void(Shared&)> body) {
  std::shared_ptr<Shared> shared = shared_;
  {
    std::lock_guard<std::mutex> lock(shared->workersMutex);
    ++shared->workers;
  }
  try {
    std::thread([shared, body = std::move(body)] {
      // Nothing may escape a thread body.
      try {
        body(*shared);
      } catch (...) {
      }
      WorkerEnded(*shared);
    }).detach();
    return true;
  } catch (...) {
    // No thread to be had: the work is not done, and nothing waits for it.
    WorkerEnded(*shared);
    return false;
  }
}

void MainController::WaitForWorkers() {
  std::unique_lock<std::mutex> lock(shared_->workersMutex);
  shared_->workersDone.wait(lock, [this] { return shared_->workers == 0; });
}

// --- Start and end ---

void MainController::OnMainWindowCreated() {
  FillCommandTree();
  if (hooks_.applySkin) hooks_.applySkin();
  ConfigureEditor();
  ShowRememberedDevices();
  shared_->view.SetMenuChecked(Command::kFastMode, FastMode());
  if (shared_->adb) {
    StartWorker([adb = shared_->adb](Shared& shared) { StartupSteps(shared, *adb); });
  }
  StartLibraryWatch();
  if (hooks_.startUpdateCheck) hooks_.startUpdateCheck();
  shared_->view.SetScriptDialogFolder(ScriptFolder());
  ShowFileState();
}

bool MainController::RequestClose() {
  const bool unsaved = !IsScriptSaved() && shared_->view.SendEditor(sci::kGetTextLength) > 0;
  if (unsaved) {
    const Answer answer =
        shared_->view.Ask("是否保存当前脚本？", "提示", QuestionButtons::kYesNoCancel);
    if (answer == Answer::kCancel) return false;
    if (answer == Answer::kYes) {
      SaveScript();
      if (!IsScriptSaved()) return false;
    }
  }
  shared_->view.CloseWindow();
  return true;
}

void MainController::ShutdownCleanup() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  currentScriptPath_.clear();
  currentScriptPath_.shrink_to_fit();
  if (shared_->libraryWatch) shared_->libraryWatch->Stop();
  EndDeviceClients();
  // Workers that still run keep their own reference; the client goes with the last one.
  shared_->adb.reset();
}

void MainController::OnCommand(Command command) {
  switch (command) {
    case Command::kOpenScript: OpenScript(); return;
    case Command::kNewScript: NewScript(); return;
    case Command::kSaveScript: SaveScript(); return;
    case Command::kRunScript: RunScriptCommand(); return;
    case Command::kStopScript: StopScriptCommand(); return;
    case Command::kSettings: ShowSettingsNotice(); return;
    case Command::kFastMode: ToggleFastMode(); return;
    case Command::kHelp: ShowHelpNotice(); return;
    case Command::kAbout: ShowAbout(); return;
    case Command::kFeedback: ShowHelpNotice(); return;
    case Command::kReconnect: OnReconnectClicked(); return;
    case Command::kRefreshThumbnail: OnRefreshClicked(); return;
    case Command::kShowLargeView: OnLargeViewClicked(); return;
  }
}

// --- Reporting ---

void MainController::AppendOutput(const std::string& line) { shared_->reporter.AppendOutput(line); }
void MainController::ShowStatus(const std::string& text) { shared_->reporter.ShowStatus(text); }
void MainController::ShowRunState(const std::string& text) {
  shared_->reporter.ShowRunState(text);
}

// --- Menu notices ---

void MainController::ShowSettingsNotice() { shared_->view.Notify(SettingsNoticeText(), "信息："); }

namespace {

constexpr const char kFastModeKey[] = "fast_mode";

}  // namespace

bool MainController::FastMode() const { return shared_->settings.Get(kFastModeKey) == "1"; }

void MainController::ToggleFastMode() {
  const bool on = !FastMode();
  shared_->settings.Set(kFastModeKey, on ? "1" : "0");
  shared_->view.SetMenuChecked(Command::kFastMode, on);
  // The mode holds for this session of the program either way; only remembering it failed.
  if (!shared_->settings.Save()) ShowStatus("无法写入设置文件 " + shared_->settings.Path());
}
void MainController::ShowHelpNotice() { shared_->view.Notify(HelpNoticeText(), "信息："); }
void MainController::ShowAbout() { shared_->view.ShowAboutWindow(AboutText()); }

}  // namespace lingqiao::ui
