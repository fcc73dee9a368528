// The simulator's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingqiao::sim {

inline constexpr int kDefaultPort = 6555;

// A button every app page shows: its text (UTF-8), its colour 0xRRGGBB and where it is.
struct SimButton {
  std::string text;
  uint32_t colour = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct SimOptions {
  std::vector<int> ports;  // one device each; 0 lets the system choose a free port
  std::string journalPath;
  std::string readyFile;
  std::vector<std::string> fontFiles;
  bool unauthorized = false;
  long latencyMs = 0;
  long dropAfter = 0;  // 0: never
  long offlineMs = 0;  // the handshake is answered this long after the start, as by a device adb sees offline
  long bootingMs = 0;  // sys.boot_completed is unset until this long after the start
  std::vector<int> plainPorts;  // accept connections and never speak adb
  std::string lateText;  // shown on app pages `lateTextMs` after they open; empty: never
  long lateTextMs = 0;
  std::vector<SimButton> buttons;  // in the order given; a later one lies over an earlier one
  std::string popupText;  // a popup with a 关闭 button every `popupEveryMs`; empty: never
  long popupEveryMs = 0;
  bool help = false;
  bool version = false;
};

// False with a message when the arguments (without the program name) are not usable. Without
// --port the one device listens at 6555; without --font the fonts of DefaultFontFiles() are used.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

std::string SimUsage();

// The --version line.
std::string SimVersion();

// The fonts Debian's packages put where this looks: fonts-droid-fallback (the CJK font Android
// itself shipped), fonts-wqy-microhei, fonts-noto-cjk, then DejaVu for Latin text.
std::vector<std::string> DefaultFontFiles();

}  // namespace lingqiao::sim
