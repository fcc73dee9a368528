// The line interpreter in execute mode, against the recording console and the clock that
// does not wait. An input is a script line, optionally followed by a NUL and the UI dump the
// device holds (for 点击屏幕文本). Lines that fail or name nothing known send nothing, and
// no console line carries a line break or a zero byte: each written line is one command.
#include <cstdint>
#include <string>

#include "engine/script_line.h"
#include "fuzz_check.h"
#include "fuzz_client.h"
#include "line_pattern_reference.h"

using namespace lingqiao;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::FuzzClient* client = new fuzz::FuzzClient();
  fuzz::InputCursor input(data, size);
  const std::string line(input.Piece('\0'));
  std::string dump(input.Rest());
  if (!dump.empty()) dump += "</hierarchy>";
  client->SetUiDump(dump);
  client->console().ClearLines();

  // A wait for what never shows is cut short, as a stop would end it.
  static StopFlag stop;
  stop = false;
  client->StopAfter(&stop, 200);
  ScriptContext context;
  // Not for 延时: cut into slices for a stop, a wait of 2^31 ms would take seconds of counting.
  if (ParseScriptLine(line).name != ScriptCommands()[1].name) context.stop = &stop;
  const bool result = ExecuteScriptLine(client->adb(), line, context);
  const auto lines = client->console().Lines();
  for (const std::string& written : lines) {
    FUZZ_CHECK(written.find('\n') == std::string::npos);
    FUZZ_CHECK(written.find('\0') == std::string::npos);
  }

  const auto expected = fuzz::ReferenceSplitLine(line);
  bool known = false;
  if (expected)
    for (const ScriptCommand& command : ScriptCommands()) known |= command.name == expected->name;
  if (!expected) FUZZ_CHECK(!result);
  if (!expected || !known || expected->args.empty()) FUZZ_CHECK(lines.empty());
  if (expected && !known) FUZZ_CHECK(result);
  if (expected && known && expected->args.empty()) FUZZ_CHECK(!result);
  return 0;
}
