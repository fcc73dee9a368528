// lingqiao-run under bad input and slow devices, as a CI user and an adversary run it: the real
// program, Debian's adb on a private server and the simulator, whose journal witnesses what
// reached the device. Nothing written may be lost, nothing may hang, and no run that lost
// something may end as a success.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_output.h"
#include "device/adb_output.h"
#include "platform/console_command.h"
#include "platform/file_system.h"
#include "junit_reader.h"
#include "simulated_emulators.h"
#include "test_process_posix.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

namespace fs = std::filesystem;
using test_process::Environment;
using ProgramResult = test_process::Result;

using testing::Contains;
using testing::Lines;
using testing::U;

size_t CountOf(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return Contains(l, part); }));
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class RunnerInput : public ::testing::Test {
 protected:
  explicit RunnerInput(std::vector<std::string> simArgs = {}) : sim_(1, simArgs) {}

  void SetUp() override {
    ASSERT_TRUE(sim_.Ready());
    script_ = (sim_.Folder() / "a.Wexil").string();
  }

  void WriteScript(const std::string& gbk) { WriteWholeFile(script_, gbk); }

  // Connected before the run: a device slower than the client's ten attempts still connects.
  void ConnectAhead() { RunCommandOnce(SimulatedEmulators::AdbPath() + " connect " + sim_.Address(0)); }

  ProgramResult Run(const std::vector<std::string>& args, const Environment& environment = {},
                    const std::function<int(const std::string&)>& onOutput = nullptr) {
    return test_process::RunProgram(LINGQIAO_RUN_PROGRAM, args, {},
                                    {.env = environment, .timeoutMs = 120000, .onOutput = onOutput});
  }

  SimulatedEmulators sim_;
  std::string script_;
};

class SlowDevice : public RunnerInput {
 protected:
  SlowDevice() : RunnerInput({"--latency", "1000"}) {}
};

// Every adb command takes a second or more here, while the client writes one every 100 ms: at
// the end of the script the console still holds most of it.
TEST_F(SlowDevice, EveryLineReachesTheDeviceBeforeTheEndAndTheScreenshot) {
  WriteScript("屏幕点击(1,1)\r\n屏幕点击(2,2)\r\n屏幕点击(3,3)\r\n屏幕点击(4,4)\r\n屏幕点击(5,5)\r\n");
  const fs::path report = sim_.Folder() / "report.xml";
  size_t taps = 0;
  for (const bool screenshot : {false, true}) {
    SCOPED_TRACE(screenshot ? "with a screenshot" : "without a screenshot");
    const fs::path shot = sim_.Folder() / "shot.png";
    std::vector<std::string> args = {"--device", sim_.Address(0), "--junit", report.string(), script_};
    if (screenshot) args.insert(args.begin(), {"--screenshot", shot.string()});
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Looked at when the program has ended, not waited for.
    EXPECT_EQ(CountOf(sim_.Effects(0), "\"tap\""), taps + 5);
    taps = CountOf(sim_.Effects(0), "\"tap\"");
    EXPECT_EQ(Lines(r.out).back(), U("END：代码执行完毕"));
    if (screenshot) {
      EXPECT_TRUE(IsWholePng(FileBytes(shot))) << r.err;
    }
    EXPECT_TRUE(Contains(testing::ReadJUnitReport(report.string()), "failures=\"0\"")) << r.err;
  }
}

class SlowerThanTheTimeOut : public RunnerInput {
 protected:
  SlowerThanTheTimeOut() : RunnerInput({"--latency", "3000"}) {}
};

TEST_F(SlowerThanTheTimeOut, TheRunFailsNamingTheLineTheConsoleWasOn) {
  ConnectAhead();
  WriteScript("屏幕点击(1,1)\r\n屏幕点击(2,2)\r\n屏幕点击(3,3)\r\n");
  const fs::path shot = sim_.Folder() / "shot.png";
  const fs::path report = sim_.Folder() / "report.xml";
  const ProgramResult r = Run({"--device", sim_.Address(0), "--command-timeout", "300", "--screenshot",
                             shot.string(), "--junit", report.string(), script_});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_LT(CountOf(sim_.Effects(0), "\"tap\""), 3u);
  // Which line, why, and the time allowed (in milliseconds, as given), in the summary and the
  // report.
  const std::string why = U("内（--command-timeout 300 毫秒 × ");
  EXPECT_TRUE(Contains(r.err, U("运行小结：\n  ") + sim_.Address(0) + U("：第"))) << r.err;
  EXPECT_TRUE(Contains(r.err, why)) << r.err;
  const std::string read = testing::ReadJUnitReport(report.string());
  EXPECT_TRUE(Contains(read, "type=\"console\"")) << read;
  EXPECT_TRUE(Contains(read, why)) << read;
  // The log says where it failed and why, as for any failing line, then ends; no capture
  // queues behind the waiting lines.
  const std::vector<std::string> out = Lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_TRUE(Contains(out[out.size() - 3], U("行代码运行出错"))) << r.out;
  EXPECT_EQ(out[out.size() - 2].rfind(U("原因：控制台在 "), 0), 0u) << r.out;
  EXPECT_TRUE(Contains(out[out.size() - 2], why)) << r.out;
  EXPECT_EQ(out.back(), U("END：代码执行完毕"));
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_TRUE(Contains(r.err, U("未截图"))) << r.err;
  EXPECT_LT(r.seconds, 30.0);
}

