// The skin file: ".SHE", a version, tagged records and a checksum.
//
//   offset 0   4 bytes   ".SHE"
//   offset 4   1 byte    major version (1: readers refuse any other)
//   offset 5   1 byte    minor version (records of later minor versions are skipped)
//   offset 6   2 bytes   number of records (little-endian)
//   offset 8   records   tag (1 byte), length (1 byte), that many bytes
//   last 4 bytes         FNV-1a (32-bit) of every byte before them, little-endian
//
// Colour records (tags 1 to kRoleCount - 1) hold red, green, blue. Tag 0x40 holds the font
// face in UTF-8, tag 0x41 the font size in points. Every colour, the face and the size must
// be there, each once. Used by the skin library itself, so it needs nothing of a C runtime.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace lingqiao::skin {

// What each colour paints.
enum Role : uint8_t {
  kWindow = 1,          // window, dialog and tab page backgrounds
  kText,                // text on them
  kButtonFace,          // push buttons: face at rest, under the mouse, held down, disabled
  kButtonHover,
  kButtonPressed,
  kButtonDisabled,
  kButtonText,
  kButtonDisabledText,
  kButtonBorder,
  kAccent,              // focus, the default button, the selected tab's bar
  kBorder,              // edit, list and tree borders, the tab page frame
  kTabFace,             // tabs that are not selected
  kTabHover,
  kTabSelected,
  kTabText,
  kTabSelectedText,
  kStatusBar,
  kStatusText,
  kStatusSeparator,
  kGroupBorder,
  kGroupText,
  kListBackground,
  kListText,
  kEditBackground,
  kEditText,
  kReadOnlyBackground,
  kShadow,
  kRoleCount
};

inline constexpr uint8_t kTagFontFace = 0x40;
inline constexpr uint8_t kTagFontSize = 0x41;
inline constexpr uint8_t kMajorVersion = 1;
inline constexpr uint8_t kMinorVersion = 0;
inline constexpr size_t kMaxFaceBytes = 64;
inline constexpr int kMinPoints = 6;
inline constexpr int kMaxPoints = 36;
inline constexpr size_t kMaxSkinBytes = 64 * 1024;

struct Skin {
  uint32_t colours[kRoleCount];  // 0x00BBGGRR, as Windows' COLORREF; index 0 unused
  char face[kMaxFaceBytes + 1];  // UTF-8, zero-terminated
  int points;
};

// Reads a skin; false, leaving `out` unspecified, for anything that is not one.
bool ParseSkin(const uint8_t* bytes, size_t length, Skin* out);

uint32_t Fnv1a(const uint8_t* bytes, size_t length);

}  // namespace lingqiao::skin
