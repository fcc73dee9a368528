// What finding emulators reads from outside over any bytes: BlueStacks' conf, adb's device list,
// an adb server's answer and a port's answer to the handshake; then the merge of what they
// gave. An input is a conf, a zero byte, and the rest, read as each of the others.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "device/emulator_discovery.h"
#include "fuzz_check.h"

using namespace lingqiao;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputCursor input(data, size);
  const std::string conf(input.Piece('\0'));
  const std::string rest(input.Rest());

  const std::vector<int> confPorts = ParseBlueStacksConfPorts(conf);
  FUZZ_CHECK(confPorts.size() <= 64);
  FUZZ_CHECK(std::set<int>(confPorts.begin(), confPorts.end()).size() == confPorts.size());
  for (int port : confPorts) FUZZ_CHECK(port > 0 && port <= 65535);

  const std::vector<AdbDeviceEntry> devices = ParseAdbDevices(rest);
  for (const AdbDeviceEntry& device : devices) {
    FUZZ_CHECK(!device.serial.empty() && !device.state.empty());
    for (const std::string* word : {&device.serial, &device.state}) {
      for (char c : *word) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
    }
    FUZZ_CHECK(device.serial.back() != ':');
  }

  std::string text;
  if (ReadAdbHostAnswer(rest, text)) FUZZ_CHECK(rest.compare(0, 4, "OKAY") == 0 && text.size() + 8 <= rest.size());
  if (IsAdbHandshakeAnswer(rest)) FUZZ_CHECK(rest.size() >= 24);

  // Every port confirmed is one entry of its own, whatever adb's list says about it.
  const std::vector<int> confirmed = {5555, 16384, confPorts.empty() ? 7555 : confPorts[0]};
  const std::vector<FoundEmulator> found = MergeFoundEmulators(DefaultEmulatorPortRules(), confPorts, confirmed, devices);
  for (int port : confirmed) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    FUZZ_CHECK(std::count_if(found.begin(), found.end(), [&](const FoundEmulator& e) { return e.address == address; }) == 1);
  }
  for (const FoundEmulator& emulator : found) FUZZ_CHECK(emulator.sources != 0 && !emulator.address.empty());
  FUZZ_CHECK(found.size() <= confirmed.size() + devices.size());
  return 0;
}