// Lines the console cannot carry as written fail at once, and nothing of them reaches the
// device; the dry run shows the same.
TEST_F(RunnerInput, LinesThatCannotBeSentFailAtOnce) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> options;
    std::string said;
  } cases[] = {
      {"100 KB of text", "文本输入(" + std::string(100000, 'a') + ")", {}, "8191"},
      {"1 MB of text", "文本输入(" + std::string(1000000, 'a') + ")", {}, "8191"},
      {"a console line over the limit", "执行命令(echo " + std::string(8200, 'b') + ")", {}, "8191"},
      {"a NUL byte", std::string("文本输入(ab") + '\0' + "cd)", {}, "NUL"},
      {"a NUL byte in an adb line", std::string("执行命令(adb shell input text a") + '\0' + "b)", {}, "NUL"},
      {"a typo with --strict", "屏幕点机(1,2)", {"--strict"}, U("“屏幕点机”不是已知的命令（--strict）")},
      {"no name with --strict", "屏幕点击 (1,2)", {"--strict"}, U("“(”前没有命令名（--strict）")},
  };
  size_t effects = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScript("模拟按键(3)\r\n" + c.line + "\r\n模拟按键(4)\r\n");
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(dry ? "dry run" : "real run");
      std::vector<std::string> args = c.options;
      if (dry) args.push_back("--dry-run");
      args.insert(args.end(), {"--device", sim_.Address(0), script_});
      const ProgramResult r = Run(args);
      EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
      EXPECT_TRUE(Contains(r.out, U("**错误：2行代码运行出错"))) << r.out;
      EXPECT_TRUE(Contains(r.err, U("：第2行：")) && Contains(r.err, c.said)) << r.err;
      EXPECT_FALSE(Contains(r.out, "keyevent 4"));
      EXPECT_FALSE(Contains(r.out, "> adb -s " + sim_.Address(0) + " shell input text"));
      EXPECT_LT(r.seconds, 20.0);
    }
    const std::vector<std::string> now = sim_.EffectsAfter(0, effects);
    ASSERT_EQ(now.size(), effects + 1) << "only line 1 reached the device";
    EXPECT_TRUE(Contains(now.back(), "\"key\":3")) << now.back();
    effects = now.size();
  }
}

TEST_F(RunnerInput, ANameThatIsNoCommandPassesWithAWarning) {
  WriteScript("模拟按键(3)\r\n屏幕点机(1,2)\r\n模拟按键(4)\r\n");
  const ProgramResult r = Run({"--device", sim_.Address(0), script_});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(Contains(r.err, U("警告：第2行的“屏幕点机”不是已知的命令"))) << r.err;
  const std::vector<std::string> effects = sim_.EffectsAfter(0, 1);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_TRUE(Contains(effects[1], "\"key\":4"));
}

// What would overwrite the script, misread an option or reach no device is refused before
// anything starts: no output, no connection, the script as it was.
TEST_F(RunnerInput, WhatWouldLoseOrMisdirectIsRefusedBeforeAnythingStarts) {
  const std::string body = "屏幕点击(1,1)\r\n";
  WriteScript(body);
  const fs::path folder = sim_.Folder();
  fs::create_directories(folder / "sub");
  fs::create_symlink(script_, folder / "link.Wexil");
  fs::create_hard_link(script_, folder / "hard.Wexil");
  std::ofstream(folder / "plain-adb") << "#!/bin/sh\necho never\n";
  fs::create_directories(folder / "adb-folder" / "adb");
  const std::string address = sim_.Address(0);
  const std::string other = (folder / "sub" / ".." / "a.Wexil").string();
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--junit", script_}, "--junit"},
      {{"--junit", other}, "--junit"},
      {{"--junit", (folder / "link.Wexil").string()}, "--junit"},
      {{"--junit", (folder / "hard.Wexil").string()}, "--junit"},
      {{"--screenshot", other}, "--screenshot"},
      {{"--device", "127.0.0.1:6555", "--screenshot", (folder / "a.Wexil").string()}, "--screenshot"},
      {{"--junit", "--dry-run"}, "--junit=--dry-run"},
      {{"--screenshot", "--device", address}, "--screenshot"},
      {{"--adb", "/nonexistent/adb"}, "/nonexistent/adb"},
      {{"--adb", (folder / "adb-folder" / "adb").string()}, U("文件夹")},
      {{"--device", address + "x"}, address + "x"},
      {{"--device", address + ";touch " + (folder / "touched").string()}, address + ";touch"},
      {{"--device", "127.0.0.1:0" + std::to_string(sim_.Ports()[0])}, U("前导 0")},
  };
  for (Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    c.args.push_back(script_);
    const ProgramResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
    EXPECT_EQ(FileBytes(script_), body);
  }
  EXPECT_FALSE(fs::exists("--dry-run"));
  EXPECT_FALSE(fs::exists(folder / "touched"));
  EXPECT_EQ(sim_.Journal(), std::vector<std::string>{});
}

