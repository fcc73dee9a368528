/*
 * Checks ParseRunOptions on whole command lines and ScreenshotPathFor on file names. The parser
 * accepts each option in both its spaced and its "=" form and takes exactly one script. Any
 * malformed line is refused with some error text. Each test builds a fresh RunOptions, except
 * HelpNeedsNoScript, which parses twice into one object to show that the second parse clears what
 * the first one set.
 */
#include "run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/startup.h"

namespace lingqiao {
namespace {

TEST(ParseRunOptions, AcceptsEveryOption) {
  // Built from AdbProgramFileName so that the last piece of the path is exactly adb's file name on
  // this platform, which the parser requires (see the "adb-29" case below).
  const std::string adb = std::string("/opt/x/") + std::string(AdbProgramFileName());
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--device", "127.0.0.1:6555", "--device=127.0.0.1:21503",
                               "--adb", adb, "--screenshot=shot.png", "--junit", "report.xml",
                               "--dry-run", "a.Wexil"},
                              options, error))
      << error;
  // Repeated --device values are collected in the order given, one from the spaced form and one
  // from the "=" form, and none is overwritten.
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
  // After "--" a leading dash no longer marks an option, so "-odd.Wexil" is taken as the script.
  ASSERT_TRUE(ParseRunOptions({"--", "-odd.Wexil"}, options, error));
  EXPECT_EQ(options.script, "-odd.Wexil");
  EXPECT_TRUE(options.devices.empty());
}

TEST(ParseRunOptions, HelpNeedsNoScript) {
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--help"}, options, error));
  EXPECT_TRUE(options.help);
  // The same options object is parsed again, and help comes back false, so each parse resets what
  // the one before it set.
  ASSERT_TRUE(ParseRunOptions({"--version"}, options, error));
  EXPECT_TRUE(options.version);
  EXPECT_FALSE(options.help);
}

TEST(ParseRunOptions, RefusesBadCommandLines) {
  // Each case must fail with a non-empty error; the wording of the error is not checked here.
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
  };
  for (const auto& args : cases) {
    RunOptions options;
    std::string error;
    std::string shown;
    // Brackets show the edges of each argument, so an empty argument is visible in the failure
    // message.
    for (const auto& a : args) shown += "[" + a + "]";
    EXPECT_FALSE(ParseRunOptions(args, options, error)) << shown;
    EXPECT_FALSE(error.empty()) << shown;
  }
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
  // With one device the name is unchanged. With several, "-" plus the address (its ':' turned into
  // '_') goes before the last extension of the file name. A dot in a folder name is ignored, and a
  // name whose only dot starts it, ".png", gets the address at its end.
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenshotPathFor(c.file, "127.0.0.1:6555", c.several), c.path) << c.file;
  }
}

}  // namespace
}  // namespace lingqiao
