/*
 * Turns the simulator's argument list into SimOptions, checking each value as it is read and
 * failing at the first bad one with a message. ParseNumber does every numeric check with exact,
 * bounded decimal parsing. ParseButton splits the --button value from the right, so the text may
 * hold colons. Defaults for ports and fonts are filled in only after the whole list was read.
 */
#include "sim_options.h"

#include <algorithm>
#include <charconv>

#include "version.h"

namespace lingqiao::sim {
namespace {

// The whole text must be one decimal number in [min, max]: "", "12a", "+5" and " 5" are refused,
// since from_chars takes no sign or blanks, and "-1" fails a min of 0.
bool ParseNumber(const std::string& text, long min, long max, long& value) {
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  return !text.empty() && ec == std::errc() && end == last && value >= min && value <= max;
}

// TEXT:RRGGBB:L,T,R,B, the text being all before the last two colons.
bool ParseButton(const std::string& value, SimButton& button) {
  // place is the colon before the edges and colour the one before it; a gap of 7 leaves exactly
  // six hex characters. "OK:ff0000:10,20,110,60" gives text "OK", colour 0xFF0000 and edges
  // 10,20,110,60, while "a:b:00ff00:0,0,1,1" keeps "a:b" as the text.
  const size_t place = value.rfind(':');
  if (place == std::string::npos || place == 0) return false;
  const size_t colour = value.rfind(':', place - 1);
  if (colour == std::string::npos || place - colour != 7) return false;
  const std::string hex = value.substr(colour + 1, 6);
  if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  button.text = value.substr(0, colour);
  button.colour = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  long edges[4] = {0, 0, 0, 0};
  // The added comma lets all four edges be read alike. Anything left afterwards fails: "1,2,3,4,"
  // leaves "," and a fifth number also remains.
  std::string rest = value.substr(place + 1) + ",";
  for (long& edge : edges) {
    const size_t comma = rest.find(',');
    if (comma == std::string::npos || !ParseNumber(rest.substr(0, comma), 0, 65535, edge)) return false;
    rest.erase(0, comma + 1);
  }
  // Left must be below right and top below bottom, so the button has width and height.
  if (!rest.empty() || edges[0] >= edges[2] || edges[1] >= edges[3]) return false;
  button.left = static_cast<int>(edges[0]);
  button.top = static_cast<int>(edges[1]);
  button.right = static_cast<int>(edges[2]);
  button.bottom = static_cast<int>(edges[3]);
  return true;
}

}  // namespace

std::vector<std::string> DefaultFontFiles() {
  return {
      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
}

// LINGQIAO_VERSION is joined to the literals by string concatenation.
std::string SimVersion() { return "lingqiao-sim " LINGQIAO_VERSION "\n"; }

std::string SimUsage() {
  return "usage: lingqiao-sim [--port P]... [--journal FILE] [--ready-file FILE] [--unauthorized]\n"
         "                    [--latency MS] [--drop-after N] [--offline MS] [--booting MS]\n"
         "                    [--plain-port P]... [--font FILE]... [--late-text TEXT:MS]\n"
         "                    [--popup TEXT:EVERY_MS] [--button TEXT:RRGGBB:L,T,R,B]...\n"
         "A simulated Android device for the real adb: `adb connect 127.0.0.1:P`.\n"
         "  --port P          listen at 127.0.0.1:P, one device per port (default 6555; 0: any)\n"
         "  --journal FILE    one JSON line per service and per effect\n"
         "  --ready-file F    written once every port listens: \"listening 127.0.0.1:P\" per device,\n"
         "                    then \"plain 127.0.0.1:P\" per plain port\n"
         "  --unauthorized    ask for authentication and never accept it\n"
         "  --latency MS      wait before every answer\n"
         "  --drop-after N    after N services in all, close that connection once\n"
         "  --offline MS      answer adb's handshake only MS after the start: offline to adb until then\n"
         "  --booting MS      starting up for MS: sys.boot_completed unset, the boot animation running\n"
         "  --plain-port P    listen at 127.0.0.1:P too, but answer there with a line of text, not adb\n"
         "  --font FILE       font for the screen's labels (default: Debian's CJK fonts)\n"
         "  --late-text T:MS  an app's page shows the line T only MS after it was opened\n"
         "  --popup T:MS      a dialog with the text T and a button 关闭 shows over every page MS after\n"
         "                    the start and again MS after each time 关闭 was tapped\n"
         "  --button T:RRGGBB:L,T,R,B\n"
         "                    every app's page shows a button T of that colour from (L,T) to (R,B)\n"
         "  --version         print the version and exit\n";
}

// Options are reset first, so nothing from an earlier call remains. Repeated single-value options
// keep the last value, and list options collect every value.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
  options = SimOptions{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help and version are only recorded; the caller decides what to do with them.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--unauthorized") {
      options.unauthorized = true;
      continue;
    }
    // Any other word, including a bare argument, is an unknown option.
    const bool takesValue = arg == "--port" || arg == "--journal" || arg == "--ready-file" ||
                            arg == "--latency" || arg == "--drop-after" || arg == "--font" ||
                            arg == "--offline" || arg == "--booting" || arg == "--plain-port" ||
                            arg == "--late-text" || arg == "--popup" || arg == "--button";
    if (!takesValue) {
      error = "unknown option: " + arg;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    long number = 0;
    if (arg == "--port" || arg == "--plain-port") {
      if (!ParseNumber(value, 0, 65535, number)) {
        error = "not a port: " + value;
        return false;
      }
      // Port 0 may repeat, since each use gets its own free port; a nonzero port must be unique
      // across both lists, so "--port 5555 --plain-port 5555" is refused.
      if (number != 0 && (std::count(options.ports.begin(), options.ports.end(), number) > 0 ||
                          std::count(options.plainPorts.begin(), options.plainPorts.end(), number) > 0)) {
        error = "port given twice: " + value;
        return false;
      }
      (arg == "--port" ? options.ports : options.plainPorts).push_back(static_cast<int>(number));
    } else if (arg == "--latency" || arg == "--drop-after" || arg == "--offline" || arg == "--booting") {
      // --drop-after needs at least 1, because 0 means never; all four share the upper bound
      // 3600000.
      if (!ParseNumber(value, arg == "--drop-after" ? 1 : 0, 3600000, number)) {
        error = arg + ": not a usable number: " + value;
        return false;
      }
      (arg == "--latency"      ? options.latencyMs
       : arg == "--drop-after" ? options.dropAfter
       : arg == "--offline"    ? options.offlineMs
                               : options.bootingMs) = number;
    } else if (arg == "--late-text" || arg == "--popup") {
      // The time follows the last colon: the text may hold colons of its own.
      const bool popup = arg == "--popup";
      // "Hi:there:500" gives text "Hi:there" and 500. A colon at position 0 means empty text and
      // is refused. --popup needs at least 1, while --late-text allows 0.
      const size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 ||
          !ParseNumber(value.substr(colon + 1), popup ? 1 : 0, 3600000, number)) {
        error = arg + (popup ? ": not TEXT:EVERY_MS: " : ": not TEXT:MS: ") + value;
        return false;
      }
      (popup ? options.popupText : options.lateText) = value.substr(0, colon);
      (popup ? options.popupEveryMs : options.lateTextMs) = number;
    } else if (arg == "--button") {
      SimButton button;
      if (!ParseButton(value, button)) {
        error = "--button: not TEXT:RRGGBB:L,T,R,B with L < R and T < B: " + value;
        return false;
      }
      options.buttons.push_back(std::move(button));
    } else if (arg == "--journal") {
      options.journalPath = value;
    } else if (arg == "--ready-file") {
      options.readyFile = value;
    } else {
      // The only value option left is --font; each one is appended.
      options.fontFiles.push_back(value);
    }
  }
  // Defaults apply only when none were given; any --font replaces the whole default list.
  if (options.ports.empty()) options.ports.push_back(kDefaultPort);
  if (options.fontFiles.empty()) options.fontFiles = DefaultFontFiles();
  return true;
}

}  // namespace lingqiao::sim
