// lingqiao-run, as a user runs it, when what it needs is not there: no adb it can run, a
// device that has not allowed this computer, a full disk for the screenshot and for the files
// it pulls. Each ends within the client's time-outs, with the exit code and the words that
// tell the user what to do.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "program_output.h"
#include "platform/file_system.h"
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

class ProgramFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Ready());
    script_ = (sim_.Folder() / "a.Wexil").string();
  }

  void WriteScript(const std::string& gbk) { WriteWholeFile(script_, gbk); }

  ProgramResult Run(const std::vector<std::string>& args, const Environment& environment = {}) {
    return test_process::RunProgram(LINGQIAO_RUN_PROGRAM, args, {}, {.env = environment, .timeoutMs = 60000});
  }

  SimulatedEmulators sim_{1};
  std::string script_;
};

TEST_F(ProgramFaults, AnAdbThatCannotRunIsNamedBeforeAnythingStarts) {
  const fs::path folder = sim_.Folder() / "Orvane";
  fs::create_directories(folder / "folder-adb" / "adb");
  std::ofstream(folder / "adb") << "#!/bin/sh\necho never\n";
  ::chmod((folder / "adb").c_str(), 0644);
  struct Case {
    const char* name;
    fs::path adb;
    std::string reason;
  } cases[] = {
      {"missing", folder / "missing" / "adb", U("文件不存在")},
      {"not executable", folder / "adb", U("没有执行权限")},
      {"a folder", folder / "folder-adb" / "adb", U("这是一个文件夹")},
  };
  WriteScript("模拟按键(3)\r\n");
  // No adb on the search path either: "adb" in a console line can only be the adb given.
  fs::create_directories(sim_.Folder() / "empty-path");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult r = Run({"--adb", c.adb.string(), "--device", sim_.Address(0), script_},
                              {{"PATH", (sim_.Folder() / "empty-path").string()}});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // What the user must put right, and where.
    EXPECT_TRUE(Contains(r.err, c.adb.string() + U("：") + c.reason)) << r.err;
    EXPECT_LT(r.seconds, 2.0);
    EXPECT_TRUE(sim_.Effects(0).empty());
  }
}

TEST_F(ProgramFaults, AnAdbThatRunsButStartsNoServerIsTriedTwiceAndNamed) {
  const fs::path adb = sim_.Folder() / "fake" / "adb";
  fs::create_directories(adb.parent_path());
  std::ofstream(adb) << "#!/bin/sh\nexit 1\n";
  fs::permissions(adb, fs::perms::owner_all);
  WriteScript("模拟按键(3)\r\n");
  const ProgramResult r = Run({"--adb", adb.string(), "--device", sim_.Address(0), script_});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{U("正在开启ADB服务"), U("ADB开启失败"),
                                                    U("正在开启ADB服务"), U("ADB开启失败")}));
  EXPECT_TRUE(Contains(r.err, U("：ADB服务未能开启，未运行"))) << r.err;
  EXPECT_TRUE(Contains(r.err, adb.string())) << r.err;
  // The interpreter's quick answer ends each attempt, not the 10 s limit of a cold start.
  EXPECT_LT(r.seconds, 10.0);
  EXPECT_TRUE(sim_.Effects(0).empty());
}

TEST(ProgramFaultsUnauthorized, ADeviceThatHasNotAllowedThisComputerIsNotRunOn) {
  SimulatedEmulators sim(1, {"--unauthorized"});
  ASSERT_TRUE(sim.Ready());
  const std::string script = (sim.Folder() / "a.Wexil").string();
  WriteWholeFile(script, "屏幕点击(1,1)\r\n");
  const ProgramResult r = test_process::RunProgram(LINGQIAO_RUN_PROGRAM, {"--device", sim.Address(0), script}, {}, {.timeoutMs = 60000});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{
                U("正在开启ADB服务"), U("开启ADB服务成功，开始连接"),
                U("连接模拟器端口：") + sim.Address(0) + U(" 失败"),
                U("模拟器未允许本机调试（unauthorized）：请在模拟器上允许USB调试，然后重新连接")}));
  EXPECT_TRUE(Contains(r.err, sim.Address(0) + U("：连接失败，未运行"))) << r.err;
  EXPECT_TRUE(sim.Effects(0).empty());
  EXPECT_LT(r.seconds, 15.0);
}

// A small tmpfs that is full, in a mount namespace of this test's own (the children share it);
// empty where this machine lets no test mount one.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    if (unshare(CLONE_NEWNS) != 0) return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (mount("lingqiao-full", folder_.c_str(), "tmpfs", 0, "size=128k") != 0) return;
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool Mounted() const { return mounted_; }
  // What is in the disk besides the filler.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder_)) {
      if (e.path().filename() != "filler") names.push_back(e.path().string());
    }
    return names;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST_F(ProgramFaults, AScreenshotThatCannotBeWrittenIsWarnedAboutAndNotLeftHalf) {
  WriteScript("屏幕点击(1,1)\r\n");
  FullDisk disk(sim_.Folder() / "full");
  struct Case {
    const char* name;
    std::string path;
    bool run;
  } cases[] = {
      {"/dev/full", "/dev/full", true},
      {"a full tmpfs", (sim_.Folder() / "full" / "shot.png").string(), disk.Mounted()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.run) {
      std::cout << "no tmpfs could be mounted here: the full tmpfs case is left out\n";
      continue;
    }
    const ProgramResult r = Run({"--device", sim_.Address(0), "--screenshot", c.path, script_});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, U("警告：无法写入截图文件 ") + c.path)) << r.err;
    EXPECT_LT(r.seconds, 20.0);
  }
  if (disk.Mounted()) {
    EXPECT_EQ(disk.Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(ProgramFaults, PulledFilesOnAFullDiskFailTheLineWithinTheTimeOut) {
  FullDisk disk(sim_.Folder() / "full");
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  WriteScript("屏幕点击(1,1)\r\n点击屏幕文本(设置)\r\n模拟按键(3)\r\n");
  const std::string shot = (sim_.Folder() / "shot.png").string();
  const ProgramResult r = Run({"--device", sim_.Address(0), "--screenshot", shot, script_},
                            {{"TMPDIR", (sim_.Folder() / "full").string()}});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, U("**错误：2行代码运行出错"))) << r.out;
  // Where the user must make room.
  EXPECT_TRUE(Contains(r.err, U("的截图为空，未写入 ") + shot + U("（临时文件夹 ") +
                                  (sim_.Folder() / "full").string() + U("/ 无法写入，磁盘可能已满）")))
      << r.err;
  EXPECT_FALSE(fs::exists(shot));
  // Connection, the dump's wait, the closing capture's wait: each within its 3 s.
  EXPECT_LT(r.seconds, 20.0);
  // The line before reached the device; the one after the failure did not run.
  EXPECT_EQ(sim_.Effects(0).size(), 1u);
  // Nothing of the client is left in the temporary folder.
  EXPECT_EQ(disk.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lingqiao
