// The pure parts of finding emulators: the conf and device-list readers, adb's handshake and
// host messages, and how the sources' findings are merged.
#include "device/emulator_discovery.h"

#include <gtest/gtest.h>

#include <string>

namespace lingqiao {
namespace {

TEST(EmulatorDiscovery, BlueStacksConfGivesTheAdbPortOfEveryInstance) {
  // Shaped as BlueStacks 5 writes it: many keys per instance, CR LF, quoted values.
  const std::string conf =
      "bst.feature.rooting=\"0\"\r\n"
      "bst.instance.Nougat64.adb_port=\"5555\"\r\n"
      "bst.instance.Nougat64.status.adb_port=\"5555\"\r\n"
      "bst.instance.Pie64.status.adb_port=\"50347\"\r\n"
      "bst.instance.Pie64_1.status.adb_port=\"5565\"\r\n"
      "bst.instance.Rvc64.status.adb_port=\"\"\r\n"
      "bst.instance.Rvc64_2.status.adb_port=\"99999\"\r\n"
      "bst.instance.Rvc64_3.status.adb_port=\"12a\"\r\n"
      "bst.instance..status.adb_port=\"40000\"\r\n"
      "bst.instance.Pie64_2.status.adb_port=\"50347\"\r\n"
      "  bst.instance.X.status.adb_port=\"41000\"\n"
      "bst.instance.Pie64_3.status.adb_port=41001";
  EXPECT_EQ(ParseBlueStacksConfPorts(conf), (std::vector<int>{5555, 50347, 5565, 41001}));
  EXPECT_TRUE(ParseBlueStacksConfPorts("").empty());
  std::string many;
  for (int i = 0; i < 100; ++i) many += "bst.instance.P" + std::to_string(i) + ".status.adb_port=\"" + std::to_string(40000 + i) + "\"\n";
  EXPECT_EQ(ParseBlueStacksConfPorts(many).size(), 64u);
}

TEST(EmulatorDiscovery, AdbDeviceListAsPrintedAndAsTheServerAnswers) {
  // Captured from Debian's adb 29: the client's print, with the server's start-up notes.
  const std::string printed =
      "* daemon not running; starting now at tcp:5037\n"
      "* daemon started successfully\n"
      "List of devices attached\n"
      "emulator-5554\tdevice\n"
      "127.0.0.1:16384\toffline\n"
      "127.0.0.1:62001\tunauthorized\n"
      "\n";
  const std::vector<AdbDeviceEntry> devices = ParseAdbDevices(printed);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].serial, "emulator-5554");
  EXPECT_EQ(devices[0].state, "device");
  EXPECT_EQ(devices[1].state, "offline");
  EXPECT_EQ(devices[2].serial, "127.0.0.1:62001");
  EXPECT_EQ(devices[2].state, "unauthorized");
  // The server's "host:devices" text, "adb devices -l" words after the state, CR LF.
  const auto server = ParseAdbDevices("R58M123\tdevice usb:1-1 product:x model:y\r\n127.0.0.1:5555\tdevice");
  ASSERT_EQ(server.size(), 2u);
  EXPECT_EQ(server[0].serial, "R58M123");
  EXPECT_EQ(server[0].state, "device");
  EXPECT_EQ(server[1].serial, "127.0.0.1:5555");
  EXPECT_TRUE(ParseAdbDevices("List of devices attached\n\n").empty());
  // What else the adb program may print where its device list would be.
  EXPECT_TRUE(ParseAdbDevices("adb: error: failed to get feature set\nerror: protocol fault (couldn't read status)\n").empty());
  // Control characters inside a line make it no device line (the serial ends up in command lines).
  EXPECT_TRUE(ParseAdbDevices("127.0.0.1:5555\r&calc\tdevice\nemulator-5554\tdev\x1bice\n").empty());
}

