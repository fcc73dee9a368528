// Styling of Visual Basic text, line by line: comments (from ' or REM to the line end),
// numbers, the four keyword lists (compared without regard to letter case), strings, lines of
// the preprocessor (# first on the line), dates between #, operators and identifiers. No
// construct reaches beyond its line, so a change is restyled by restyling its lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lingqiao::editor {

class VbLexer {
 public:
  static constexpr size_t kKeywordLists = 4;

  // The words of a list, separated by blanks; stored in lower case.
  void SetKeywords(size_t list, std::string_view words);
  // With `true` ("styling.within.preprocessor" = 1) only the # and the directive's word take
  // the preprocessor style and the rest of the line is styled as code; otherwise the whole
  // line does.
  void SetPreprocessorWordOnly(bool wordOnly) { preprocessorWordOnly_ = wordOnly; }

  // Styles one line: `line` holds its bytes with its line end, `styles` gets one style byte
  // for each.
  void StyleLine(std::string_view line, uint8_t* styles) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using WordSet = std::unordered_set<std::string, Hash, std::equal_to<>>;

  int WordStyle(std::string_view word) const;

  std::array<WordSet, kKeywordLists> keywords_;
  bool preprocessorWordOnly_ = false;
  mutable std::string lowered_;
};

}  // namespace lingqiao::editor
