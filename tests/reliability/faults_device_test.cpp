// Faults met through Debian's adb and the simulator: a device that drops its connection, one
// that answers slowly, one that vanishes while a dump is awaited, and an adb server or an
// interpreter that dies under a run. Each run must end within the client's own time-outs, say
// what the runner says, and reach the device again where the device is there to be reached.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "device/adb_client.h"
#include "platform/file_system.h"
#include "engine/reporter.h"
#include "engine/script_line.h"
#include "engine/run_session.h"
#include "simulated_emulators.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string Tap(const SimulatedEmulators& sim, int x, int y) {
  return "{\"port\":" + std::to_string(sim.Ports().at(0)) + ",\"tap\":[" + std::to_string(x) + "," +
         std::to_string(y) + "]}";
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Waits until the first device's journal holds `effect`.
bool WaitForEffect(const SimulatedEmulators& sim, const std::string& effect, int limitMs = 10000) {
  for (int waited = 0; waited < limitMs; waited += 20) {
    if (Has(sim.Effects(0), effect)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A client that has started the server and connected to the first device. With a slow device
// the ten attempts may all come before adb's answer, so it tries on for a while.
std::unique_ptr<AdbClient> Connected(const SimulatedEmulators& sim) {
  auto adb = std::make_unique<AdbClient>();
  EXPECT_TRUE(adb->StartServer(SimulatedEmulators::AdbPath()));
  adb->SetDeviceAddress(sim.Address(0));
  bool connected = false;
  for (int i = 0; i < 5 && !connected; ++i) connected = adb->ConnectDevice();
  EXPECT_TRUE(connected);
  return adb;
}

// The interpreters this process has started and that still run (lingqiao-console's children
// of this test show up under the name the kernel keeps, cut to 15 bytes).
std::vector<pid_t> OwnInterpreters() {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(lingqiao-consol)") == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == getpid() && state != 'Z')
      pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

std::string Script(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(DeviceFaults, ADroppedConnectionComesBackAndTheRunGoesOn) {
  // The connection closes after the sixth service; adb connects again on its own.
  SimulatedEmulators sim(1, {"--drop-after", "6"});
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  Lines script;
  for (int i = 1; i <= 6; ++i) script.push_back("屏幕点击(" + std::to_string(i) + ",1)");
  script.push_back("延时(1500)");
  for (int i = 7; i <= 9; ++i) script.push_back("屏幕点击(" + std::to_string(i) + ",1)");
  RecordingReporter reporter(false);
  const auto began = Clock::now();
  const RunOutcome outcome = RunSession(*adb, reporter).Run(Script(script));
  EXPECT_LT(SecondsSince(began), 20);
  EXPECT_EQ(outcome.end, RunOutcome::End::kCompleted);
  EXPECT_EQ(reporter.RunStates().back(), "代码运行完成");
  EXPECT_EQ(reporter.OutputLines(), (Lines{"START：开始执行代码", "END：代码执行完毕"}));
  // What was sent while the device was away is lost; what comes after arrives.
  for (int i = 7; i <= 9; ++i) EXPECT_TRUE(WaitForEffect(sim, Tap(sim, i, 1), 3000)) << i;
}

TEST(DeviceFaults, ASlowDeviceAgainstTheCaptureAndDumpTimeOuts) {
  struct Case {
    const char* latency;
    bool inTime;
  } cases[] = {{"150", true}, {"1500", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("latency ") + c.latency);
    SimulatedEmulators sim(1, {"--latency", c.latency});
    ASSERT_TRUE(sim.Ready());
    auto adb = Connected(sim);

    auto began = Clock::now();
    const std::string png = adb->CaptureScreen();
    double seconds = SecondsSince(began);
    // Two console pauses and the pause before the pull, then at most the 3 s wait.
    EXPECT_LT(seconds, 3.0 + 1.0);
    if (c.inTime) {
      EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    } else {
      EXPECT_EQ(png, "");
      EXPECT_GT(seconds, 3.0);
    }

    // 点击屏幕文本 waits for the dump the same way; a dump too late is a failing line.
    began = Clock::now();
    EXPECT_EQ(ExecuteScriptLine(*adb, "点击屏幕文本(设置)"), c.inTime);
    seconds = SecondsSince(began);
    EXPECT_LT(seconds, 3.0 + 2.0);
  }
}

TEST(DeviceFaults, ADeviceGoneWhileTapTextWaitsForItsDumpFailsTheLine) {
  SimulatedEmulators sim(1, {"--latency", "400"});
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  RecordingReporter reporter(false);
  RunOutcome outcome;
  const auto began = Clock::now();
  std::thread run([&] { outcome = RunSession(*adb, reporter).Run(Script({"点击屏幕文本(设置)", "屏幕点击(1,1)"})); });
  // The dump's lines are in adb's hands now; the emulator goes away.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sim.KillSimulator();
  run.join();
  EXPECT_LT(SecondsSince(began), 3.0 + 2.0);
  EXPECT_EQ(outcome.end, RunOutcome::End::kFailed);
  EXPECT_EQ(outcome.lineNumber, 1);
  EXPECT_EQ(reporter.OutputLines(),
            (Lines{"START：开始执行代码", "**错误：1行代码运行出错", "原因：屏幕上没有找到文本：设置", "END：代码执行完毕"}));
  EXPECT_TRUE(reporter.RunStates().empty());

  // The client goes on answering, each operation within its own time.
  const auto after = Clock::now();
  EXPECT_EQ(adb->CaptureScreen(), "");
  EXPECT_FALSE(adb->TapText("设置"));
  EXPECT_LT(SecondsSince(after), 2 * (3.0 + 1.0));
}

TEST(DeviceFaults, TheAdbServerKilledMidRunIsStartedAgainAndLaterLinesArrive) {
  SimulatedEmulators sim(1);
  ASSERT_TRUE(sim.Ready());
  auto adb = Connected(sim);
  RecordingReporter reporter(false);
  RunOutcome outcome;
  std::thread run([&] {
    outcome = RunSession(*adb, reporter).Run(Script({"屏幕点击(1,1)", "延时(1500)", "屏幕点击(2,2)", "模拟按键(3)", "屏幕点击(3,3)"}));
  });
  ASSERT_TRUE(WaitForEffect(sim, Tap(sim, 1, 1)));
  const pid_t server = sim.AdbServerPid();
  ASSERT_GT(server, 0);
  kill(server, SIGKILL);
  run.join();
  EXPECT_EQ(outcome.end, RunOutcome::End::kCompleted);
  // The connect before the next tap starts a new server and connects the device to it.
  EXPECT_TRUE(WaitForEffect(sim, Tap(sim, 2, 2), 5000));
  EXPECT_TRUE(WaitForEffect(sim, Tap(sim, 3, 3), 5000));
  EXPECT_GT(sim.AdbServerPid(), 0);
  EXPECT_NE(sim.AdbServerPid(), server);
}

TEST(DeviceFaults, TheInterpreterEndedMidRunIsStartedAgainInAdbsFolder) {
  // Killed from outside, or ended by an "exit" that a script line ran through it.
  struct Case {
    const char* name;
    Lines script;
    bool kill;
  } cases[] = {
      {"killed", {"屏幕点击(1,1)", "延时(1000)", "屏幕点击(2,2)", "屏幕点击(3,3)"}, true},
      {"exit", {"屏幕点击(1,1)", "执行命令(exit)", "屏幕点击(2,2)", "屏幕点击(3,3)"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedEmulators sim(1);
    ASSERT_TRUE(sim.Ready());
    auto adb = Connected(sim);
    ASSERT_EQ(OwnInterpreters().size(), 1u);
    const pid_t first = OwnInterpreters()[0];
    RecordingReporter reporter(false);
    RunOutcome outcome;
    std::thread run([&] { outcome = RunSession(*adb, reporter).Run(Script(c.script)); });
    ASSERT_TRUE(WaitForEffect(sim, Tap(sim, 1, 1)));
    if (c.kill) kill(first, SIGKILL);
    run.join();
    EXPECT_EQ(outcome.end, RunOutcome::End::kCompleted);
    EXPECT_TRUE(WaitForEffect(sim, Tap(sim, 2, 2), 3000));
    EXPECT_TRUE(WaitForEffect(sim, Tap(sim, 3, 3), 3000));
    EXPECT_EQ(adb->ConsoleRestarts(), 1);
    const std::vector<pid_t> now = OwnInterpreters();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], first);
    // The new interpreter is in adb's folder, as StartServer left the first one.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(now[0]) + "/cwd"),
              std::filesystem::path(ProgramFolder()) / "Orvane");
  }
}

}  // namespace
}  // namespace lingqiao