TEST(EmulatorDiscovery, HandshakeMessageAndTheAnswersThatConfirmADevice) {
  const std::string hello = AdbConnectMessage();
  ASSERT_EQ(hello.size(), 24u + 7u);
  EXPECT_EQ(hello.substr(0, 4), "CNXN");
  EXPECT_EQ(hello.substr(24), std::string("host::\0", 7));
  // data_length 7, byte sum of the banner, magic = command ^ 0xffffffff.
  EXPECT_EQ(hello.substr(12, 4), std::string("\x07\0\0\0", 4));
  unsigned sum = 0;
  for (char c : std::string("host::")) sum += static_cast<unsigned char>(c);
  EXPECT_EQ(static_cast<unsigned char>(hello[16]) | static_cast<unsigned char>(hello[17]) << 8, sum);
  EXPECT_EQ(hello.substr(20, 4), std::string("\xbc\xb1\xa7\xb1", 4));
  // Our own message read as an answer: a device's CNXN looks the same.
  EXPECT_TRUE(IsAdbHandshakeAnswer(hello));
  std::string auth = "AUTH" + std::string("\x01\0\0\0\0\0\0\0\x14\0\0\0\0\0\0\0", 16) + "\xbe\xaa\xab\xb7";
  EXPECT_TRUE(IsAdbHandshakeAnswer(auth));
  EXPECT_FALSE(IsAdbHandshakeAnswer(auth.substr(0, 23)));
  std::string badMagic = auth;
  badMagic[23] = 'x';
  EXPECT_FALSE(IsAdbHandshakeAnswer(badMagic));
  std::string okay = hello;
  okay.replace(0, 4, "OKAY");
  EXPECT_FALSE(IsAdbHandshakeAnswer(okay));
  EXPECT_FALSE(IsAdbHandshakeAnswer("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"));
  EXPECT_FALSE(IsAdbHandshakeAnswer("HTTP/1.1 400 Bad Request\r\n\r\n"));
}

