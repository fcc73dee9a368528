// lingqiao-run --list-emulators as a user runs it, with a simulated MuMu instance on its real
// port and a service that is not adb on Nox's.

#include <gtest/gtest.h>

#include "adb_session.h"
#include "unused_port.h"
#include "test_process_posix.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {


TEST(LingqiaoRunListEmulators, PrintsTheFoundAndLeavesOutWhatIsNotAdb) {
  for (int port : {16416, 62025}) {
    if (!CanBindPort(port)) GTEST_SKIP() << "127.0.0.1:" << port << " is taken on this machine";
  }
  sim::testing::AdbSession session(0, {"--port", "16416", "--plain-port", "62025"});
  if (!sim::testing::AdbSession::AdbAvailable()) GTEST_SKIP() << "no /usr/bin/adb";
  ASSERT_TRUE(session.Ready());
  ASSERT_TRUE(session.ConnectAll());
  const test_process::Result result = test_process::RunProgram(
      LINGQIAO_RUN_PROGRAM, {"--list-emulators"}, {},
      {.env = {{"ANDROID_ADB_SERVER_PORT", std::to_string(session.ServerPort())}}, .timeoutMs = 20000});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Other emulators of this machine may be listed too; these two lines are about this test's.
  EXPECT_NE(result.out.find(GbkToUtf8("MuMu模拟器\t127.0.0.1:16416\tport rule+adb devices\n")), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("62025"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace lingqiao
