// lingqiao-run's work in process against lingqiao-sim and Debian's adb on a private server:
// --device auto over three simulated emulators, and emulators that are offline or still
// starting when the run connects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "adb_session.h"
#include "headless_run.h"
#include "junit_reader.h"
#include "run_options.h"
#include "text/encoding.h"
#include "recording_sink.h"

namespace lingqiao {
namespace {

using sim::testing::AdbSession;
using sim::testing::ReadFile;
namespace fs = std::filesystem;

using testing::RecordingSink;

// The run's adb (started by the client's console) talks to the session's private server with
// the session's HOME, as the session's own adb does.
class ReadyAndAuto : public ::testing::Test {
 protected:
  void UseServerOf(const AdbSession& session) {
    ::setenv("ANDROID_ADB_SERVER_PORT", std::to_string(session.ServerPort()).c_str(), 1);
    ::setenv("HOME", (session.Folder() / "home").c_str(), 1);
    for (const char* name : {"ADB_MDNS", "ADB_USB", "ADB_EMU"}) ::setenv(name, "0", 1);
  }
  std::string Script(const AdbSession& session) {
    const fs::path path = session.Folder() / "tap.Wexil";
    std::ofstream(path, std::ios::binary) << "屏幕点击(10,20)\r\n";
    return path.string();
  }
  RunOptions Options(const AdbSession& session, std::vector<std::string> devices) {
    RunOptions options;
    options.devices = std::move(devices);
    options.adbPath = "/usr/bin/adb";
    options.script = Script(session);
    options.junit = (session.Folder() / "report.xml").string();
    return options;
  }
  static bool Has(const std::string& text, const std::string& gbk) { return text.find(gbk) != std::string::npos; }
};

#define REQUIRE_SESSION(session)                                      \
  if (!AdbSession::AdbAvailable()) GTEST_SKIP() << "no /usr/bin/adb"; \
  ASSERT_TRUE((session).Ready()) << ReadFile((session).Folder() / "sim.err")

TEST_F(ReadyAndAuto, DeviceAutoRunsOnEveryEmulatorFoundAndTheReportSaysSo) {
  AdbSession session(3);
  REQUIRE_SESSION(session);
  UseServerOf(session);
  // The makers' rules laid over the simulator's ports.
  EmulatorSearch search;
  search.rules = {{"MuMu模拟器", session.Port(0), 32, 1},
                  {"夜神模拟器", session.Port(1), 1, 1},
                  {"逍遥模拟器", session.Port(2), 10, 1}};
  search.readBlueStacksConf = [] { return std::string(); };
  search.adbServerPort = session.ServerPort();
  const RunOptions options = Options(session, {"auto"});
  RecordingSink sink;
  StopFlag stop{false};
  const HeadlessResult result = RunHeadless(options, sink, stop, search);
  EXPECT_EQ(result.exitCode, 0) << sink.out << sink.err;
  EXPECT_TRUE(Has(sink.err, "--device auto：找到 3 个模拟器，在每一个上运行：")) << sink.err;
  EXPECT_TRUE(Has(sink.err, "\n  MuMu模拟器 " + session.Serial(0) + "（port rule）")) << sink.err;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Has(sink.out, "[" + session.Serial(i) + "] END：代码执行完毕")) << sink.out;
  }
  const std::string report = testing::ReadJUnitReport(options.junit);
  for (const auto& [i, brand] : {std::pair{0, "MuMu模拟器"}, std::pair{1, "夜神模拟器"}, std::pair{2, "逍遥模拟器"}}) {
    const std::string suite = "  testsuite errors=\"0\" failures=\"0\" name=\"" + session.Serial(i) + "\"";
    EXPECT_TRUE(Has(report, suite)) << report;
    EXPECT_TRUE(Has(report, "      property name=\"emulator\" value=\"" + GbkToUtf8(brand) + "\"")) << report;
  }
  EXPECT_TRUE(Has(report, "testsuites errors=\"0\" failures=\"0\" name=\"lingqiao-run\" skipped=\"0\" tests=\"3\"")) << report;
  EXPECT_TRUE(Has(report, "property name=\"device\" value=\"auto\"")) << report;
  EXPECT_TRUE(Has(report, "property name=\"found-by\" value=\"port rule\"")) << report;
}

