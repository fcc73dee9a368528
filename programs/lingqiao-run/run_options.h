// lingqiao-run's command line: what to run, on which emulators, with which adb.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/adb_client.h"

namespace lingqiao {

// "--device auto": every emulator found running on this PC.
inline constexpr std::string_view kAutoDevice = "auto";

struct RunOptions {
  std::vector<std::string> devices;  // in the order given ("auto" among them); empty means the default address
  std::string adbPath;               // empty means the adb beside the program
  std::string screenshot;            // empty means no file
  std::string junit;                 // the JUnit report's file; empty means none
  std::string script;
  // At the end of a run, each console line the device has still to carry out may take this long.
  int commandTimeoutMs = kDefaultCommandTimeoutMs;
  bool dryRun = false;
  bool strict = false;  // a line naming no command fails instead of passing
  // --pace done: each adb line waits until its command has ended, not for the fixed pauses.
  Pacing pace = Pacing::kPauses;
  bool listEmulators = false;  // print the emulators found and run nothing
  bool help = false;
  bool version = false;

  static constexpr int kDefaultCommandTimeoutMs = 30000;
};

// Reads the arguments (GBK, program name left out). False with a message (GBK) for an unknown
// option, a missing value (a value starting with "--" counts as missing unless given as
// "--name=value"), a device address that adb would not read as written, a repeated address, a
// wrong number of scripts or an adb whose file name is not adb's.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options,
                     std::string& error);

// Why `--device` cannot take this address (GBK), or empty text: accepted are "host:port" with a
// port from 1 to 65535 written without leading zeros, and adb's own serials of emulators
// ("emulator-5554"). adb reads the digits at the start of a port and drops the rest, and then
// "-s" names a device that does not exist: every line would "run" and reach nothing.
std::string DeviceAddressProblem(std::string_view address);

// What must hold of the files before anything starts (GBK message, or empty text): a given adb
// that exists and can be run, and a report and screenshots that are not the script itself.
std::string CheckRunFiles(const RunOptions& options);

// Where the capture of one device goes: the file itself for a single device; with several,
// the stem gets "-" and the address with ":" as "_" (shot.png -> shot-127.0.0.1_6555.png).
std::string ScreenshotPathFor(std::string_view file, std::string_view address, bool several);

// The --help text (GBK).
std::string UsageText();

// The --version line.
std::string VersionText();

}  // namespace lingqiao
