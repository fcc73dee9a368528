// Finding emulators among simulated ones: lingqiao-sim on ports the rules name, a port that
// answers TCP but not adb, a device that never finishes its handshake, BlueStacks' conf, and
// Debian's adb server with devices connected.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adb_session.h"
#include "unused_port.h"
#include "device/emulator_discovery.h"
#include "device/emulator_probe.h"

namespace lingqiao {
namespace {

using sim::testing::AdbSession;
using sim::testing::ReadFile;

#define REQUIRE_SESSION(session)                                      \
  if (!AdbSession::AdbAvailable()) GTEST_SKIP() << "no /usr/bin/adb"; \
  ASSERT_TRUE((session).Ready()) << ReadFile((session).Folder() / "sim.err")

std::string Address(int port) { return "127.0.0.1:" + std::to_string(port); }

const FoundEmulator* Find(const std::vector<FoundEmulator>& found, const std::string& address) {
  const auto it = std::find_if(found.begin(), found.end(), [&](const FoundEmulator& e) { return e.address == address; });
  return it == found.end() ? nullptr : &*it;
}

EmulatorSearch SearchWithout(int adbServerPort) {
  EmulatorSearch search;
  search.readBlueStacksConf = [] { return std::string(); };
  search.adbServerPort = adbServerPort;
  return search;
}

// Rules shaped as MuMu's, Nox's and LDPlayer's, laid over ports of the system's choosing: the
// simulator's devices sit at the second MuMu instance, the second of two neighbouring Nox ports,
// and an LDPlayer port that BlueStacks' rule names too. The other ports of the rules are ones
// nothing of this test listens on (whatever else on the machine may).
TEST(EmulatorDiscoverySim, RulePortsAreConfirmedByAdbAndMergedWithAdbsList) {
  AdbSession session(4, {"--plain-port", "0"});
  REQUIRE_SESSION(session);
  AdbSession offline(1, {"--offline", "60000"});
  ASSERT_TRUE(offline.Ready());
  const int mumu = session.Port(0), nox = session.Port(1), ld = session.Port(2), other = session.Port(3);
  const int plain = session.PlainPorts().at(0);
  EmulatorSearch search = SearchWithout(session.ServerPort());
  search.rules = {{"MuMu模拟器", mumu - 32, 32, 3}, {"夜神模拟器", nox - 1, 1, 2},
                  {"雷电模拟器", ld, 2, 2},         {"BlueStacks", ld, 10, 1},
                  {"逍遥模拟器", plain, 10, 1},     {"夜神模拟器", offline.Port(), 0, 1}};
  // Two in adb's list, one of them on a rule port, one on none.
  ASSERT_EQ(session.Adb({"connect", session.Serial(0)}).out, "connected to " + session.Serial(0) + "\n");
  ASSERT_EQ(session.Adb({"connect", session.Serial(3)}).out, "connected to " + session.Serial(3) + "\n");

  const std::vector<FoundEmulator> found = FindEmulators(search);
  const struct {
    int port;
    std::string brand;
    unsigned sources;
    std::string state;
  } expected[] = {
      {mumu, "MuMu模拟器", kFoundByPortRule | kFoundInAdbDevices, "device"},
      {nox, "夜神模拟器", kFoundByPortRule, ""},
      {ld, "雷电模拟器/BlueStacks", kFoundByPortRule, ""},
      {other, "", kFoundInAdbDevices, "device"},
  };
  for (const auto& e : expected) {
    const FoundEmulator* emulator = Find(found, Address(e.port));
    ASSERT_NE(emulator, nullptr) << e.port;
    EXPECT_EQ(emulator->brand, e.brand) << e.port;
    EXPECT_EQ(emulator->sources, e.sources) << e.port;
    EXPECT_EQ(emulator->adbState, e.state) << e.port;
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const FoundEmulator& f) { return f.address == Address(e.port); }), 1);
  }
  // TCP without adb, and a handshake never answered, are no emulators.
  EXPECT_EQ(Find(found, Address(plain)), nullptr);
  EXPECT_EQ(Find(found, Address(offline.Port())), nullptr);
  // The found by port come in the order of their ports, before adb's own.
  std::vector<int> first{mumu, nox, ld};
  std::sort(first.begin(), first.end());
  std::vector<std::string> addresses;
  for (const FoundEmulator& e : found) addresses.push_back(e.address);
  const auto at = [&](int port) { return std::find(addresses.begin(), addresses.end(), Address(port)) - addresses.begin(); };
  EXPECT_LT(at(first[0]), at(first[1]));
  EXPECT_LT(at(first[1]), at(first[2]));
  EXPECT_LT(at(first[2]), at(other));
  // Nothing of the probes stays behind at the devices: adb's connection is the only one left.
  EXPECT_EQ(session.On(0, {"shell", "echo", "still"}).out, "still\n");
}

