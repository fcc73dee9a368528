// lingqiao-run's exit codes, as the shell and a CI server read them. Every place the runner
// ends returns one of these.
#pragma once

namespace lingqiao {

enum RunExitCode : int {
  // Every device connected and ran every line; also --help, --version, and --list-emulators
  // that found an emulator.
  kExitAllRan = 0,
  // A line failed or a device did not connect; --device auto or --list-emulators found no
  // emulator.
  kExitFailed = 1,
  // Nothing could run: the command line, the files it names, an unreadable script, an adb
  // that could not be started, an internal error.
  kExitCannotRun = 2,
  // Stopped by Ctrl-C or Ctrl-Break (128 + SIGINT).
  kExitInterrupted = 130,
  // Stopped by a termination request (128 + SIGTERM).
  kExitTerminated = 143,
};

}  // namespace lingqiao
