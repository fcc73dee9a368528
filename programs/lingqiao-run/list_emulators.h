// lingqiao-run --list-emulators: the emulators this PC runs, as the search finds them.
#pragma once

#include <string>
#include <vector>

#include "device/emulator_discovery.h"
#include "terminal.h"

namespace lingqiao {

// One line per emulator: brand, address and source, separated by tabs ("-" for a brand no
// rule knows).
std::string EmulatorListText(const std::vector<FoundEmulator>& emulators);

// Searches, prints the list on standard output and gives the exit code: 0 when an emulator was
// found, 1 when none was (with what to do about it on standard error).
int ListEmulators(TextSink& sink, const EmulatorSearch& search = EmulatorSearch());

}  // namespace lingqiao