TEST_F(ReadyAndAuto, DeviceAutoWithNothingFoundSaysWhatToDoAndFails) {
  AdbSession session(1);
  REQUIRE_SESSION(session);
  UseServerOf(session);
  EmulatorSearch nothing;
  nothing.rules = {};
  nothing.readBlueStacksConf = [] { return std::string(); };
  nothing.adbServerPort = session.ServerPort();  // no server yet: it lists nothing
  const RunOptions options = Options(session, {"auto"});
  RecordingSink sink;
  StopFlag stop{false};
  EXPECT_EQ(RunHeadless(options, sink, stop, nothing).exitCode, 1);
  EXPECT_TRUE(Has(sink.err, "--device auto：没有找到正在运行的模拟器")) << sink.err;
  EXPECT_TRUE(Has(sink.err, "开启ADB调试")) << sink.err;
  EXPECT_EQ(sink.out, "");
  const std::string report = testing::ReadJUnitReport(options.junit);
  EXPECT_TRUE(Has(report, "testsuite errors=\"1\" failures=\"0\" name=\"auto\"")) << report;
}

// One device, so the lines come without the address in front.
struct Waited {
  const char* name;
  std::vector<std::string> simArgs;
  int limitMs;
  int exitCode;
  std::vector<std::string> lines;  // in this order among the run's output lines
};

TEST_F(ReadyAndAuto, AnEmulatorNotReadyIsWaitedForOrGivenUpOn) {
  const Waited cases[] = {
      {"booting", {"--booting", "3000"}, 60000, 0,
       {"开启ADB服务成功，开始连接", "模拟器正在启动，等待…", "模拟器已就绪", "连接成功！", "START：开始执行代码",
        "END：代码执行完毕"}},
      {"offline", {"--offline", "4000"}, 60000, 0,
       {"开启ADB服务成功，开始连接", "模拟器尚未就绪（offline），等待…", "模拟器已就绪", "连接成功！",
        "END：代码执行完毕"}},
      {"the wait runs out", {"--booting", "60000"}, 1500, 1,
       {"模拟器正在启动，等待…", "模拟器在 2 秒内未就绪（sys.boot_completed 不为 1），不再等待",
        "连接模拟器端口：", " 失败"}},
  };
  for (const Waited& c : cases) {
    SCOPED_TRACE(c.name);
    AdbSession session(1, c.simArgs);
    REQUIRE_SESSION(session);
    UseServerOf(session);
    const RunOptions options = Options(session, {session.Serial(0)});
    RecordingSink sink;
    StopFlag stop{false};
    EXPECT_EQ(RunHeadless(options, sink, stop, EmulatorSearch(), c.limitMs).exitCode, c.exitCode) << sink.out << sink.err;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t found = sink.out.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << sink.out;
      at = found + line.size();
    }
    if (c.exitCode == 0) {
      // The tap reached the device once it was ready.
      bool tapped = false;
      for (const std::string& entry : session.Journal()) tapped = tapped || Has(entry, "input tap 10 20");
      EXPECT_TRUE(tapped);
    }
  }
}