// 安装应用 passes only when adb said the package was installed: a file that is not there fails
// before anything is sent, a file the device's package manager refuses fails with adb's words.
TEST_F(RunnerInput, AnInstallPassesOnlyWhenAdbSaysSuccess) {
  const fs::path folder = sim_.Folder();
  std::ofstream(folder / "lingqiaodemo.apk", std::ios::binary) << "PK" << std::string(5000, 'k');
  std::ofstream(folder / "notes.apk", std::ios::binary) << "no zip at all";
  struct Case {
    std::string apk;
    int exitCode;
    std::string said;  // in the reason on standard output
  } cases[] = {
      {(folder / "missing.apk").string(), 1, U("原因：安装包文件不存在：") + (folder / "missing.apk").string()},
      {(folder / "notes.apk").string(), 1,
       U("原因：安装失败，adb 回答：Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed parse during installPackageLI")},
      {(folder / "lingqiaodemo.apk").string(), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apk);
    const size_t journalBefore = sim_.Journal().size();
    WriteScript("安装应用(" + NativeToGbk(c.apk) + ")\r\n模拟按键(3)\r\n");
    const ProgramResult r = Run({"--device", sim_.Address(0), script_});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    const std::vector<std::string> journal = sim_.Journal();
    const std::vector<std::string> after(journal.begin() + static_cast<long>(journalBefore), journal.end());
    if (c.exitCode == 0) {
      EXPECT_EQ(CountOf(after, "\"install\":\"lingqiaodemo\""), 1u);
      continue;
    }
    EXPECT_TRUE(Contains(r.out, U("**错误：1行代码运行出错"))) << r.out;
    EXPECT_TRUE(Contains(r.out, c.said)) << r.out;
    EXPECT_EQ(CountOf(after, "\"key\""), 0u);  // the run stopped at the install
    EXPECT_EQ(CountOf(after, "\"install\""), 0u);
  }
  // Nothing at all went to the device for the missing file: not even the push.
  EXPECT_EQ(CountOf(sim_.Journal(), "missing.apk"), 0u);
}

class Interrupted : public RunnerInput {
 protected:
  Interrupted() : RunnerInput({"--latency", "1500"}) {}
};

// A signal that comes while a device is inside a UI dump on a slow device: the program ends
// without that thread, so it must clean up after the client itself.
TEST_F(Interrupted, TheSignalIsNamedNoEndLineAndNoTemporaryFolderIsLeft) {
  ConnectAhead();
  WriteScript("点击屏幕文本(设置)\r\n模拟按键(3)\r\n");
  struct Case {
    int signal;
    int exitCode;
    const char* name;
    const char* notName;
  } cases[] = {{SIGTERM, 143, "SIGTERM", "Ctrl-C"}, {SIGINT, 130, "Ctrl-C", "SIGTERM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path temp = sim_.Folder() / ("temp-" + std::string(c.name));
    fs::create_directories(temp);
    const fs::path report = sim_.Folder() / "report.xml";
    const ProgramResult r = Run({"--device", sim_.Address(0), "--junit", report.string(), script_},
                              {{"TMPDIR", temp.string()}}, [&](const std::string& out) {
                                return Contains(out, U("START：")) ? c.signal : 0;
                              });
    // Nothing the program started runs on after it (an adb client, or its console running the
    // lines still queued there, which would start a server again once this test's is gone);
    // only an adb server may, which is not the program's to end.
    std::string running;
    for (const int pid : test_process::ProcessesLeftWith("TMPDIR=" + temp.string())) {
      const std::string line = test_process::CommandLineOf(pid);
      if (line.find(" fork-server ") != std::string::npos) continue;
      running += line + "\n";
      kill(pid, SIGKILL);
    }
    EXPECT_EQ(running, "");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, U("已中断（") + c.name + U("）"))) << r.err;
    EXPECT_FALSE(Contains(r.err, c.notName)) << r.err;
    EXPECT_FALSE(Contains(r.out, U("END："))) << r.out;
    EXPECT_LT(r.seconds - r.signalSeconds, 2.0);
    EXPECT_TRUE(Contains(testing::ReadJUnitReport(report.string()), U("skipped message=\"已中断（") + c.name))
        << testing::ReadJUnitReport(report.string());
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(temp)) left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
  EXPECT_EQ(CountOf(sim_.Effects(0), "\"key\""), 0u);
}

}  // namespace
}  // namespace lingqiao
