// The device list (群控): the emulators connected and found, their states, the checked set kept
// beside the program, a checked device connected through a client of its own, and the
// selected row as the window's own device.
#include <utility>

#include "device/adb_client.h"
#include "engine/startup.h"
#include "platform/clock.h"
#include "platform/console_command.h"
#include "ui/device_list.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"

namespace lingqiao::ui {
namespace {

// How long a new interpreter may take to show its first prompt (a loaded PC under Wine takes
// a second or two).
constexpr uint64_t kInterpreterStartMs = 10000;

// Under devices.mutex: the remembered checked set becomes rows, once.
void LoadRemembered(MainController::Shared& shared) {
  DeviceListShared& devices = shared.devices;
  if (devices.loaded) return;
  devices.loaded = true;
  for (const std::string& address : ParseCheckedSet(shared.settings.Get(kCheckedDevicesKey))) {
    devices.list.Add(address, true);
  }
}

// The probe of the connections' waits: the one set for the controller, or adb's server's.
ReadinessProbe ProbeOf(MainController::Shared& shared) {
  {
    std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
    if (shared.readinessProbe) return shared.readinessProbe;
  }
  return AdbServerReadinessProbe(DefaultAdbServerPort());
}

// Under devices.mutex, after a connection to a listed device: ready, or, when it failed, what
// the row said before unless that was ready (a device still offline or starting after its
// wait stays so; asking adb's server again would only say the same).
void NoteConnection(DeviceList& list, const std::string& address, bool connected) {
  const DeviceRow* row = list.Find(address);
  if (!row) return;
  DeviceState state = connected ? DeviceState::kReady : row->state;
  if (!connected && state == DeviceState::kReady) state = DeviceState::kNotConnected;
  list.SetState(address, state, connected ? "" : "连接失败：" + address);
}

std::vector<DeviceRowView> RowViews(const DeviceList& list) {
  std::vector<DeviceRowView> rows;
  for (const DeviceRow& row : list.Rows()) rows.push_back({row.address, DeviceRowTexts(row), row.checked, DeviceRowTip(row)});
  return rows;
}

}  // namespace

DeviceClientFactory DefaultDeviceClientFactory() {
  return [] {
    std::shared_ptr<Clock> clock = MakeRealClock();
    auto console = std::make_unique<ConsoleCommand>(clock);
    // A new interpreter takes a moment before it reads. Lines written meanwhile wait in its
    // pipe and are read together, and Wine's cmd runs only the first line of a read: the
    // client's first lines (its move into adb's folder) would be lost. Its first prompt says it
    // reads; the greeting before it is nothing the client asked for.
    std::string greeting;
    const uint64_t start = clock->TickCount();
    while (console->IsRunning() && clock->TickCount() - start < kInterpreterStartMs) {
      greeting += console->Read();
      const size_t last = greeting.find_last_not_of(" \r\n");
      if (last != std::string::npos && greeting[last] == '>') break;
      clock->Sleep(20);
    }
    return std::make_shared<AdbClient>(std::move(console), clock);
  };
}

void MainController::SetDeviceClientFactory(DeviceClientFactory factory) {
  std::lock_guard<std::mutex> lock(shared_->devices.mutex);
  shared_->devices.makeClient = std::move(factory);
}

// On the UI thread before the first worker starts: nothing else writes the list yet.
void MainController::ShowRememberedDevices() {
  {
    std::lock_guard<std::mutex> lock(shared_->devices.mutex);
    LoadRemembered(*shared_);
  }
  PublishDevices(*shared_);
}

void MainController::PublishDevices(Shared& shared) {
  DeviceListShared& devices = shared.devices;
  std::lock_guard<std::mutex> viewLock(devices.viewMutex);
  for (;;) {
    std::vector<DeviceRowView> rows;
    std::string shown;
    uint64_t version = 0;
    {
      std::lock_guard<std::mutex> lock(devices.mutex);
      rows = RowViews(devices.list);
      shown = devices.list.Shown();
      version = devices.list.Version();
    }
    shared.view.SetDeviceRows(rows);
    shared.view.SelectDeviceRow(shown);
    // A click meanwhile changed the list after these rows were taken: what was written may
    // have undone it on the screen, so the rows go again.
    std::lock_guard<std::mutex> lock(devices.mutex);
    if (devices.list.Version() == version) return;
  }
}

void MainController::FollowFoundDevices(Shared& shared, const std::vector<FoundEmulator>* found) {
  DeviceListShared& devices = shared.devices;
  std::vector<std::string> addresses;
  {
    std::lock_guard<std::mutex> lock(devices.mutex);
    LoadRemembered(shared);
    if (found) devices.list.Follow(*found, devices.windowDevice);
    for (const DeviceRow& row : devices.list.Rows()) addresses.push_back(row.address);
  }
  // The rows first; their states follow as the probe answers.
  PublishDevices(shared);
  const ReadinessProbe probe = ProbeOf(shared);
  std::vector<DeviceState> states;
  for (const std::string& address : addresses) states.push_back(DeviceStateFrom(probe(address)));
  {
    std::lock_guard<std::mutex> lock(devices.mutex);
    for (size_t i = 0; i < addresses.size(); ++i) {
      // A row a worker is connecting gets its state when that ends.
      if (!devices.connecting.count(addresses[i])) devices.list.SetState(addresses[i], states[i]);
    }
  }
  PublishDevices(shared);
}

void MainController::NoteWindowConnection(Shared& shared, AdbClient& adb, bool connected) {
  DeviceListShared& devices = shared.devices;
  const std::string address = adb.GetDeviceAddress();
  {
    std::lock_guard<std::mutex> lock(devices.mutex);
    LoadRemembered(shared);
    // The start-up's first connection comes after its adb server start: the device clients
    // use that server through the same adb.
    if (devices.adbPath.empty()) devices.adbPath = adb.GetAdbPath();
    if (connected) {
      devices.windowDevice = address;
      devices.list.Add(address, false);
    } else if (devices.windowDevice == address) {
      devices.windowDevice.clear();
    }
    NoteConnection(devices.list, address, connected);
    devices.list.SetShown(address);
  }
  PublishDevices(shared);
}

void MainController::OnDeviceChecked(const std::string& address, bool checked) {
  {
    std::lock_guard<std::mutex> lock(shared_->devices.mutex);
    const DeviceRow* row = shared_->devices.list.Find(address);
    if (!row || row->checked == checked) return;
    shared_->devices.list.SetChecked(address, checked);
  }
  if (checked) {
    FollowChecks({address}, {});
  } else {
    FollowChecks({}, {address});
  }
}

void MainController::OnSelectAllDevices() {
  std::vector<std::string> checked, unchecked;
  {
    std::lock_guard<std::mutex> lock(shared_->devices.mutex);
    LoadRemembered(*shared_);
    const std::vector<DeviceRow> before = shared_->devices.list.Rows();
    shared_->devices.list.CheckAll();
    for (const DeviceRow& row : before) (row.checked ? unchecked : checked).push_back(row.address);
    // Rows checked before stay checked when some were not: only the changed ones follow.
    if (!shared_->devices.list.Checked().empty()) unchecked.clear();
  }
  FollowChecks(checked, unchecked);
  StartWorker([](Shared& shared) { PublishDevices(shared); });
}

void MainController::FollowChecks(const std::vector<std::string>& checked, const std::vector<std::string>& unchecked) {
  DeviceListShared& devices = shared_->devices;
  std::vector<std::string> toConnect;
  std::string offline;
  {
    std::lock_guard<std::mutex> lock(devices.mutex);
    shared_->settings.Set(kCheckedDevicesKey, CheckedSetText(devices.list.Checked()));
    for (const std::string& address : unchecked) {
      auto client = devices.clients.find(address);
      if (client == devices.clients.end()) continue;
      // Its wait ends; the worker connecting it, if any, lets go of it when it ends.
      client->second->wanted = false;
      devices.clients.erase(client);
    }
    for (const std::string& address : checked) {
      const DeviceRow* row = devices.list.Find(address);
      if (!row || row->state == DeviceState::kReady) continue;
      toConnect.push_back(address);
      if (row->state == DeviceState::kOffline && offline.empty()) offline = address;
    }
  }
  if (!shared_->settings.Save()) ShowStatus("无法保存勾选的模拟器：" + shared_->settings.Path());
  if (!offline.empty()) ShowStatus(offline + " " + DeviceStateMeaning(DeviceState::kOffline));
  for (const std::string& address : toConnect) {
    StartWorker([address](Shared& shared) { ConnectCheckedDevice(shared, address); });
  }
}

void MainController::ConnectCheckedDevice(Shared& shared, const std::string& address) {
  DeviceListShared& devices = shared.devices;
  {
    std::lock_guard<std::mutex> lock(devices.mutex);
    const DeviceRow* row = devices.list.Find(address);
    if (!row || !row->checked) return;
    // A row unchecked and checked again while its worker still waits: that worker connects it
    // once more when its wait has ended.
    auto [at, first] = devices.connecting.emplace(address, false);
    if (!first) {
      at->second = true;
      return;
    }
  }
  const auto connectOnce = [&shared, &devices, &address] {
    std::shared_ptr<DeviceClient> client;
    DeviceClientFactory makeClient;
    std::string adbPath;
    {
      std::lock_guard<std::mutex> lock(devices.mutex);
      auto known = devices.clients.find(address);
      if (known != devices.clients.end()) client = known->second;
      makeClient = devices.makeClient;
      adbPath = devices.adbPath;
    }
    if (!client) {
      if (!makeClient) return;
      client = std::make_shared<DeviceClient>();
      client->address = address;
      client->reporter = std::make_unique<DeviceReporter>(shared.reporter, address);
      // A new interpreter takes a moment to start: not under the list's lock.
      client->adb = makeClient();
      if (!client->adb) return;
      std::lock_guard<std::mutex> lock(devices.mutex);
      const DeviceRow* row = devices.list.Find(address);
      if (!row || !row->checked) return;
      devices.clients[address] = client;
    }
    bool connected = false;
    if (adbPath.empty() || !client->adb->UseStartedServer(adbPath)) {
      client->reporter->AppendOutput("ADB服务未开启，无法连接");
    } else {
      // The wait stays with the client's connection (adb's connection handler keeps it), so it
      // holds the client weakly: a client holding itself would never go.
      ReadyWait wait = DefaultReadyWait([weak = std::weak_ptr<DeviceClient>(client)] {
        const std::shared_ptr<DeviceClient> held = weak.lock();
        return !held || !held->wanted;
      });
      const ReadinessProbe probe = ProbeOf(shared);
      wait.probe = wait.offlineProbe = probe;
      connected = lingqiao::ConnectToEmulator(*client->adb, *client->reporter, address, wait);
    }
    {
      std::lock_guard<std::mutex> lock(devices.mutex);
      // A connection ended by an uncheck did not fail: the row says nothing of it.
      if (connected || client->wanted) NoteConnection(devices.list, address, connected);
    }
    PublishDevices(shared);
  };
  bool again = true;
  while (again) {
    try {
      connectOnce();
    } catch (...) {
      std::lock_guard<std::mutex> lock(devices.mutex);
      devices.connecting.erase(address);
      throw;
    }
    std::lock_guard<std::mutex> lock(devices.mutex);
    auto at = devices.connecting.find(address);
    again = at->second;
    if (again) {
      at->second = false;
    } else {
      devices.connecting.erase(at);
    }
  }
}

void MainController::OnDeviceSelected(const std::string& address) {
  {
    std::lock_guard<std::mutex> lock(shared_->devices.mutex);
    if (address.empty() || address == shared_->devices.list.Shown()) return;
    shared_->devices.list.SetShown(address);
  }
  // The emulator box names the window's device too, so that 重新连接 goes back to it.
  int item = -1;
  for (size_t row = 0; row < EmulatorRows().size(); ++row) {
    if (address == EmulatorRows()[row].address) item = static_cast<int>(row);
  }
  {
    std::lock_guard<std::mutex> lock(shared_->emulatorsMutex);
    for (size_t found = 0; found < shared_->found.size() && item < 0; ++found) {
      if (shared_->found[found].address == address) item = static_cast<int>(EmulatorRows().size() + found);
    }
  }
  if (item >= 0) shared_->view.SelectEmulatorItem(item);
  ReconnectTo(address);
}

void MainController::OnRefreshDevices() {
  if (shared_->devices.refreshing.exchange(true)) return;
  const bool started = StartWorker([](Shared& shared) {
    BusyFlag busy(shared.devices.refreshing);
    bool search = false;
    {
      std::lock_guard<std::mutex> lock(shared.emulatorsMutex);
      search = static_cast<bool>(shared.findEmulators);
    }
    // The search puts what it found into the emulator box and the list alike.
    if (search) {
      SearchEmulators(shared);
    } else {
      FollowFoundDevices(shared, nullptr);
    }
  });
  if (!started) shared_->devices.refreshing = false;
}

std::vector<std::string> MainController::CheckedDevices() const {
  std::lock_guard<std::mutex> lock(shared_->devices.mutex);
  LoadRemembered(*shared_);
  return shared_->devices.list.Checked();
}

void MainController::EndDeviceClients() {
  std::lock_guard<std::mutex> lock(shared_->devices.mutex);
  for (auto& [address, client] : shared_->devices.clients) client->wanted = false;
  shared_->devices.clients.clear();
}

}  // namespace lingqiao::ui
