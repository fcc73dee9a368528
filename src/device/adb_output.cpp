/*
 * Judges whether a file pulled from the device is whole, finds where to tap the node that carries
 * a given text in a UI dump, and reads adb's device list, its connect complaints and its install
 * answer. Every function works only on the strings it is given. Console text is cut into lines at
 * '\n', and each function deals with a trailing '\r' in its own way. FindTextCentre chains
 * TextBoundsPattern, kBoundsPattern and CentreOfBounds. OutputBeforeMarker cuts a command's answer
 * out of the console text before ReadInstallAnswer reads it.
 */
#include "device/adb_output.h"

#include <algorithm>

#include "platform/console_text.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace lingqiao {

// Four lazy groups take left, top, right and bottom as text; they are not checked as numbers, so
// TextToInt reads whatever lies between the commas and brackets.
const char kBoundsPattern[] = "\\[(.*?),(.*?)\\]\\[(.*?),(.*?)\\]";

bool IsWholePng(std::string_view bytes) {
  static constexpr char kIend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D',
                                   '\xAE', 'B', '\x60', '\x82'};
  // The 8 leaves room for the PNG signature before the IEND chunk, so 12 matching bytes alone do
  // not count as a whole file.
  return bytes.size() >= 8 + sizeof kIend &&
         bytes.substr(bytes.size() - sizeof kIend) == std::string_view(kIend, sizeof kIend);
}

bool IsWholeUiDump(std::string_view bytes) {
  size_t end = bytes.size();
  // Trailing blanks and zero bytes are stepped over first: "...</hierarchy>\r\n\0" backs up three
  // bytes and then matches.
  while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t' || bytes[end - 1] == '\r' ||
                     bytes[end - 1] == '\n' || bytes[end - 1] == '\0'))
    --end;
  constexpr std::string_view kClose = "</hierarchy>";
  return end >= kClose.size() && bytes.substr(end - kClose.size(), kClose.size()) == kClose;
}

std::string TextBoundsPattern(std::string_view text) {
  std::string pattern = "text=\"文本内容\".*?bounds=\"(.*?)\"";
  const std::string placeholder = "文本内容";
  // pos moves past the inserted text, so a text that itself holds the placeholder is not replaced
  // again and the loop ends.
  for (size_t pos = 0; (pos = pattern.find(placeholder, pos)) != std::string::npos;) {
    pattern.replace(pos, placeholder.size(), text);
    pos += text.size();
  }
  return pattern;
}

TapPoint CentreOfBounds(int left, int top, int right, int bottom) {
  // The differences are taken in double, so right - left cannot overflow int. Example: [0,0][5,3]
  // gives halves 2 and 1, and so the point (3,2).
  const int halfWidth = static_cast<int>((static_cast<double>(right) - left) / 2);
  const int halfHeight = static_cast<int>((static_cast<double>(bottom) - top) / 2);
  return {right - halfWidth, bottom - halfHeight};
}

bool FindTextCentre(std::string_view dumpUtf8, std::string_view text, TapPoint& point) {
  RegexObject regex;
  // The dump is converted before matching, so `text` is compared in the converted encoding, not in
  // UTF-8.
  regex.Execute(TextBoundsPattern(text), Utf8ToAnsi(dumpUtf8));
  if (regex.MatchCount() == 0) return false;
  // Group 1 of the first match holds the bounds of the first node whose text fits, because the
  // lazy .*? stops at the nearest bounds after it.
  const std::string bounds = regex.SubMatchText(1, 1);
  if (bounds.empty()) return false;
  regex.Execute(kBoundsPattern, bounds);
  // Anything other than four groups means the bounds were not "[l,t][r,b]", and no point is given.
  if (regex.SubMatchCount() != 4) return false;
  point = CentreOfBounds(TextToInt(regex.SubMatchText(1, 1)), TextToInt(regex.SubMatchText(1, 2)),
                         TextToInt(regex.SubMatchText(1, 3)), TextToInt(regex.SubMatchText(1, 4)));
  return true;
}

