// The controller's start, end, commands, device work and run.
#include "ui/main_controller.h"

#include <thread>
#include <utility>

#include "device/adb_client.h"
#include "device/file_system.h"
#include "engine/script_runner.h"
#include "engine/startup.h"
#include "ui/editor/sci_messages.h"
#include "ui/main_controller_shared.h"
#include "ui/script_files.h"

namespace lingqiao::ui {

void ViewReporter::AppendOutput(const std::string& line) { view_.AppendOutputText(line + "\r\n"); }

void ViewReporter::ShowHint(const std::string& text) {
  view_.SetStatusText(0, "软件提示：" + text);
}

void ViewReporter::ShowRunState(const std::string& text) {
  view_.SetStatusText(1, "运行状态：" + text);
}

void ViewReporter::RefreshThumbnail(AdbClient& adb) {
  const std::string picture = adb.CaptureScreen();
  {
    std::lock_guard<std::mutex> lock(pictureMutex_);
    picture_ = PngSize(picture);
  }
  view_.SetThumbnailPicture(picture);
}

PictureSize ViewReporter::LastPictureSize() const {
  std::lock_guard<std::mutex> lock(pictureMutex_);
  return picture_;
}

ProgramPaths DefaultProgramPaths() { return {ProgramFolder(), DefaultAdbPath()}; }

MainController::MainController(MainView& view, std::shared_ptr<AdbClient> adb,
                               ProgramPaths paths, WindowHooks hooks)
    : shared_(std::make_shared<Shared>(view, std::move(adb), std::move(paths))),
      hooks_(std::move(hooks)) {}

MainController::~MainController() { EndLibraryWatch(); }

namespace {

// Clears a busy flag when the work it marks ends, however it ends.
class BusyFlag {
 public:
  explicit BusyFlag(std::atomic<bool>& flag) : flag_(flag) {}
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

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
  if (shared_->adb) {
    StartWorker([adb = shared_->adb](Shared& shared) { RunStartup(shared, *adb); });
  }
  StartLibraryWatch();
  if (hooks_.startUpdateCheck) hooks_.startUpdateCheck();
  shared_->view.SetScriptDialogFolder(ScriptFolder());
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
    case Command::kHelp: ShowHelpNotice(); return;
    case Command::kAbout: ShowAbout(); return;
    case Command::kFeedback: ShowHelpNotice(); return;
    case Command::kReconnect: OnReconnectClicked(); return;
    case Command::kRefreshThumbnail: OnRefreshClicked(); return;
  }
}

// --- Start-up and connection ---

void MainController::RunStartup(Shared& shared, AdbClient& adb) {
  FollowScriptFolder(shared);
  std::lock_guard<std::mutex> lock(shared.deviceMutex);
  StartupAdbSteps(adb, shared.reporter, shared.paths.adbPath, shared.startAttempts,
                  kDefaultEmulatorAddress);
}

void MainController::StartupThread() {
  if (shared_->adb) RunStartup(*shared_, *shared_->adb);
}

void MainController::ConnectToEmulator(const std::string& address) {
  if (!shared_->adb) return;
  std::lock_guard<std::mutex> lock(shared_->deviceMutex);
  lingqiao::ConnectToEmulator(*shared_->adb, shared_->reporter, address);
}

std::string EmulatorAddress(const std::string& itemText) {
  static const std::pair<const char*, const char*> kEmulators[] = {
      {"天天模拟器", "127.0.0.1:6555"},
      {"逍遥模拟器", "127.0.0.1:21503"},
      {"海马玩模拟器", "127.0.0.1:26944"},
  };
  for (const auto& [text, address] : kEmulators) {
    if (itemText == text) return address;
  }
  return itemText;
}

void MainController::OnReconnectClicked() {
  const std::string address = EmulatorAddress(shared_->view.SelectedEmulatorText());
  if (!shared_->adb || shared_->reconnecting.exchange(true)) return;
  const bool started = StartWorker([adb = shared_->adb, address](Shared& shared) {
    BusyFlag busy(shared.reconnecting);
    std::lock_guard<std::mutex> lock(shared.deviceMutex);
    lingqiao::ConnectToEmulator(*adb, shared.reporter, address);
  });
  if (!started) shared_->reconnecting = false;
}

void MainController::OnRefreshClicked() {
  if (!shared_->adb || shared_->refreshing.exchange(true)) return;
  const bool started = StartWorker([adb = shared_->adb](Shared& shared) {
    BusyFlag busy(shared.refreshing);
    std::lock_guard<std::mutex> lock(shared.deviceMutex);
    shared.reporter.RefreshThumbnail(*adb);
  });
  if (!started) shared_->refreshing = false;
}

void MainController::RefreshThumbnail() {
  if (!shared_->adb) return;
  std::lock_guard<std::mutex> lock(shared_->deviceMutex);
  shared_->reporter.RefreshThumbnail(*shared_->adb);
}

// --- Reporting ---

void MainController::AppendOutput(const std::string& line) { shared_->reporter.AppendOutput(line); }
void MainController::ShowHint(const std::string& text) { shared_->reporter.ShowHint(text); }
void MainController::ShowRunState(const std::string& text) {
  shared_->reporter.ShowRunState(text);
}

// --- Run ---

void MainController::RunScriptCommand() {
  if (!shared_->adb) return;
  if (shared_->running.exchange(true)) {
    ShowHint("脚本正在运行");
    return;
  }
  shared_->stop = false;
  // The run goes over the text as it is now; later edits do not change it.
  std::string text = EditorText();
  AppendOutput("START：开始执行代码");
  const bool started = StartWorker([adb = shared_->adb, text = std::move(text)](Shared& shared) {
    BusyFlag busy(shared.running);
    std::lock_guard<std::mutex> lock(shared.deviceMutex);
    const RunOutcome outcome = RunScript(*adb, shared.reporter, text, &shared.stop);
    if (outcome.end == RunOutcome::End::kStopped) shared.reporter.AppendOutput("脚本已停止");
    shared.reporter.AppendOutput("END：代码执行完毕");
    // A stopped run ends at once, without the capture's wait.
    if (outcome.end != RunOutcome::End::kStopped) shared.reporter.RefreshThumbnail(*adb);
  });
  if (!started) shared_->running = false;
}

void MainController::StopScriptCommand() {
  if (shared_->running) shared_->stop = true;
}

bool MainController::IsRunning() const { return shared_->running; }

// --- Menu notices ---

void MainController::ShowSettingsNotice() { shared_->view.Notify(SettingsNoticeText(), "信息："); }
void MainController::ShowHelpNotice() { shared_->view.Notify(HelpNoticeText(), "信息："); }
void MainController::ShowAbout() { shared_->view.ShowAboutWindow(AboutText()); }

}  // namespace lingqiao::ui
