// The line interpreter in describe mode (the hint box): any line, held against the pattern's
// meaning written out by hand. Nothing may reach the console.
#include <cstdint>
#include <string>

#include "engine/script_line.h"
#include "fuzz_check.h"
#include "fuzz_client.h"
#include "line_pattern_reference.h"

using namespace lingqiao;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::FuzzClient* client = new fuzz::FuzzClient();
  client->console().ClearLines();
  const std::string line(reinterpret_cast<const char*>(data), size);

  std::string callFormat;
  const bool result = DescribeScriptLine(line, callFormat);
  FUZZ_CHECK(client->console().Lines().empty());

  const auto expected = fuzz::ReferenceSplitLine(line);
  if (!expected) {
    FUZZ_CHECK(!result && callFormat.empty());
    return 0;
  }
  const ScriptCommand* known = nullptr;
  for (const ScriptCommand& command : ScriptCommands())
    if (command.name == expected->name) known = &command;
  if (known) {
    FUZZ_CHECK(!result && callFormat == known->callFormat);
  } else {
    FUZZ_CHECK(result && callFormat.empty());
  }
  return 0;
}
