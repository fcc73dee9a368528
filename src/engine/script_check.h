// The check before a run: the script read into a program (script_program.h), then every script
// its 运行脚本 lines name found and read the same way, so that a run starts only when all of
// them hold together. Pure: the files come through a SubScriptSource.
//
// The check reports the first fault, by the line where reading sees it: a fault of a line, or
// a sub-script that is missing, unreadable or faulty itself (on the line that names it, the
// reason naming the sub-script's file and line), before a block left open at the end. A
// missing picture is not looked for: its line fails when it is reached, as it always has.
//
// A script may run itself, or two scripts each other: each script is read once and the lines
// that run it point at that one reading, so the check ends; how deep such runs may go is the
// run's own limit. The check reads sub-scripts down to that depth (kMaxScriptDepth) only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/script_program.h"

namespace lingqiao {

// How deep 运行脚本 may nest: the script run is depth 1.
inline constexpr int kMaxScriptDepth = 16;

// Where the scripts that 运行脚本 lines name come from.
class SubScriptSource {
 public:
  virtual ~SubScriptSource() = default;
  // The path of the script `name`, run from a script whose folder is `folder` (GBK, without a
  // trailing separator; empty for a script never saved). Empty when it is nowhere; `looked`
  // then lists the places tried, for the reason.
  virtual std::string Find(const std::string& name, const std::string& folder, std::string& looked) = 0;
  // The script's text as the main window would show it: GBK, CR LF. False when it cannot be read.
  virtual bool Read(const std::string& path, std::string& text) = 0;
  // The folder a script at `path` runs from: where its own sub-scripts are looked for first.
  virtual std::string FolderOf(const std::string& path) = 0;
};

// One script of a checked run.
struct CheckedScript {
  std::string path;    // as the source found it; empty for the script that was handed over
  std::string folder;  // where its sub-scripts were looked for first
  ScriptProgram program;
  // For each statement: the index in ScriptCheck::scripts of the script its 运行脚本 line runs;
  // -1 for every other line, and for 运行脚本 lines deeper than kMaxScriptDepth.
  std::vector<int> runs;
};

struct ScriptCheck {
  // The script itself first, then each sub-script once, in the order first named. Complete only
  // without an error.
  std::vector<CheckedScript> scripts;
  // The first fault; its line is a line of the script itself.
  std::optional<ProgramError> error;

  bool Passed() const { return !error.has_value(); }
};

// Reads `scriptText` (GBK, CR LF) and every script it runs. `folder` is the script's own folder
// (empty for one never saved).
ScriptCheck CheckScript(std::string_view scriptText, const std::string& folder, SubScriptSource& source);

}  // namespace lingqiao
