// adb-bridge beside Debian's adb: the same command lines against the same adb server and
// simulated device must print the same texts on the same streams and end with the same code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/file_system.h"
#include "simulated_emulators.h"
#include "test_process_posix.h"

namespace lingqiao {
namespace {

using ProgramResult = test_process::Result;
using Words = std::vector<std::string>;

// Runs the program `words` names first with the words after it.
ProgramResult RunWords(const Words& words, const test_process::Environment& environment = {}) {
  return test_process::RunProgram(words.front(), Words(words.begin() + 1, words.end()), {},
                                  {.env = environment, .timeoutMs = 60000});
}

std::string Bridge() { return ProgramFolder() + "/adb-bridge"; }

// Transfer rates and times differ from run to run; the byte counts stay.
std::string WithoutRates(const std::string& text) {
  static const std::regex rate(R"([0-9.]+ MB/s \(([0-9]+) bytes in [0-9.]+s\))");
  return std::regex_replace(text, rate, "RATE ($1 bytes)");
}

// `restore`, run by Debian's adb between the two, puts back the state the first run changed.
void ExpectSameAsAdb(const Words& words, const std::string& note = "", const Words& restore = {}) {
  Words adb = {"/usr/bin/adb"}, bridge = {Bridge()};
  adb.insert(adb.end(), words.begin(), words.end());
  bridge.insert(bridge.end(), words.begin(), words.end());
  const ProgramResult expected = RunWords(adb);
  if (!restore.empty()) {
    Words again = {"/usr/bin/adb"};
    again.insert(again.end(), restore.begin(), restore.end());
    RunWords(again);
  }
  const ProgramResult got = RunWords(bridge);
  std::string line;
  for (const std::string& w : words) line += w + " ";
  SCOPED_TRACE(line + note);
  EXPECT_EQ(WithoutRates(got.out), WithoutRates(expected.out));
  EXPECT_EQ(got.err, expected.err);
  EXPECT_EQ(got.exitCode, expected.exitCode);
}

class BridgeBesideAdb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Ready());
    folder_ = sim_.Folder();
    std::ofstream(folder_ / "a.apk") << "PK";
    std::ofstream(folder_ / "empty.apk");
  }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }

  SimulatedEmulators sim_{1};
  std::filesystem::path folder_;
};

TEST_F(BridgeBesideAdb, ServerAndDeviceCommands) {
  const std::string device = sim_.Address(0);
  ExpectSameAsAdb({"connect", device}, "first connect", {"disconnect", device});
  ExpectSameAsAdb({"connect", device}, "already connected");
  ExpectSameAsAdb({"connect", "127.0.0.1:1"}, "nothing listening");
  ExpectSameAsAdb({"connect"});
  ExpectSameAsAdb({"devices"});
  ExpectSameAsAdb({"start-server"}, "already running");
  ExpectSameAsAdb({"disconnect", "127.0.0.1:1"});
  ExpectSameAsAdb({"bogus"});
  ExpectSameAsAdb({"-s"});
}

TEST_F(BridgeBesideAdb, ShellCommands) {
  const std::string device = sim_.Address(0);
  RunWords({"/usr/bin/adb", "connect", device});
  const Words cases[] = {
      {"-s", device, "shell", "echo", "hi", "a  b"},
      {"-s", device, "shell", "input", "tap", "100", "200"},
      {"-s", device, "shell", "wm", "size"},
      {"-s", device, "shell", "pm", "list", "packages"},
      {"-s", device, "shell", "-x", "echo", "x"},
      {"-s", device, "shell", "-T", "ls"},
      {"-s", device, "shell", "echo it's"},
      {"-s", "127.0.0.1:1", "shell", "echo", "hi"},
  };
  for (const Words& words : cases) ExpectSameAsAdb(words);
  // Both taps reached the device.
  const auto effects = sim_.EffectsAfter(0, 1);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0], effects[1]);
  // The same without -s while one device is there, and with none.
  ExpectSameAsAdb({"shell", "echo", "one"});
  ExpectSameAsAdb({"disconnect", device}, "", {"connect", device});
  ExpectSameAsAdb({"shell", "echo", "none"});
}

TEST_F(BridgeBesideAdb, PullAndInstall) {
  const std::string device = sim_.Address(0);
  RunWords({"/usr/bin/adb", "connect", device});
  ExpectSameAsAdb({"-s", device, "shell", "screencap", "-p", "/sdcard/jt.png"});
  ExpectSameAsAdb({"-s", device, "pull", "/sdcard/jt.png", In("jt.png")});
  const auto pulledByBridge = std::filesystem::file_size(In("jt.png"));
  EXPECT_GT(pulledByBridge, 1000u);
  std::filesystem::create_directories(folder_ / "into");
  ExpectSameAsAdb({"-s", device, "pull", "/sdcard/jt.png", In("into")}, "into a folder");
  EXPECT_EQ(std::filesystem::file_size(folder_ / "into" / "jt.png"), pulledByBridge);
  ExpectSameAsAdb({"-s", device, "pull", "/sdcard/none.png", In("none.png")});
  EXPECT_FALSE(std::filesystem::exists(In("none.png")));
  ExpectSameAsAdb({"-s", device, "pull", "/sdcard/jt.png", In("no/such/folder/jt.png")});
  ExpectSameAsAdb({"-s", "127.0.0.1:1", "pull", "/sdcard/jt.png", In("x.png")});

  ExpectSameAsAdb({"-s", device, "install", "-r", In("a.apk")});
  ExpectSameAsAdb({"-s", device, "install", "-r", In("empty.apk")});
  ExpectSameAsAdb({"-s", device, "install", In("a.apk")}, "already there");
  ExpectSameAsAdb({"-s", device, "install", "-r", In("missing.apk")});
  ExpectSameAsAdb({"-s", device, "install", "-r", In("notes.txt")});
  ExpectSameAsAdb({"-s", "127.0.0.1:1", "install", "-r", In("a.apk")});
}

// With no server at the port, both start Debian's adb server and say so; kill-server ends it.
TEST(BridgeStartsServer, StartsAndKillsAsAdbDoes) {
  SimulatedEmulators sim(1);  // private HOME and environment
  ASSERT_TRUE(sim.Ready());
  for (const std::string& program : {std::string("/usr/bin/adb"), Bridge()}) {
    SCOPED_TRACE(program);
    const std::string port = std::to_string(AdbServerPort());
    const test_process::Environment env = {{"ANDROID_ADB_SERVER_PORT", port}};
    const ProgramResult started = RunWords({program, "start-server"}, env);
    EXPECT_EQ(started.err, "* daemon not running; starting now at tcp:" + port +
                               "\n* daemon started successfully\n");
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(RunWords({"/usr/bin/adb", "devices"}, env).out, "List of devices attached\n\n");
    const ProgramResult killed = RunWords({program, "kill-server"}, env);
    EXPECT_EQ(killed.err, "");
    EXPECT_EQ(killed.exitCode, 0);
    const ProgramResult again = RunWords({program, "kill-server"}, env);
    EXPECT_EQ(again.err, "cannot connect to daemon at tcp:" + port + ": Connection refused\n");
    EXPECT_EQ(again.exitCode, 0);
  }
}

TEST(BridgeVersion, NamesItselfAsInstalled) {
  const ProgramResult got = RunWords({Bridge(), "version"});
  EXPECT_EQ(got.out, "Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\nInstalled as " +
                         std::filesystem::canonical(Bridge()).string() + "\n");
  EXPECT_EQ(got.exitCode, 0);
}

}  // namespace
}  // namespace lingqiao
