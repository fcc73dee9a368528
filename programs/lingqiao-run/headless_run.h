// lingqiao-run's work: on every device at once, start adb (the server once for all of them),
// connect and run the script; then sum up.
#pragma once

#include "device/emulator_discovery.h"
#include "engine/script_line.h"
#include "exit_codes.h"
#include "run_options.h"
#include "terminal.h"

namespace lingqiao {

struct HeadlessResult {
  int exitCode = kExitAllRan;  // a RunExitCode
  // After a stop some device threads were still inside an adb operation and were let go:
  // the caller must end the process without tearing anything down.
  bool threadsLeftRunning = false;
};

// "--device auto" stands for every emulator `search` finds. `readyWaitMs` bounds the wait for an emulator that is offline or
// still starting.
HeadlessResult RunHeadless(const RunOptions& options, TextSink& sink, StopFlag& stop,
                           const EmulatorSearch& search = EmulatorSearch(), int readyWaitMs = 60000);

}  // namespace lingqiao
