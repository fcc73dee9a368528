// What the editor core asks of its surroundings: a clipboard, and the measure of the text on
// screen for moving the caret up and down. The window gives the real ones; a core without a
// window uses a clipboard of its own and counts columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lingqiao::editor {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text as UTF-8; empty when it holds none.
  virtual std::string GetText() = 0;
  virtual void SetText(std::string_view utf8) = 0;
  // Whether it holds text, without taking the text out.
  virtual bool HasText() { return !GetText().empty(); }
};

// A clipboard inside the process, for a core that has no window.
class MemoryClipboard : public Clipboard {
 public:
  std::string GetText() override { return text_; }
  void SetText(std::string_view utf8) override { text_ = utf8; }

 private:
  std::string text_;
};

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // How far from its line's start the position is drawn, in the measure's own unit.
  virtual int XOfPosition(size_t position) = 0;
  // The position on the line whose place is nearest to x.
  virtual size_t PositionAtX(size_t line, int x) = 0;
  // How many lines Page Up and Page Down move.
  virtual size_t LinesPerPage() = 0;
};

}  // namespace lingqiao::editor
