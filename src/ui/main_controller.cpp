// The controller's start, end, commands, device work and run.
#include "ui/main_controller.h"

#include <chrono>
#include <thread>
#include <utility>

#include "device/adb_client.h"
#include "platform/path.h"
#include "platform/file_system.h"
#include "engine/script_runner.h"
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
  view_.SetStatusText(0, "软件提示：" + text);
}

void ViewReporter::ShowBusyStatus(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (lastStatus_ != text) statusBeforeBusy_ = lastStatus_;
    lastStatus_ = text;
  }
  view_.SetStatusText(0, "软件提示：" + text);
}

void ViewReporter::EndBusyStatus(const std::string& text) {
  std::string restored;
  {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (lastStatus_ != text) return;
    lastStatus_ = restored = statusBeforeBusy_;
  }
  view_.SetStatusText(0, "软件提示：" + restored);
}

void ViewReporter::ShowRunState(const std::string& text) {
  view_.SetStatusText(1, "运行状态：" + text);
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

// The status while a run goes and the run button is pressed again; it goes with the run.
const std::string kRunningStatus = "脚本正在运行";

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
    case Command::kHelp: ShowHelpNotice(); return;
    case Command::kAbout: ShowAbout(); return;
    case Command::kFeedback: ShowHelpNotice(); return;
    case Command::kReconnect: OnReconnectClicked(); return;
    case Command::kRefreshThumbnail: OnRefreshClicked(); return;
    case Command::kShowLargeView: OnLargeViewClicked(); return;
  }
}

// --- Start-up and connection ---

namespace {

// The emulator a connection under way, or asked for, goes to; empty when there is none.
std::string ConnectionUnderWay(MainController::Shared& shared) {
  std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
  return !shared.reconnectTo.empty() ? shared.reconnectTo : shared.connectingTo;
}

// Ends what a connection marks as under way, however it ends; under the device lock.
class ConnectionMark {
 public:
  ConnectionMark(MainController::Shared& shared, std::string MainController::Shared::*mark, const std::string& address)
      : shared_(shared), mark_(mark) {
    std::lock_guard<std::mutex> lock(shared_.emulatorsMutex);
    shared_.*mark_ = address;
  }
  ~ConnectionMark() {
    {
      std::lock_guard<std::mutex> lock(shared_.emulatorsMutex);
      (shared_.*mark_).clear();
    }
    shared_.connectionEnded.notify_all();
  }
  ConnectionMark(const ConnectionMark&) = delete;
  ConnectionMark& operator=(const ConnectionMark&) = delete;

 private:
  MainController::Shared& shared_;
  std::string MainController::Shared::*mark_;
};

}  // namespace

// Connects under the device lock (held by the caller) and keeps the outcome for the runs: a
// failed connection also shows in the status panel, so that no earlier success stays there.
void MainController::Connect(Shared& shared, AdbClient& adb, const std::string& address) {
  ConnectionMark mark(shared, &Shared::connectingTo, address);
  shared.reporter.ShowStatus("正在连接：" + address);
  // 停止 ends a wait for a starting emulator: the wait of this connection, and that of a
  // connection made again during a run, as it ends the run.
  shared.connectStop = false;
  shared.connecting = true;
  ReadyWait wait = DefaultReadyWait([&shared] { return shared.connectStop || (shared.running && shared.stop); });
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    if (shared.readinessProbe) wait.probe = wait.offlineProbe = shared.readinessProbe;
  }
  {
    BusyFlag busy(shared.connecting);
    shared.connected = lingqiao::ConnectToEmulator(adb, shared.reporter, address, wait);
  }
  if (!shared.connected) shared.reporter.ShowStatus("连接失败：" + adb.GetDeviceAddress());
  NoteWindowConnection(shared, adb, shared.connected);
}

void MainController::StartupSteps(Shared& shared, AdbClient& adb) {
  FollowScriptFolder(shared);
  std::lock_guard<std::mutex> lock(shared.deviceMutex);
  const std::string adbPath =
      shared.paths.lookForAdb ? LocateAdb(shared.reporter, shared.paths.adbPath) : shared.paths.adbPath;
  if (!StartAdb(adb, shared.reporter, adbPath, shared.startAttempts)) return;
  Connect(shared, adb, std::string(kDefaultEmulatorAddress));
  ReportFoundAtStartup(shared, adb);
}

