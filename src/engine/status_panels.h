// The status bar's panels, left to right, and the prefix each one's text starts with. The
// window shows them below its output box; lingqiao-run writes the status and the run state as
// lines that start with the same prefixes.
#pragma once

#include <string_view>

namespace lingqiao {

enum class StatusPanel {
  kStatus,    // what the program last did (Reporter::ShowStatus)
  kRunState,  // the run's progress (Reporter::ShowRunState)
  kScript,    // the script file being edited, "*" while changed
};
inline constexpr int kStatusPanelCount = 3;

constexpr std::string_view StatusPanelPrefix(StatusPanel panel) {
  switch (panel) {
    case StatusPanel::kStatus: return "软件提示：";
    case StatusPanel::kRunState: return "运行状态：";
    case StatusPanel::kScript: return "当前脚本：";
  }
  return {};
}

}  // namespace lingqiao
