// The devices lingqiao-run runs on: the given addresses, the default emulator's when none is
// given, and for "--device auto" every emulator the search finds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/emulator_discovery.h"
#include "run_display.h"
#include "run_options.h"

namespace lingqiao {

// The devices to run on: the given addresses (the default emulator's when none is given),
// with "auto" replaced by what the search found.
struct Devices {
  std::vector<std::string> addresses;
  std::vector<FoundEmulator> found;  // what --device auto found; empty without it
  bool automatic = false;

  // How --device auto found the emulator at `address`; none for a given address.
  std::optional<FoundEmulator> FoundAt(const std::string& address) const {
    for (const FoundEmulator& emulator : found) {
      if (emulator.address == address) return emulator;
    }
    return std::nullopt;
  }
};

Devices ChooseDevices(const RunOptions& options, const EmulatorSearch& search);
// With --device auto, the emulators the run goes to, before anything else.
void TellAboutFound(const Devices& devices, RunDisplay& display);

}  // namespace lingqiao