std::string AdbConnectComplaint(std::string_view consoleOutput) {
  // adb 1.0.36 to 1.0.41 word a failed connect so, on a line of its own.
  constexpr std::string_view kStarts[] = {"failed to ", "cannot ", "unable to ", "error: ", "adb: error: "};
  while (!consoleOutput.empty()) {
    const size_t end = consoleOutput.find('\n');
    std::string_view line = consoleOutput.substr(0, end);
    consoleOutput.remove_prefix(end == std::string_view::npos ? consoleOutput.size() : end + 1);
    const auto complains = [&](std::string_view text) {
      return std::any_of(std::begin(kStarts), std::end(kStarts),
                         [&](std::string_view start) { return text.rfind(start, 0) == 0; });
    };
    // Wine's cmd echoes no command: adb's line then follows the prompt.
    const size_t prompt = line.find('>');
    // Only the first '>' ends the prompt: "C:\adb>failed to connect to ..." becomes "failed to
    // connect to ...".
    if (!complains(line) && prompt != std::string_view::npos && complains(line.substr(prompt + 1))) {
      line.remove_prefix(prompt + 1);
    }
    if (!complains(line)) continue;
    std::string text;
    // Control characters, the '\r' of a CR LF line among them, are dropped rather than ending the
    // text.
    for (char c : line) {
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) text.push_back(c);
    }
    return text;
  }
  return {};
}

std::vector<AdbDeviceEntry> ParseAdbDevices(std::string_view output) {
  std::vector<AdbDeviceEntry> devices;
  while (!output.empty()) {
    const size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.rfind("List of devices", 0) == 0 || line.rfind("* ", 0) == 0) continue;
    // adb separates the two with a tab; "adb devices -l" adds more words after the state.
    const size_t gap = line.find_first_of(" \t");
    // "error: ..." and "adb: error: ..." are the adb program's complaints, not devices.
    if (gap == 0 || gap == std::string_view::npos || line[gap - 1] == ':') continue;
    // stateEnd stays npos when the state ends the line, and substr then takes it to the end.
    // "emulator-5554\tdevice" gives serial "emulator-5554" and state "device", and the -l form
    // "device product:..." still gives "device".
    const size_t stateStart = line.find_first_not_of(" \t", gap);
    if (stateStart == std::string_view::npos) continue;
    const size_t stateEnd = line.find_first_of(" \t", stateStart);
    const std::string_view serial = line.substr(0, gap);
    const std::string_view state = line.substr(stateStart, stateEnd - stateStart);
    // A serial goes into command lines later: one with control characters is no serial adb gave.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    if (std::any_of(serial.begin(), serial.end(), control) || std::any_of(state.begin(), state.end(), control)) continue;
    devices.push_back(AdbDeviceEntry{std::string(serial), std::string(state)});
  }
  return devices;
}

namespace {

// The lines of a text, without their line ends (LF or CR LF) and the blanks around them.
std::vector<std::string_view> TrimmedLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Text ending in '\n' adds no empty last line, while an unterminated last line still counts.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::optional<std::string> OutputBeforeMarker(std::string_view consoleOutput, std::string_view marker) {
  // The marker's own line: echo prints it alone, where the echo of the command line has
  // "echo " before it.
  size_t at = 0;
  // at is advanced past each rejected find, so the search resumes after it.
  for (;; ++at) {
    at = consoleOutput.find(marker, at);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t after = at + marker.size();
    const bool lineStart = at == 0 || consoleOutput[at - 1] == '\n';
    // A line end must follow the marker, because a marker at the very end may still be growing:
    // "-1" would match the start of "-12". The echoed "echo " + marker fails lineStart.
    const bool lineEnd = after < consoleOutput.size() && (consoleOutput[after] == '\r' || consoleOutput[after] == '\n');
    if (lineStart && lineEnd) break;
  }
  std::string_view output = consoleOutput.substr(0, at);
  const std::string echo = "echo " + std::string(marker);
  const size_t echoed = output.find(echo);
  // Everything up to and including the echoed command line is dropped, the prompt and earlier
  // output with it.
  if (echoed != std::string_view::npos) {
    const size_t lineEnd = output.find('\n', echoed);
    output.remove_prefix(lineEnd == std::string_view::npos ? output.size() : lineEnd + 1);
  }
  return std::string(output);
}

InstallAnswer ReadInstallAnswer(std::string_view answer) {
  InstallAnswer read;
  std::string text;
  for (const std::string_view line : TrimmedLines(answer)) {
    // "Success" sets installed but the loop goes on, so later lines still reach text.
    if (line == "Success") {
      read.installed = true;
      continue;
    }
    // adb's progress on its way to the answer: the push and its report of bytes.
    if (line.empty() || line == "Performing Push Install" || line.find(" file pushed") != std::string_view::npos) continue;
    if (!text.empty()) text += " | ";
    text += line;
  }
  read.text = std::move(text);
  return read;
}

}  // namespace lingqiao