TEST(EmulatorDiscoverySim, BlueStacksConfPortsAreProbedAndStalePortsLeftOut) {
  AdbSession session(1);
  REQUIRE_SESSION(session);
  int stale = session.Port() + 1;
  while (!CanBindPort(stale)) ++stale;
  EmulatorSearch search = SearchWithout(0);
  search.rules = {};
  const std::string conf = "bst.instance.Pie64.status.adb_port=\"" + std::to_string(session.Port()) + "\"\r\n" +
                           "bst.instance.Pie64_1.status.adb_port=\"" + std::to_string(stale) + "\"\r\n";
  search.readBlueStacksConf = [&] { return conf; };
  const std::vector<FoundEmulator> found = FindEmulators(search);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].brand, "BlueStacks");
  EXPECT_EQ(found[0].address, session.Serial());
  EXPECT_EQ(EmulatorSourceText(found[0].sources), "BlueStacks conf");
}

TEST(EmulatorDiscoverySim, TheAdbServerIsAskedDirectlyAndNoneIsStarted) {
  AdbSession session(1);
  REQUIRE_SESSION(session);
  // No server yet: the search starts none.
  for (const FoundEmulator& emulator : FindEmulators(SearchWithout(session.ServerPort())))
    EXPECT_EQ(emulator.sources & kFoundInAdbDevices, 0u) << emulator.address;
  EXPECT_TRUE(CanBindPort(session.ServerPort()));
  ASSERT_TRUE(session.ConnectAll());
  EmulatorSearch search = SearchWithout(session.ServerPort());
  search.rules = {};
  const std::vector<FoundEmulator> found = FindEmulators(search);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, session.Serial());
  EXPECT_EQ(found[0].adbState, "device");
  // The server answered and still runs with its device.
  EXPECT_EQ(session.On(0, {"shell", "echo", "ok"}).out, "ok\n");
}

TEST(EmulatorDiscoverySim, APlainPortSaysTextThatIsNoAdbAnswer) {
  AdbSession session(1, {"--plain-port", "0"});
  REQUIRE_SESSION(session);
  const auto whole = [](std::string_view answer) { return answer.size() >= 24; };
  const std::vector<std::string> answers = ExchangeWithLocalPorts(
      {{session.PlainPorts().at(0), AdbConnectMessage(), whole, {}}, {session.Port(), AdbConnectMessage(), whole, {}}}, 300, 500);
  EXPECT_EQ(answers[0].substr(0, 13), "lingqiao-sim:");
  EXPECT_FALSE(IsAdbHandshakeAnswer(answers[0]));
  EXPECT_TRUE(IsAdbHandshakeAnswer(answers[1]));
}

// Whether anything listens at a port: what tells an emulator that has ended from one that is
// starting, while adb's server still lists both as offline.
TEST(EmulatorDiscoverySim, APortThatRefusesIsToldFromOneThatListens) {
  AdbSession session(1, {"--offline", "60000"});
  REQUIRE_SESSION(session);
  EXPECT_EQ(LocalPortState(session.Port(), 3000), PortState::kListening);  // listening, silent
  int free = session.Port() + 1;
  while (!CanBindPort(free)) ++free;
  EXPECT_EQ(LocalPortState(free, 3000), PortState::kRefused);
  const int port = session.Port();
  session.StopSimulator();
  EXPECT_EQ(LocalPortState(port, 3000), PortState::kRefused);
}

// The makers' own ports, where this machine has them free.
TEST(EmulatorDiscoverySim, TheRealRulePorts) {
  const int ports[] = {16384, 62001, 5557, 21503};
  for (int port : ports) {
    if (!CanBindPort(port)) GTEST_SKIP() << "127.0.0.1:" << port << " is taken on this machine";
  }
  AdbSession session(0, {"--port", "16384", "--port", "62001", "--port", "5557", "--plain-port", "21503"});
  REQUIRE_SESSION(session);
  const std::vector<FoundEmulator> found = FindEmulators(SearchWithout(session.ServerPort()));
  const std::pair<int, std::string> expected[] = {
      {16384, "MuMu模拟器"}, {62001, "夜神模拟器"}, {5557, "雷电模拟器/Android Studio 模拟器"}};
  for (const auto& [port, brand] : expected) {
    const FoundEmulator* emulator = Find(found, Address(port));
    ASSERT_NE(emulator, nullptr) << port;
    EXPECT_EQ(emulator->brand, brand);
    EXPECT_EQ(emulator->sources, kFoundByPortRule);
  }
  EXPECT_EQ(Find(found, Address(21503)), nullptr);
}

}  // namespace
}  // namespace lingqiao
