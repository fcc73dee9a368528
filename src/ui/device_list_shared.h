// What the device list's workers share with the controller: a part of the controller's
// shared state (main_controller_shared.h).
//
// Locks: `mutex` guards the list and the device clients and is only ever held for a moment,
// never across a write to the window, since the UI thread takes it in the list's events.
// `viewMutex` is held by the one worker writing the list into the window, never by the UI
// thread (the worker's writes wait for it). Taken in that order: viewMutex, then mutex.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/reporter.h"
#include "ui/device_list.h"
#include "ui/main_controller.h"

namespace lingqiao {
class AdbClient;
}

namespace lingqiao::ui {

// A device's own client, as a check connects it (and a run on that device will use it): its
// console, its connection, and the output box's lines with "[address] " before them.
struct DeviceClient {
  std::string address;
  // Declared before the client, so it goes after it: the connection handler of the client
  // reports through it.
  std::unique_ptr<Reporter> reporter;
  std::shared_ptr<AdbClient> adb;
  // False once the row is unchecked: ends a wait for the emulator.
  std::atomic<bool> wanted{true};
};

struct DeviceListShared {
  std::mutex mutex;
  DeviceList list;
  bool loaded = false;       // the remembered checked set has its rows
  std::string windowDevice;  // the window's client's device while it is connected; empty: none
  std::string adbPath;       // the adb whose server the start-up started; empty before
  DeviceClientFactory makeClient;
  std::map<std::string, std::shared_ptr<DeviceClient>> clients;
  // The devices a worker is connecting, each with whether it is to connect once more when
  // done (checked again meanwhile).
  std::map<std::string, bool> connecting;

  std::mutex viewMutex;
  std::atomic<bool> refreshing{false};
};

// The output box's lines of one device, "[address] " before each; its status, run state and
// captures are not the window's and are left out.
class DeviceReporter : public Reporter {
 public:
  DeviceReporter(Reporter& window, const std::string& address) : window_(window), prefix_("[" + address + "] ") {}
  void AppendOutput(const std::string& line) override { window_.AppendOutput(prefix_ + line); }
  void ShowStatus(const std::string&) override {}
  void ShowRunState(const std::string&) override {}
  void RefreshThumbnail(AdbClient&) override {}

 private:
  Reporter& window_;
  const std::string prefix_;
};

}  // namespace lingqiao::ui
