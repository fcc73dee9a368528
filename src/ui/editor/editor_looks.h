// How the editor looks: the 256 styles, the five margins and the other settings that the
// window draws with. A style that was never given a font, size or colour takes that of the
// default style (32) as it is at the time of drawing, so the base font and size set on the
// default style reach every style.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/editor/sci_messages.h"

namespace lingqiao::editor {

using Colour = uint32_t;  // 0xBBGGRR

struct StyleLook {
  bool hasFore = false, hasBack = false, hasSize = false, hasFont = false;
  Colour fore = 0;
  Colour back = 0;
  int size = 0;
  std::string font;  // UTF-8
};

struct MarginLook {
  int type = sci::kMarginSymbol;
  int width = 0;
  int mask = 0;
  int cursor = sci::kCursorReverseArrow;
};

// A marker as SCI_MARKERDEFINE and its colours set it. The window draws SC_MARK_BACKGROUND, a
// line's background in `back`; the other symbols are kept for the messages that ask.
struct MarkerLook {
  int symbol = sci::kMarkCircle;
  Colour fore = 0x000000;
  Colour back = 0xFFFFFF;
};

class EditorLooks {
 public:
  static constexpr int kStyles = 256;
  static constexpr int kMargins = sci::kMaxMargin + 1;
  static constexpr int kMarkers = sci::kMarkerMax + 1;

  EditorLooks();

  // Effective values, with the default style's where a style has none of its own.
  Colour Fore(int style) const;
  Colour Back(int style) const;
  int Size(int style) const;
  const std::string& Font(int style) const;

  StyleLook& Style(int style) { return styles_[static_cast<uint8_t>(style)]; }
  MarginLook& Margin(int margin) { return margins_[margin]; }
  const MarginLook& Margin(int margin) const { return margins_[margin]; }
  static bool IsMargin(uintptr_t margin) { return margin < kMargins; }
  MarkerLook& Marker(int marker) { return markers_[static_cast<size_t>(marker)]; }
  const MarkerLook& Marker(int marker) const { return markers_[static_cast<size_t>(marker)]; }
  static bool IsMarker(uintptr_t marker) { return marker < kMarkers; }
  // The background a line's markers give it, the highest-numbered first; false for none.
  bool MarkedBackground(uint32_t markers, Colour& back) const;

  bool caretLineVisible = false;
  Colour caretLineBack = 0x00FFFF;  // yellow
  Colour callTipBack = 0xFFFFFF;
  Colour callTipFore = 0x808080;
  Colour callTipForeHighlight = 0x800000;
  int tabWidth = 8;
  int indentationGuides = sci::kIndentGuidesNone;
  int styleBits = 5;

 private:
  const StyleLook& Of(int style) const { return styles_[static_cast<uint8_t>(style)]; }

  std::array<StyleLook, kStyles> styles_;
  std::array<MarginLook, kMargins> margins_;
  std::array<MarkerLook, kMarkers> markers_;
};

}  // namespace lingqiao::editor
