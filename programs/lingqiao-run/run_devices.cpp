#include "run_devices.h"

#include <algorithm>

#include "engine/startup.h"

namespace lingqiao {
namespace {

// The addresses to run on: the given ones, with "auto" replaced by every emulator the search
// finds that adb can be told to use (an address or an emulator's serial; a phone's USB serial
// is no emulator), each once.
std::vector<std::string> ExpandAuto(const std::vector<std::string>& given, const std::vector<FoundEmulator>& found) {
  std::vector<std::string> addresses;
  const auto add = [&](const std::string& address) {
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
  };
  for (const std::string& address : given) {
    if (address != kAutoDevice) {
      add(address);
      continue;
    }
    for (const FoundEmulator& emulator : found) {
      if (DeviceAddressProblem(emulator.address).empty()) add(emulator.address);
    }
  }
  return addresses;
}

}  // namespace

Devices ChooseDevices(const RunOptions& options, const EmulatorSearch& search) {
  Devices devices;
  devices.addresses = options.devices;
  devices.automatic =
      std::find(options.devices.begin(), options.devices.end(), kAutoDevice) != options.devices.end();
  if (devices.automatic) {
    devices.found = FindEmulators(search);
    devices.addresses = ExpandAuto(options.devices, devices.found);
  } else if (devices.addresses.empty()) {
    devices.addresses.emplace_back(kDefaultEmulatorAddress);
  }
  return devices;
}

void TellAboutFound(const Devices& devices, RunDisplay& display) {
  if (!devices.automatic) return;
  std::string list;
  int count = 0;
  for (const FoundEmulator& emulator : devices.found) {
    if (std::find(devices.addresses.begin(), devices.addresses.end(), emulator.address) == devices.addresses.end())
      continue;
    ++count;
    list += "\n  " + (emulator.brand.empty() ? std::string("-") : emulator.brand) + " " + emulator.address + "（" +
            EmulatorSourceText(emulator.sources) + "）";
  }
  display.Warning("--device auto：找到 " + std::to_string(count) + " 个模拟器，在每一个上运行：" + list);
}

}  // namespace lingqiao
