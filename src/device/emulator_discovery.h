// Finding the emulators that run on this PC: their adb ports by each maker's rules (each port
// confirmed by adb's own handshake), BlueStacks' conf file, and the adb server's device list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/adb_output.h"

namespace lingqiao {

// One maker's ports: firstPort, firstPort + step, ... (`count` of them), adb over TCP on
// 127.0.0.1.
struct EmulatorPortRule {
  std::string brand;  // as users know the emulator (GBK)
  int firstPort = 0;
  int step = 0;
  int count = 1;
};

// The makers' rules as they stand today, a bounded number of instances each.
const std::vector<EmulatorPortRule>& DefaultEmulatorPortRules();

// Where an emulator was found; an emulator known to several sources has several.
enum EmulatorSource : unsigned {
  kFoundByPortRule = 1,
  kFoundInBlueStacksConf = 2,
  kFoundInAdbDevices = 4,
};
// "port rule", "BlueStacks conf", "adb devices", joined by "+".
std::string EmulatorSourceText(unsigned sources);

struct FoundEmulator {
  // The brands whose rules give the port, joined by "/" where several share it ("雷电模拟器/
  // BlueStacks/Android Studio 模拟器" for 5555); empty when no rule knows the port.
  std::string brand;
  // "127.0.0.1:PORT", or adb's serial where no port of this PC is known for it.
  std::string address;
  unsigned sources = 0;
  std::string adbState;  // the state adb's server gives it; empty when it is not in its list
};

// The text of BlueStacks 5's "bluestacks.conf" (in %ProgramData%\BlueStacks_nxt, by default
// C:\ProgramData); empty where there is none, and on systems other than Windows.
std::string ReadBlueStacksConf();
// The port of this PC an adb serial stands for: 127.0.0.1:P and localhost:P, and emulator-N,
// the name adb's server gives the emulator whose adb port is N + 1; 0 for any other serial.
int LocalPortOfSerial(std::string_view serial);

// ANDROID_ADB_SERVER_PORT when it holds a port, else adb's own 5037.
int DefaultAdbServerPort();

struct EmulatorSearch {
  std::vector<EmulatorPortRule> rules = DefaultEmulatorPortRules();
  // The text of BlueStacks' conf file; empty when there is none.
  std::function<std::string()> readBlueStacksConf = ReadBlueStacksConf;
  // The adb server asked for its device list; 0 leaves it unasked.
  int adbServerPort = DefaultAdbServerPort();
  int connectTimeoutMs = 300;
  int answerTimeoutMs = 500;
};

// Searches all sources side by side; emulators found by a port come first in the order of
// their ports, then the devices only adb's server knows, in its order. One search at a time
// in this process, so that no port is ever probed twice at once.
std::vector<FoundEmulator> FindEmulators(const EmulatorSearch& search = EmulatorSearch());

// The ports of "bst.instance.<name>.status.adb_port="N"" lines, in the order of the file,
// each once.
std::vector<int> ParseBlueStacksConfPorts(std::string_view conf);

// adb's CNXN message as a host sends it, checksum filled in for devices that still check it.
std::string AdbConnectMessage();
// True when `bytes` start with a whole CNXN or AUTH header: a device answering a host.
bool IsAdbHandshakeAnswer(std::string_view bytes);

// The request of an adb server's host service ("000chost:devices") and its answer's text: true
// with the text once an "OKAY" answer is whole.
std::string AdbHostRequest(std::string_view service);
bool ReadAdbHostAnswer(std::string_view bytes, std::string& text);

// The emulators of the confirmed ports and of adb's list, duplicates merged: an address of
// adb's list on a confirmed port (127.0.0.1:P, localhost:P, or emulator-N for port N + 1) adds
// to that port's entry. An entry of this PC that adb does not show as "device" (an emulator
// adb lost and keeps offline for a while) is left out unless its port answered.
std::vector<FoundEmulator> MergeFoundEmulators(const std::vector<EmulatorPortRule>& rules,
                                               const std::vector<int>& confPorts,
                                               const std::vector<int>& confirmedPorts,
                                               const std::vector<AdbDeviceEntry>& adbDevices);

}  // namespace lingqiao
