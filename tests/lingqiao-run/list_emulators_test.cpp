// lingqiao-run --list-emulators in process: the option, the lines, and the case of none.
#include "list_emulators.h"

#include <gtest/gtest.h>

#include "run_options.h"
#include "recording_sink.h"

namespace lingqiao {
namespace {

using testing::RecordingSink;

// Parsing succeeds with no script at all, and the usage text must name the option.
TEST(ListEmulators, TheOptionNeedsNoScript) {
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--list-emulators"}, options, error)) << error;
  EXPECT_TRUE(options.listEmulators);
  EXPECT_TRUE(options.script.empty());
  EXPECT_NE(UsageText().find("--list-emulators"), std::string::npos);
}

TEST(ListEmulators, OneLinePerEmulatorWithBrandAddressAndSource) {
  const std::vector<FoundEmulator> found = {
      {"MuMu模拟器", "127.0.0.1:16416", kFoundByPortRule | kFoundInAdbDevices, "device"},
      {"雷电模拟器/BlueStacks/Android Studio 模拟器", "127.0.0.1:5555", kFoundByPortRule, ""},
      {"BlueStacks", "127.0.0.1:50347", kFoundInBlueStacksConf, ""},
      {"", "R58M123", kFoundInAdbDevices, "unauthorized"},
  };
  // Each line joins brand, address and sources with tabs. Two source flags join with "+", an empty
  // brand prints as "-", and the adb state (device, unauthorized) is left out.
  EXPECT_EQ(EmulatorListText(found),
            "MuMu模拟器\t127.0.0.1:16416\tport rule+adb devices\n"
            "雷电模拟器/BlueStacks/Android Studio 模拟器\t127.0.0.1:5555\tport rule\n"
            "BlueStacks\t127.0.0.1:50347\tBlueStacks conf\n"
            "-\tR58M123\tadb devices\n");
}

TEST(ListEmulators, NoneFoundExitsWithOneAndSaysWhatToDo) {
  // With no rules, an empty conf text and server port 0, the search is given nothing to find.
  EmulatorSearch nothing;
  nothing.rules = {};
  nothing.readBlueStacksConf = [] { return std::string(); };
  nothing.adbServerPort = 0;
  RecordingSink sink;
  // Finding none gives exit code 1 and an empty out, and the hint goes to err.
  EXPECT_EQ(ListEmulators(sink, nothing), 1);
  EXPECT_EQ(sink.out, "");
  EXPECT_NE(sink.err.find("没有找到正在运行的模拟器"), std::string::npos);
  EXPECT_NE(sink.err.find("开启ADB调试"), std::string::npos);
}

}  // namespace
}  // namespace lingqiao
