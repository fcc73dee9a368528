// Pure readers of what adb and the device tools print, and of the files they pull.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

// A PNG is whole once its last 12 bytes are the IEND chunk.
bool IsWholePng(std::string_view bytes);
// A UI dump is whole once it ends with "</hierarchy>" (white space after it allowed).
bool IsWholeUiDump(std::string_view bytes);

// The pattern that finds the bounds of the first node whose text is `text` (inserted as it is,
// so pattern characters in it act as such).
std::string TextBoundsPattern(std::string_view text);
// The pattern that takes "[l,t][r,b]" apart.
extern const char kBoundsPattern[];

struct TapPoint {
  int x;
  int y;
};
// The point that taps a node: half the width and height back from the right and bottom edge,
// each half truncated toward zero, so an odd size lies half a pixel toward those edges.
TapPoint CentreOfBounds(int left, int top, int right, int bottom);

// Where to tap the first node of a UI dump (UTF-8, read up to its first zero byte) whose text
// is `text` (GBK, letter case aside, inserted into the pattern as it is): the centre of its
// bounds. False when no node has that text or its bounds are not "[l,t][r,b]".
bool FindTextCentre(std::string_view dumpUtf8, std::string_view text, TapPoint& point);

// One device of adb's device list.
struct AdbDeviceEntry {
  std::string serial;  // "127.0.0.1:16384", "emulator-5554", a USB serial
  std::string state;   // "device", "offline", "unauthorized", ...
};
// The devices of `adb devices` as it prints them, or of its server's answer to "host:devices"
// (the same lines without the heading). Lines that are not "SERIAL<white space>STATE" (the
// heading, the server's "* daemon ..." notes, blank lines) are left out.
std::vector<AdbDeviceEntry> ParseAdbDevices(std::string_view output);

// What the interpreter printed for a command line that ends in "& echo " + marker, once the
// marker has come on a line of its own: the command's output before it, without the
// interpreter's echo of the line (the line that holds "echo " + marker; Wine's interpreter
// echoes none) and whatever came before that echo. Nothing while the marker has not come.
std::optional<std::string> OutputBeforeMarker(std::string_view consoleOutput, std::string_view marker);

// adb's answer to "install": installed only when one of its lines is "Success" (the package
// manager's word, which adb passes on after "Performing Push Install" and the push's report).
// `text` is the rest of what adb said, for the user: its lines without the blank ones and the
// push's progress, joined by " | ".
struct InstallAnswer {
  bool installed = false;
  std::string text;
};
InstallAnswer ReadInstallAnswer(std::string_view answer);

// adb's own complaint in the console's answer to "adb connect" ("failed to connect to
// '127.0.0.1:5555': Connection refused", "error: ..."), without the interpreter's echo and
// prompt, control characters left out; empty when the answer holds none.
std::string AdbConnectComplaint(std::string_view consoleOutput);

}  // namespace lingqiao
