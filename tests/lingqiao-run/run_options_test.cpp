/*
 * Exercises the runner's command line. ParseRunOptions fills a RunOptions from a list of words and
 * reports any refusal through an error string, and DeviceAddressProblem judges one device address.
 * UsageText gives the platform's help, and ScreenshotPathFor names each device's screenshot. Some
 * tests parse twice into one RunOptions to show that fields such as help, strict and the command
 * timeout do not carry over. A refused command line must both return false and leave a non-empty
 * error.
 */
#include "run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/startup.h"

namespace lingqiao {
namespace {

TEST(ParseRunOptions, AcceptsEveryOption) {
  // AdbProgramFileName gives the platform's own adb file name, so this path passes the check that
  // refuses other names such as adb-29.
  const std::string adb = std::string("/opt/x/") + std::string(AdbProgramFileName());
  RunOptions options;
  std::string error;
  // Valued options appear both as a separate word and joined by equals, and devices collect in the
  // order given.
  ASSERT_TRUE(ParseRunOptions({"--device", "127.0.0.1:6555", "--device=127.0.0.1:21503",
                               "--adb", adb, "--screenshot=shot.png", "--junit", "report.xml",
                               "--dry-run", "a.Wexil"},
                              options, error))
      << error;
  EXPECT_EQ(options.devices, (std::vector<std::string>{"127.0.0.1:6555", "127.0.0.1:21503"}));
  EXPECT_EQ(options.adbPath, adb);
  EXPECT_EQ(options.screenshot, "shot.png");
  EXPECT_EQ(options.junit, "report.xml");
  EXPECT_TRUE(options.dryRun);
  EXPECT_EQ(options.script, "a.Wexil");
}

TEST(ParseRunOptions, ScriptAfterDoubleDashMayStartWithADash) {
  RunOptions options;
  std::string error;
  // After "--" no word is read as an option, so the script name may begin with a dash.
  ASSERT_TRUE(ParseRunOptions({"--", "-odd.Wexil"}, options, error));
  EXPECT_EQ(options.script, "-odd.Wexil");
  EXPECT_TRUE(options.devices.empty());
}

TEST(ParseRunOptions, HelpNeedsNoScript) {
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--help"}, options, error));
  EXPECT_TRUE(options.help);
  // Parsing again into the same object leaves help cleared, so the earlier parse does not carry
  // over.
  ASSERT_TRUE(ParseRunOptions({"--version"}, options, error));
  EXPECT_TRUE(options.version);
  EXPECT_FALSE(options.help);
}

TEST(ParseRunOptions, RefusesBadCommandLines) {
  // The refusals include a valued option followed by a word that starts with "--", a value given
  // to the --strict flag, and timeouts of 0, -5, 1s or 3600001.
  const std::vector<std::vector<std::string>> cases = {
      {},                                        // no script
      {"a.Wexil", "b.Wexil"},                    // two scripts
      {"--verbose", "a.Wexil"},                  // unknown option
      {"a.Wexil", "--device"},                   // value missing
      {"--device=", "a.Wexil"},                  // empty address
      {"--device", "1.2.3.4:5", "--device", "1.2.3.4:5", "a.Wexil"},  // the same emulator twice
      {"--adb", "/usr/bin/adb-29", "a.Wexil"},   // not adb's file name
      {"--adb", "/usr/bin/", "a.Wexil"},
      {"--screenshot", "", "a.Wexil"},
      {"--junit=", "a.Wexil"},
      {"a.Wexil", "--junit"},
      // A value that starts with "--" is the next option, its own value forgotten.
      {"--junit", "--dry-run", "a.Wexil"},
      {"--screenshot", "--junit", "r.xml", "a.Wexil"},
      {"--device", "--dry-run", "a.Wexil"},
      {"--strict=1", "a.Wexil"},
      {"--command-timeout", "0", "a.Wexil"},
      {"--command-timeout", "-5", "a.Wexil"},
      {"--command-timeout", "1s", "a.Wexil"},
      {"--command-timeout", "3600001", "a.Wexil"},
      // Options that run no script take no word besides.
      {"--version", "extra"},
      {"--help", "a.Wexil"},
      {"--list-emulators", "script.Wexil"},
      {"--list-emulators", "--", "script.Wexil"},
  };
  for (const auto& args : cases) {
    RunOptions options;
    std::string error;
    std::string shown;
    // Each word is bracketed so that empty words stay visible in the failure message, e.g.
    // [--junit=][a.Wexil].
    for (const auto& a : args) shown += "[" + a + "]";
    EXPECT_FALSE(ParseRunOptions(args, options, error)) << shown;
    EXPECT_FALSE(error.empty()) << shown;
  }
}

// Only the equals form lets a value begin with "--": junit gets "--dry-run" and dryRun stays
// false.
TEST(ParseRunOptions, AValueMayStartWithDashesWhenJoinedByEquals) {
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--junit=--dry-run", "--strict", "--command-timeout=250", "a.Wexil"}, options, error))
      << error;
  EXPECT_EQ(options.junit, "--dry-run");
  EXPECT_FALSE(options.dryRun);
  EXPECT_TRUE(options.strict);
  EXPECT_EQ(options.commandTimeoutMs, 250);
  // Parsing a script alone brings strict and commandTimeoutMs back to their defaults.
  ASSERT_TRUE(ParseRunOptions({"a.Wexil"}, options, error));
  EXPECT_FALSE(options.strict);
  EXPECT_EQ(options.commandTimeoutMs, RunOptions::kDefaultCommandTimeoutMs);
}

// adb reads a port's leading digits and drops the rest ("17701x" connects to 17701, and then
// "-s 127.0.0.1:17701x" names no device), so only what it reads as written is let through.
TEST(DeviceAddressProblem, TakesHostAndPortOrAnEmulatorSerial) {
  // Accepted forms are a host with a port from 1 to 65535, an IPv6 address in brackets with a
  // port, or an emulator serial.
  for (const char* good : {"127.0.0.1:6555", "127.0.0.1:1", "127.0.0.1:65535", "localhost:5555",
                           "my-pc.lan:21503", "[::1]:5555", "emulator-5554", "emulator-5682"}) {
    EXPECT_EQ(DeviceAddressProblem(good), "") << good;
  }
  // Each refused address must also fail the whole parse, with an error that quotes the address as
  // given.
  for (const char* bad : {"127.0.0.1:17701x", "127.0.0.1:17701;touch /tmp/x", "127.0.0.1:0",
                          "127.0.0.1:65536", "127.0.0.1:99999999999", "127.0.0.1:06555",
                          "127.0.0.1:+6555", "127.0.0.1: 6555", "127.0.0.1:", ":6555", "127.0.0.1",
                          "127.0.0.1:6555 ", "a b:5555", "-x:5555", "127.0.0.1;x:5555", "host..a:5555",
                          "::1:5555", "emulator-", "emulator-5554x", "emulator-0", "Emulator-5554",
                          "Auto", "127.0.0.1:６５５５"}) {
    EXPECT_NE(DeviceAddressProblem(bad), "") << bad;
    RunOptions options;
    std::string error;
    EXPECT_FALSE(ParseRunOptions({"--device", bad, "a.Wexil"}, options, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

// "auto" is no address but the word for every emulator found; beside given addresses too.
TEST(DeviceAddressProblem, AutoIsTakenAsTheWordForEveryEmulatorFound) {
  // "auto" is refused as an address, yet the parser accepts it as a device entry, keeps it in
  // order beside real addresses, and refuses it when given twice.
  EXPECT_NE(DeviceAddressProblem("auto"), "");
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--device", "auto", "--device=127.0.0.1:6555", "a.Wexil"}, options, error)) << error;
  EXPECT_EQ(options.devices, (std::vector<std::string>{"auto", "127.0.0.1:6555"}));
  EXPECT_FALSE(ParseRunOptions({"--device", "auto", "--device", "auto", "a.Wexil"}, options, error));
  EXPECT_NE(UsageText().find("auto"), std::string::npos);
}

// The help as each platform has it: Windows has no SIGTERM, so no exit code 143 there; the
// dry run's paragraph tells that screen lines are described; sentences are not cut mid-phrase.
TEST(UsageText, FitsItsPlatform) {
  // The help text is built per platform, so each branch checks only the exit codes that platform
  // can give.
  const std::string usage = UsageText();
#ifdef _WIN32
  EXPECT_EQ(usage.find("SIGTERM"), std::string::npos);
  EXPECT_EQ(usage.find("  143  "), std::string::npos);
  EXPECT_NE(usage.find("  130  按了 Ctrl-C 或 Ctrl-Break："), std::string::npos);
#else
  EXPECT_NE(usage.find("  143  收到 SIGTERM：与 Ctrl-C 相同\n"), std::string::npos);
#endif
  EXPECT_NE(usage.find("以“试运行：”开头的说明"), std::string::npos);
  EXPECT_NE(usage.find("NUL 字节的行，以及写给控制台的命令超过 8191 个字符"), std::string::npos);
}

TEST(ScreenshotPathFor, SeveralDevicesGetTheAddressInTheStem) {
  struct Case {
    const char* file;
    bool several;
    const char* path;
  } cases[] = {
      {"shot.png", false, "shot.png"},
      {"shot.png", true, "shot-127.0.0.1_6555.png"},
      {"out.d/shot", true, "out.d/shot-127.0.0.1_6555"},
      {"out/shot.tar.png", true, "out/shot.tar-127.0.0.1_6555.png"},
      {"out/.png", true, "out/.png-127.0.0.1_6555"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenshotPathFor(c.file, "127.0.0.1:6555", c.several), c.path) << c.file;
  }
}

}  // namespace
}  // namespace lingqiao