// The emulator ends during the run (its process killed, as a crash or a closed window): the
// next line that goes to it fails at once, naming it and what adb said, the lines after it
// are not run, and the run fails; the minute adb's server keeps it offline is not waited out.
TEST_F(ReadyAndAuto, AnEmulatorThatEndsMidRunFailsTheLineAndTheRunAtOnce) {
  AdbSession session(1);
  REQUIRE_SESSION(session);
  UseServerOf(session);
  RunOptions options = Options(session, {session.Serial(0)});
  std::string script;
  for (int i = 1; i <= 10; ++i) script += "屏幕点击(" + std::to_string(i) + ",1)\r\n延时(300)\r\n";
  std::ofstream(options.script, std::ios::binary | std::ios::trunc) << script;
  RecordingSink sink;
  StopFlag stop{false};
  HeadlessResult result;
  std::thread run([&] { result = RunHeadless(options, sink, stop); });
  const auto tapped = [&](int x) {
    for (const std::string& entry : session.Journal()) {
      if (Has(entry, "input tap " + std::to_string(x) + " 1")) return true;
    }
    return false;
  };
  for (int i = 0; i < 1000 && !tapped(2); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(tapped(2)) << sink.out;
  session.StopSimulator();
  const auto stopped = std::chrono::steady_clock::now();
  run.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(20));
  EXPECT_EQ(result.exitCode, 1) << sink.out << sink.err;
  EXPECT_FALSE(Has(sink.out, "模拟器已就绪")) << sink.out;
  EXPECT_FALSE(Has(sink.out, "代码运行完成")) << sink.out;
  // "**错误：N行代码运行出错", then why, then the end.
  const size_t error = sink.out.find("行代码运行出错\n原因：模拟器 " + session.Serial(0) + " 已断开：adb ");
  ASSERT_NE(error, std::string::npos) << sink.out;
  EXPECT_TRUE(Has(sink.out.substr(error), "END：代码执行完毕")) << sink.out;
  EXPECT_FALSE(tapped(10));
  const std::string report = testing::ReadJUnitReport(options.junit);
  EXPECT_TRUE(Has(report, "testsuite errors=\"0\" failures=\"1\"")) << report;
  EXPECT_TRUE(Has(report, GbkToUtf8("已断开"))) << report;
}

// adb's server still lists an emulator that has ended, offline, for a minute: nothing listens at
// its port. The run does not connect to it ("连接成功！" would be a lie), and the search lists it
// not, so --device auto finds nothing to run on.
TEST_F(ReadyAndAuto, AStaleOfflineEntryIsNeitherConnectedNorFound) {
  AdbSession session(1);
  REQUIRE_SESSION(session);
  UseServerOf(session);
  ASSERT_TRUE(session.ConnectAll());
  session.StopSimulator();
  ASSERT_TRUE(session.WaitForState(0, "offline", 5000));

  const RunOptions options = Options(session, {session.Serial(0)});
  RecordingSink sink;
  StopFlag stop{false};
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(RunHeadless(options, sink, stop).exitCode, 1) << sink.out << sink.err;
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
  EXPECT_FALSE(Has(sink.out, "连接成功！")) << sink.out;
  EXPECT_FALSE(Has(sink.out, "START：")) << sink.out;
  EXPECT_TRUE(Has(sink.out, "连接模拟器端口：" + session.Serial(0) + " 失败\n模拟器 " + session.Serial(0) +
                                " 已断开：adb 的设备列表中它为 offline，而它的端口上已没有程序在监听")) << sink.out;

  EmulatorSearch search;
  search.rules = {{"MuMu模拟器", session.Port(0), 32, 1}};
  search.readBlueStacksConf = [] { return std::string(); };
  search.adbServerPort = session.ServerPort();
  EXPECT_TRUE(FindEmulators(search).empty());
  search.rules = {};  // a port no rule names is asked as well
  EXPECT_TRUE(FindEmulators(search).empty());
  RecordingSink autoSink;
  EXPECT_EQ(RunHeadless(Options(session, {"auto"}), autoSink, stop, search).exitCode, 1);
  EXPECT_TRUE(Has(autoSink.err, "--device auto：没有找到正在运行的模拟器")) << autoSink.err;
  ASSERT_TRUE(session.WaitForState(0, "offline", 1000));  // still listed all along
}

}  // namespace
}  // namespace lingqiao