std::vector<FoundEmulator> MainController::SearchEmulators(Shared& shared) {
  EmulatorFinder finder;
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    finder = shared.findEmulators;
  }
  if (!finder) return {};
  std::vector<FoundEmulator> found = finder();
  std::vector<std::string> items;
  for (const FoundEmulator& emulator : found) items.push_back(FoundEmulatorItemText(emulator));
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    shared.found = found;
  }
  shared.view.SetFoundEmulatorItems(items);
  FollowFoundDevices(shared, &found);
  return found;
}

// Under the device lock, after the start-up's connection.
void MainController::ReportFoundAtStartup(Shared& shared, AdbClient& adb) {
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    if (!shared.findEmulators) return;
  }
  std::vector<FoundEmulator> found;
  {
    // A drop-down meanwhile starts no second search.
    shared.searching = true;
    BusyFlag busy(shared.searching);
    found = SearchEmulators(shared);
  }
  if (found.empty()) {
    shared.reporter.AppendOutput("未找到正在运行的模拟器：请先启动模拟器，并在模拟器的设置中开启ADB调试");
    return;
  }
  if (!shared.connected) {
    shared.reporter.AppendOutput("未连接上" + std::string(kDefaultEmulatorAddress) + "，改为连接找到的模拟器：" +
                                 FoundEmulatorItemText(found.front()));
    shared.view.SelectEmulatorItem(static_cast<int>(EmulatorRows().size()));
    Connect(shared, adb, found.front().address);
    return;
  }
  std::string names;
  for (const FoundEmulator& emulator : found) {
    names += (names.empty() ? "" : "、") + FoundEmulatorItemText(emulator);
  }
  shared.reporter.AppendOutput("找到的模拟器：" + names);
}

EmulatorFinder DefaultEmulatorFinder() {
  return [] { return FindEmulators(); };
}

void MainController::SetEmulatorSearch(EmulatorFinder finder) {
  std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
  shared_->findEmulators = std::move(finder);
}

void MainController::SetReadinessProbe(ReadinessProbe probe) {
  std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
  shared_->readinessProbe = std::move(probe);
}

void MainController::OnEmulatorListDropDown() {
  {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    if (!shared_->findEmulators) return;
  }
  if (shared_->searching.exchange(true)) return;
  const bool started = StartWorker([](Shared& shared) {
    BusyFlag busy(shared.searching);
    SearchEmulators(shared);
  });
  if (!started) shared_->searching = false;
}

void MainController::RunStartup() {
  if (shared_->adb) StartupSteps(*shared_, *shared_->adb);
}

void MainController::ConnectToEmulator(const std::string& address) {
  if (!shared_->adb) return;
  std::lock_guard<std::mutex> lock(shared_->deviceMutex);
  Connect(*shared_, *shared_->adb, address);
}

const std::vector<EmulatorRow>& EmulatorRows() {
  static const std::vector<EmulatorRow> kRows = {
      {"天天模拟器", "127.0.0.1:6555"},
      {"逍遥模拟器", "127.0.0.1:21503"},
      {"海马玩模拟器", "127.0.0.1:26944"},
  };
  return kRows;
}

std::string EmulatorAddress(const std::string& itemText) {
  for (const EmulatorRow& row : EmulatorRows()) {
    if (itemText == row.text) return row.address;
  }
  return itemText;
}

std::string FoundEmulatorItemText(const FoundEmulator& emulator) {
  return emulator.brand.empty() ? emulator.address : emulator.brand + " " + emulator.address;
}

