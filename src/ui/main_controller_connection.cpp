// The controller's adb start-up, connections, emulator search and thumbnail refreshes.
#include "ui/main_controller.h"

#include <utility>

#include "device/adb_client.h"
#include "engine/startup.h"
#include "ui/main_controller_shared.h"

namespace lingqiao::ui {

// Reports the connection under way, or an empty string for none. It prefers a pending reconnect's
// address over the one being connected, and reads both under emulatorsMutex because ConnectionMark
// writes them under that lock.
std::string ConnectionUnderWay(MainController::Shared& shared) {
  std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
  return !shared.reconnectTo.empty() ? shared.reconnectTo : shared.connectingTo;
}

namespace {

// Ends what a connection marks as under way, however it ends; under the device lock.
class ConnectionMark {
 public:
  // The member pointer lets one guard mark either connectingTo or reconnectTo. The destructor
  // clears the mark on every exit from the scope, including an exception, so a failed connection
  // never leaves a stale mark that would refuse later reconnects.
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
    // Waiters are notified after the lock is released, so the ones that wake can take
    // emulatorsMutex at once.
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
  // The mark is set before the status and the wait, so ReconnectTo sees this connection as under
  // way for the whole ConnectToEmulator call.
  ConnectionMark mark(shared, &Shared::connectingTo, address);
  shared.reporter.ShowStatus("正在连接：" + address);
  // 停止 ends a wait for a starting emulator: the wait of this connection, and that of a
  // connection made again during a run, as it ends the run.
  shared.connectStop = false;
  shared.connecting = true;
  // The wait stops on 停止 (connectStop) or on a stop request while a run is going; a stop outside a
  // run leaves it waiting.
  ReadyWait wait = DefaultReadyWait([&shared] { return shared.connectStop || (shared.running && shared.stop); });
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    // A probe set through SetReadinessProbe replaces both of the default wait's probes. It is
    // copied under emulatorsMutex because SetReadinessProbe writes it under that lock.
    if (shared.readinessProbe) wait.probe = wait.offlineProbe = shared.readinessProbe;
  }
  {
    BusyFlag busy(shared.connecting);
    shared.connected = lingqiao::ConnectToEmulator(adb, shared.reporter, address, wait);
  }
  if (!shared.connected) shared.reporter.ShowStatus("连接失败：" + adb.GetDeviceAddress());
  // This runs on failure as well as success, so the device list drops the window's device when its
  // connection fails.
  NoteWindowConnection(shared, adb, shared.connected);
}

void MainController::StartupSteps(Shared& shared, AdbClient& adb) {
  FollowScriptFolder(shared);
  std::lock_guard<std::mutex> lock(shared.deviceMutex);
  // With lookForAdb set, LocateAdb is handed the configured path; otherwise the configured path is
  // used unchanged.
  const std::string adbPath =
      shared.paths.lookForAdb ? LocateAdb(shared.reporter, shared.paths.adbPath) : shared.paths.adbPath;
  // If adb cannot start, neither the default connection nor the emulator search is tried.
  if (!StartAdb(adb, shared.reporter, adbPath, shared.startAttempts)) return;
  // The fixed default address is tried first; ReportFoundAtStartup falls back to the first
  // emulator found only when this fails.
  Connect(shared, adb, std::string(kDefaultEmulatorAddress));
  ReportFoundAtStartup(shared, adb);
}

std::vector<FoundEmulator> MainController::SearchEmulators(Shared& shared) {
  // The finder is copied under the lock and called without it, so a slow search blocks neither
  // SetEmulatorSearch nor ConnectionUnderWay.
  EmulatorFinder finder;
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    finder = shared.findEmulators;
  }
  // With no finder, the box, the stored results and the device list all stay as they were.
  if (!finder) return {};
  std::vector<FoundEmulator> found = finder();
  std::vector<std::string> items;
  for (const FoundEmulator& emulator : found) items.push_back(FoundEmulatorItemText(emulator));
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    // The results are kept so that OnReconnectClicked can map an item's text back to its address.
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
    // In the box, found items follow the fixed rows. With three fixed rows, index 3 is the first
    // found emulator.
    shared.view.SelectEmulatorItem(static_cast<int>(EmulatorRows().size()));
    Connect(shared, adb, found.front().address);
    return;
  }
  std::string names;
  for (const FoundEmulator& emulator : found) {
    // Names are joined with "、"; for two emulators A and B the result is "A、B".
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
  // The exchange both tests and raises the flag in one step, so of two quick drop-downs only one
  // starts a worker.
  if (shared_->searching.exchange(true)) return;
  const bool started = StartWorker([](Shared& shared) {
    BusyFlag busy(shared.searching);
    SearchEmulators(shared);
  });
  // If no worker started, nothing would lower the flag, so it is lowered here and later drop-downs
  // can still search.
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
      // The start-up connects to the first row; the literal behind the view ends in a NUL.
      {"天天模拟器", kDefaultEmulatorAddress.data()},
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
  // With an empty brand the item is the address alone; otherwise it is the brand, a space, then
  // the address.
  return emulator.brand.empty() ? emulator.address : emulator.brand + " " + emulator.address;
}

namespace {

std::string TrimBlanks(const std::string& text) {
  // Only spaces and tabs are trimmed. "  a b\t" becomes "a b", and an all-blank text becomes
  // empty.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void MainController::OnReconnectClicked() {
  // The selected item, unless the field holds another text, typed there: that is the address.
  std::string chosen = shared_->view.SelectedEmulatorText();
  const std::string typed = TrimBlanks(shared_->view.EmulatorFieldText());
  // Typed text wins only when it is non-empty and differs from the selected item.
  if (!typed.empty() && typed != chosen) chosen = typed;
  std::string address = EmulatorAddress(chosen);
  {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    for (const FoundEmulator& emulator : shared_->found) {
      // A found emulator whose item text matches overrides the address; if several match, the last
      // one wins.
      if (chosen == FoundEmulatorItemText(emulator)) address = emulator.address;
    }
  }
  ReconnectTo(address);
}

void MainController::ReconnectTo(const std::string& address) {
  if (!shared_->adb) return;
  const std::string underWay = ConnectionUnderWay(*shared_);
  // Only one connection at a time is allowed; a click meanwhile is refused with a message instead
  // of being queued.
  if (!underWay.empty()) {
    AppendOutput("正在连接模拟器 " + underWay + "，这次连接结束后才能再次重新连接");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    // The mark is set before the worker exists, so a second click at once is refused. It is
    // cleared here if the worker fails to start, and otherwise by the worker's ConnectionMark.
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
  // The exchange lets only one thumbnail refresh be pending; a refresh with no adb client returns
  // before raising the flag.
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
  // Unlike OnRefreshClicked, this refresh runs on the calling thread and blocks until deviceMutex
  // is free.
  std::lock_guard<std::mutex> lock(shared_->deviceMutex);
  shared_->reporter.RefreshThumbnail(*shared_->adb);
}

}  // namespace lingqiao::ui
