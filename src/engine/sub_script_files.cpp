#include "engine/sub_script_files.h"

#include <utility>

#include "engine/screen_commands.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/script_text.h"

namespace lingqiao {

SubScriptFiles::SubScriptFiles(std::string programFolder) : programFolder_(std::move(programFolder)) {}

std::string SubScriptFiles::Find(const std::string& name, const std::string& folder, std::string& looked) {
  ScriptContext context;
  context.scriptFolder = folder;
  context.programFolder = programFolder_;
  return FindScriptFile(name, context, looked);
}

bool SubScriptFiles::Read(const std::string& path, std::string& text) {
  if (!FileExists(path)) return false;
  // As the window opens a file: up to a NUL byte, UTF-8 converted, every line end CR LF.
  std::string bytes = ReadWholeFile(path);
  bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
  text = WithCrLfLineEnds(DecodeScriptBytes(bytes).text);
  return true;
}

std::string SubScriptFiles::FolderOf(const std::string& path) { return ParentFolderOf(path); }

}  // namespace lingqiao
