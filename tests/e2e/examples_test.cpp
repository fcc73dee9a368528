// The shipped examples (examples/: the zip's Wexil folder, the Debian package's examples) as a
// user meets them: each one's dry run, and a real run through Debian's adb against a simulated
// emulator freshly started, exit 0. Whatever the folder holds is run, so an example added later
// is covered as it is; together they use every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/script_commands.h"
#include "platform/file_system.h"
#include "simulated_emulators.h"
#include "test_process_posix.h"
#include "text/encoding.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Examples() {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(LINGQIAO_SOURCE_DIR "/examples")) {
    if (entry.path().extension() == ".Wexil") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// lingqiao-run over the example, --strict so that a misspelt command name fails too.
test_process::Result RunExample(std::vector<std::string> args, const fs::path& script) {
  args.insert(args.begin(), "--strict");
  args.push_back(script.string());
  return test_process::RunProgram(ProgramFolder() + "/lingqiao-run", args, {}, {.timeoutMs = 120000});
}

TEST(Examples, EachRunsDryAndAgainstTheSimulatedEmulator) {
  const std::vector<fs::path> examples = Examples();
  ASSERT_GE(examples.size(), 4u);
  for (const fs::path& script : examples) {
    SCOPED_TRACE(script.filename().string());
    const test_process::Result dry = RunExample({"--dry-run"}, script);
    EXPECT_EQ(dry.exitCode, 0) << dry.out << dry.err;
    SimulatedEmulators sim(1);
    ASSERT_TRUE(sim.Ready());
    const test_process::Result real = RunExample({"--device", sim.Address(0)}, script);
    EXPECT_EQ(real.exitCode, 0) << real.out << real.err;
    if (script.filename() == "all-commands.Wexil") {
      // The APK beside the script reached the device.
      const std::vector<std::string> effects = sim.Effects(0);
      EXPECT_NE(std::find(effects.begin(), effects.end(),
                          "{\"port\":" + std::to_string(sim.Ports()[0]) + ",\"install\":\"com.example.demo\"}"),
                effects.end())
          << real.out;
    }
  }
}

TEST(Examples, TogetherTheyUseEveryCommand) {
  std::set<std::string> used;
  for (const fs::path& script : Examples()) {
    for (const std::string& line : SplitText(ReadWholeFile(script.string()), "\r\n")) {
      used.insert(ParseScriptLine(line).name);
    }
  }
  for (const ScriptCommand& command : ScriptCommands()) {
    EXPECT_TRUE(used.count(std::string(command.name))) << GbkToUtf8(std::string(command.name)) << " is in no example";
  }
}

}  // namespace
}  // namespace lingqiao