namespace {

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void MainController::OnReconnectClicked() {
  // The selected item, unless the field holds another text, typed there: that is the address.
  std::string chosen = shared_->view.SelectedEmulatorText();
  const std::string typed = TrimBlanks(shared_->view.EmulatorFieldText());
  if (!typed.empty() && typed != chosen) chosen = typed;
  std::string address = EmulatorAddress(chosen);
  {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    for (const FoundEmulator& emulator : shared_->found) {
      if (chosen == FoundEmulatorItemText(emulator)) address = emulator.address;
    }
  }
  ReconnectTo(address);
}

void MainController::ReconnectTo(const std::string& address) {
  if (!shared_->adb) return;
  const std::string underWay = ConnectionUnderWay(*shared_);
  if (!underWay.empty()) {
    AppendOutput("正在连接模拟器 " + underWay + "，这次连接结束后才能再次重新连接");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    shared_->reconnectTo = address;
  }
  const bool started = StartWorker([adb = shared_->adb, address](Shared& shared) {
    std::lock_guard<std::mutex> lock(shared.deviceMutex);
    ConnectionMark mark(shared, &Shared::reconnectTo, address);
    Connect(shared, *adb, address);
  });
  if (!started) {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    shared_->reconnectTo.clear();
  }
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
void MainController::ShowStatus(const std::string& text) { shared_->reporter.ShowStatus(text); }
void MainController::ShowRunState(const std::string& text) {
  shared_->reporter.ShowRunState(text);
}

// --- Run ---

void MainController::RunScriptCommand() {
  if (!shared_->adb) return;
  if (shared_->running.exchange(true)) {
    shared_->reporter.ShowBusyStatus(kRunningStatus);
    return;
  }
  shared_->stop = false;
  // The run goes over the text as it is now; later edits do not change it.
  std::string text = EditorText();
  AppendOutput("START：开始执行代码");
  // A connection asked for before the run comes first: the run goes to that emulator.
  const std::string underWay = ConnectionUnderWay(*shared_);
  if (!underWay.empty()) AppendOutput("正在连接模拟器 " + underWay + "，连接结束后开始运行");
  // Picture files are looked for beside the script as it is saved now.
  ScriptContext context;
  context.scriptFolder = FolderOf(currentScriptPath_);
  context.programFolder = shared_->paths.programFolder;
  const bool started = StartWorker([adb = shared_->adb, text = std::move(text),
                                    context = std::move(context)](Shared& shared) mutable {
    bool deviceGone = false;
    {
      BusyFlag busy(shared.running);
      std::unique_lock<std::mutex> lock(shared.deviceMutex);
      // A stop that comes meanwhile is not waited on for more than a moment.
      while (!ConnectionUnderWay(shared).empty() && !shared.stop) {
        shared.connectionEnded.wait_for(lock, std::chrono::milliseconds(100));
      }
      shared.reporter.ShowBusyStatus(kRunningStatus);
      context.stop = &shared.stop;
      const RunOutcome outcome = RunScript(*adb, shared.reporter, text, context, shared.connected);
      // The run-state panel tells how the run ended: a failed or stopped run leaves no
      // progress text there that reads like a success.
      if (outcome.end == RunOutcome::End::kStopped) {
        shared.reporter.AppendOutput("脚本已停止");
        shared.reporter.ShowRunState("脚本已停止于第" + std::to_string(outcome.lineNumber) + "行");
      } else if (outcome.end == RunOutcome::End::kFailed) {
        shared.reporter.ShowRunState("第" + std::to_string(outcome.lineNumber) + "行代码运行出错");
      }
      // An emulator that went away is no longer connected: the next run says so at once.
      deviceGone = outcome.end == RunOutcome::End::kFailed &&
                   outcome.failure.kind == LineFailure::Kind::kDeviceGone;
      if (deviceGone) shared.connected = false;
      shared.reporter.AppendOutput("END：代码执行完毕");
      // A stopped run ends at once, without the capture's wait.
      if (outcome.end != RunOutcome::End::kStopped) shared.reporter.RefreshThumbnail(*adb);
      if (deviceGone) shared.reporter.ShowStatus("连接失败：" + adb->GetDeviceAddress());
    }
    // Once a new run may start, the status that one was going goes.
    shared.reporter.EndBusyStatus(kRunningStatus);
  });
  if (!started) shared_->running = false;
}

void MainController::StopScriptCommand() {
  if (shared_->running) shared_->stop = true;
  if (shared_->connecting) shared_->connectStop = true;
  shared_->connectionEnded.notify_all();
}

bool MainController::IsRunning() const { return shared_->running; }

// --- Menu notices ---

void MainController::ShowSettingsNotice() { shared_->view.Notify(SettingsNoticeText(), "信息："); }
void MainController::ShowHelpNotice() { shared_->view.Notify(HelpNoticeText(), "信息："); }
void MainController::ShowAbout() { shared_->view.ShowAboutWindow(AboutText()); }

}  // namespace lingqiao::ui
