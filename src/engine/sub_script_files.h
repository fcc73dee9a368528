// The scripts that 运行脚本 lines name, on disk: looked for as picture files are (beside the
// script that names them, then in the program's Wexil folder) and read as the main window
// opens a script file.
#pragma once

#include <string>

#include "engine/script_check.h"

namespace lingqiao {

class SubScriptFiles : public SubScriptSource {
 public:
  // `programFolder`: the folder whose "Wexil" folder is the second place; empty: the running
  // program's own.
  explicit SubScriptFiles(std::string programFolder = {});

  std::string Find(const std::string& name, const std::string& folder, std::string& looked) override;
  bool Read(const std::string& path, std::string& text) override;
  std::string FolderOf(const std::string& path) override;

 private:
  std::string programFolder_;
};

}  // namespace lingqiao