TEST(EmulatorDiscovery, HostRequestAndAnswer) {
  EXPECT_EQ(AdbHostRequest("host:devices"), "000chost:devices");
  EXPECT_EQ(AdbHostRequest(std::string(300, 'x')).substr(0, 4), "012c");
  std::string text;
  EXPECT_TRUE(ReadAdbHostAnswer("OKAY0017127.0.0.1:16384\tdevice\n", text));
  EXPECT_EQ(text, "127.0.0.1:16384\tdevice\n");
  EXPECT_TRUE(ReadAdbHostAnswer("OKAY0000", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ReadAdbHostAnswer("OKAY0017127.0.0.1", text));
  EXPECT_FALSE(ReadAdbHostAnswer("FAIL0004nope", text));
  EXPECT_FALSE(ReadAdbHostAnswer("OKAYzz00", text));
  EXPECT_FALSE(ReadAdbHostAnswer("OKA", text));
}

TEST(EmulatorDiscovery, SourceTexts) {
  EXPECT_EQ(EmulatorSourceText(kFoundByPortRule), "port rule");
  EXPECT_EQ(EmulatorSourceText(kFoundInBlueStacksConf), "BlueStacks conf");
  EXPECT_EQ(EmulatorSourceText(kFoundByPortRule | kFoundInAdbDevices), "port rule+adb devices");
  EXPECT_EQ(EmulatorSourceText(0), "");
}

TEST(EmulatorDiscovery, DefaultRulesKnowTheMakersPortsAndShareNoPortSilently) {
  const std::pair<int, std::string> cases[] = {
      {16384, "MuMu模拟器"}, {16416, "MuMu模拟器"}, {16417, "MuMu模拟器"}, {7555, "MuMu模拟器"},
      {62001, "夜神模拟器"}, {62026, "夜神模拟器"}, {21513, "逍遥模拟器"},  {6555, "天天模拟器"},
      {26944, "海马玩模拟器"},
      // 5555 and its neighbours belong to several makers: all of them are named.
      {5555, "雷电模拟器/BlueStacks/Android Studio 模拟器"}, {5557, "雷电模拟器/Android Studio 模拟器"},
      {5595, "BlueStacks"}, {5587, ""}};
  for (const auto& [port, brand] : cases) {
    EXPECT_EQ(MergeFoundEmulators(DefaultEmulatorPortRules(), {}, {port}, {}).at(0).brand, brand) << port;
  }
  // Bounded: no rule runs past a few dozen instances.
  size_t ports = 0;
  for (const EmulatorPortRule& rule : DefaultEmulatorPortRules()) {
    EXPECT_LE(rule.count, 16) << rule.brand;
    ports += static_cast<size_t>(rule.count);
  }
  EXPECT_LE(ports, 160u);
}

TEST(EmulatorDiscovery, MergeNamesEachEmulatorOnceWhateverFoundIt) {
  const std::vector<EmulatorPortRule> rules = {{"MuMu模拟器", 16384, 32, 4}, {"雷电模拟器", 5555, 2, 4}};
  const std::vector<int> conf = {50347, 5557};
  const std::vector<AdbDeviceEntry> adb = {
      {"127.0.0.1:16416", "device"},  // also found by its rule
      {"emulator-5554", "offline"},   // adb's name for the emulator at 5555
      {"127.0.0.1:5555", "device"},   // the same one again, connected by address
      {"localhost:40000", "device"},  // connected by another tool, no rule knows it
      {"emulator-5558", "device"},    // the adb server's own find; its port did not answer us
      {"R58M123", "unauthorized"},    // a phone on USB
  };
  const auto found = MergeFoundEmulators(rules, conf, {16416, 5555, 50347, 5557, 16384}, adb);
  struct Expected {
    std::string brand, address;
    unsigned sources;
    std::string state;
  };
  const Expected expected[] = {
      {"雷电模拟器", "127.0.0.1:5555", kFoundByPortRule | kFoundInAdbDevices, "device"},
      {"雷电模拟器/BlueStacks", "127.0.0.1:5557", kFoundByPortRule | kFoundInBlueStacksConf, ""},
      {"MuMu模拟器", "127.0.0.1:16384", kFoundByPortRule, ""},
      {"MuMu模拟器", "127.0.0.1:16416", kFoundByPortRule | kFoundInAdbDevices, "device"},
      {"BlueStacks", "127.0.0.1:50347", kFoundInBlueStacksConf, ""},
      {"", "127.0.0.1:40000", kFoundInAdbDevices, "device"},
      {"雷电模拟器", "emulator-5558", kFoundInAdbDevices, "device"},
      {"", "R58M123", kFoundInAdbDevices, "unauthorized"},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].brand, expected[i].brand) << i;
    EXPECT_EQ(found[i].address, expected[i].address) << i;
    EXPECT_EQ(found[i].sources, expected[i].sources) << i;
    EXPECT_EQ(found[i].adbState, expected[i].state) << i;
  }
  // An emulator adb lost and keeps offline for its minute, where nothing answers at its port, is
  // none to list; one offline whose port answered is; offline serials that are not of this PC
  // cannot be asked and stay.
  const auto stale = MergeFoundEmulators(rules, {}, {16448},
                                         {{"127.0.0.1:16416", "offline"}, {"127.0.0.1:16448", "offline"},
                                          {"emulator-5560", "offline"}, {"192.168.1.9:5555", "offline"}});
  ASSERT_EQ(stale.size(), 2u);
  EXPECT_EQ(stale[0].address, "127.0.0.1:16448");
  EXPECT_EQ(stale[0].adbState, "offline");
  EXPECT_EQ(stale[1].address, "192.168.1.9:5555");
  // A serial first known by its emulator- name takes the address once adb names that too.
  const auto late = MergeFoundEmulators(rules, {}, {}, {{"emulator-5556", "device"}, {"127.0.0.1:5557", "device"}});
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].address, "127.0.0.1:5557");
}

}  // namespace
}  // namespace lingqiao
