#include "ui/editor/editor_looks.h"

namespace lingqiao::editor {

EditorLooks::EditorLooks() {
  // The script editor's base: 宋体 at 9 points, black on white.
  StyleLook& base = Style(sci::kStyleDefault);
  base.hasFore = base.hasBack = base.hasSize = base.hasFont = true;
  base.fore = 0x000000;
  base.back = 0xFFFFFF;
  base.size = 9;
  base.font = "\xE5\xAE\x8B\xE4\xBD\x93";  // 宋体 in UTF-8
  StyleLook& numbers = Style(sci::kStyleLineNumber);
  numbers.hasBack = true;
  numbers.back = 0xC0C0C0;
  // Margin 0 is for line numbers but hidden, margin 1 a narrow symbol margin, as Scintilla
  // starts.
  margins_[0].type = sci::kMarginNumber;
  margins_[1].width = 16;
  margins_[1].mask = 0x01FFFFFF;
}

Colour EditorLooks::Fore(int style) const {
  return Of(style).hasFore ? Of(style).fore : Of(sci::kStyleDefault).fore;
}

Colour EditorLooks::Back(int style) const {
  return Of(style).hasBack ? Of(style).back : Of(sci::kStyleDefault).back;
}

int EditorLooks::Size(int style) const {
  return Of(style).hasSize ? Of(style).size : Of(sci::kStyleDefault).size;
}

const std::string& EditorLooks::Font(int style) const {
  return Of(style).hasFont ? Of(style).font : Of(sci::kStyleDefault).font;
}

bool EditorLooks::MarkedBackground(uint32_t markers, Colour& back) const {
  for (int marker = kMarkers - 1; marker >= 0; --marker) {
    if ((markers >> marker & 1u) != 0 && markers_[static_cast<size_t>(marker)].symbol == sci::kMarkBackground) {
      back = markers_[static_cast<size_t>(marker)].back;
      return true;
    }
  }
  return false;
}

}  // namespace lingqiao::editor
