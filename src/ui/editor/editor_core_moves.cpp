// Caret moves, words and line selection of the editor core.
#include <algorithm>

#include "ui/editor/editor_core.h"
#include "ui/editor/char_class.h"

namespace lingqiao::editor {

// Without a window the text is measured in columns: two for a Chinese character, tabs to the
// next multiple of the tab width, one for everything else.
class EditorCore::ColumnMeasure : public TextMeasure {
 public:
  explicit ColumnMeasure(const EditorCore& core) : core_(core) {}

  int XOfPosition(size_t position) override {
    const Document& doc = core_.document();
    size_t pos = doc.LineStart(doc.LineFromPosition(position));
    int x = 0;
    while (pos < position) {
      size_t length = 1;
      x = Advance(x, doc.CharacterAt(pos, &length));
      pos += length;
    }
    return x;
  }

  size_t PositionAtX(size_t line, int x) override {
    const Document& doc = core_.document();
    size_t pos = doc.LineStart(line);
    const size_t end = doc.LineEnd(line);
    int at = 0;
    while (pos < end) {
      size_t length = 1;
      const int next = Advance(at, doc.CharacterAt(pos, &length));
      if (x < (at + next + 1) / 2) break;
      at = next;
      pos += length;
    }
    return pos;
  }

  size_t LinesPerPage() override { return 20; }

 private:
  int Advance(int x, char32_t c) const {
    const int tab = std::max(1, core_.looks().tabWidth);
    if (c == '\t') return (x / tab + 1) * tab;
    return x + (IsWide(c) ? 2 : 1);
  }

  const EditorCore& core_;
};

EditorCore::EditorCore() : ownMeasure_(std::make_unique<ColumnMeasure>(*this)), measure_(ownMeasure_.get()) {}

EditorCore::~EditorCore() = default;

void EditorCore::SetMeasure(TextMeasure* measure) {
  measure_ = measure ? measure : ownMeasure_.get();
}

CharClass EditorCore::ClassAt(size_t pos) const {
  size_t length = 0;
  return ClassOf(document_.CharacterAt(pos, &length));
}

// Ctrl+Left: back over blanks, then over one line end or over the run of word characters
// or of punctuation before them.
size_t EditorCore::WordStartBefore(size_t pos) const {
  while (pos > 0 && ClassAt(document_.PreviousPosition(pos)) == CharClass::kSpace) {
    pos = document_.PreviousPosition(pos);
  }
  if (pos == 0) return 0;
  const size_t previous = document_.PreviousPosition(pos);
  const CharClass cls = ClassAt(previous);
  if (cls == CharClass::kLineEnd) return previous;
  while (pos > 0 && ClassAt(document_.PreviousPosition(pos)) == cls) pos = document_.PreviousPosition(pos);
  return pos;
}

// Ctrl+Right: over the run the caret stands on (or one line end), then over blanks.
size_t EditorCore::WordEndAfter(size_t pos) const {
  const size_t length = document_.Length();
  if (pos >= length) return length;
  const CharClass cls = ClassAt(pos);
  if (cls == CharClass::kLineEnd) {
    pos = document_.NextPosition(pos);
  } else {
    while (pos < length && ClassAt(pos) == cls) pos = document_.NextPosition(pos);
  }
  while (pos < length && ClassAt(pos) == CharClass::kSpace) pos = document_.NextPosition(pos);
  return pos;
}

size_t EditorCore::MovedCaret(Move move, bool extend) {
  const size_t caret = selection_.caret;
  const size_t line = document_.LineFromPosition(caret);
  const size_t lastLine = document_.LineCount() - 1;
  auto vertical = [&](long long lines) {
    if (!preferredX_) preferredX_ = measure_->XOfPosition(caret);
    const long long target = std::clamp<long long>(static_cast<long long>(line) + lines, 0, lastLine);
    if (target == static_cast<long long>(line)) return lines < 0 ? size_t{0} : document_.Length();
    return measure_->PositionAtX(static_cast<size_t>(target), *preferredX_);
  };
  switch (move) {
    // Without Shift, a selection collapses to the side moved to.
    case Move::kCharLeft:
      return selection_.Empty() || extend ? document_.PreviousPosition(caret) : selection_.Start();
    case Move::kCharRight:
      return selection_.Empty() || extend ? document_.NextPosition(caret) : selection_.End();
    case Move::kLineUp: return line == 0 ? caret : vertical(-1);
    case Move::kLineDown: return line == lastLine ? caret : vertical(1);
    case Move::kPageUp: return vertical(-static_cast<long long>(std::max<size_t>(1, measure_->LinesPerPage())));
    case Move::kPageDown: return vertical(static_cast<long long>(std::max<size_t>(1, measure_->LinesPerPage())));
    case Move::kWordLeft: return WordStartBefore(caret);
    case Move::kWordRight: return WordEndAfter(caret);
    case Move::kHome: {
      // First to the first non-blank character, from there to the line's start.
      const size_t start = document_.LineStart(line);
      size_t indent = start;
      while (indent < document_.LineEnd(line) && ClassAt(indent) == CharClass::kSpace) {
        indent = document_.NextPosition(indent);
      }
      return caret == indent ? start : indent;
    }
    case Move::kLineEnd: return document_.LineEnd(line);
    case Move::kDocumentStart: return 0;
    case Move::kDocumentEnd: return document_.Length();
  }
  return caret;
}

void EditorCore::MoveCaret(Move move, bool extend) {
  const bool vertical = move == Move::kLineUp || move == Move::kLineDown || move == Move::kPageUp ||
                        move == Move::kPageDown;
  std::optional<int> keepX = vertical ? preferredX_ : std::nullopt;
  if (vertical && !keepX) keepX = measure_->XOfPosition(selection_.caret);
  preferredX_ = keepX;
  const size_t caret = MovedCaret(move, extend);
  SetSelection(extend ? selection_.anchor : caret, caret);
  if (vertical) preferredX_ = keepX;
  scrollToCaret_ = true;
}

void EditorCore::SelectWord(size_t pos) {
  pos = document_.SnapToCharacter(pos);
  const size_t line = document_.LineFromPosition(pos);
  const size_t lineStart = document_.LineStart(line);
  const size_t lineEnd = document_.LineEnd(line);
  // At a word's end (or the line's end) the word before counts.
  if (pos > lineStart && (pos == lineEnd || ClassAt(pos) == CharClass::kSpace) &&
      ClassAt(document_.PreviousPosition(pos)) != CharClass::kSpace) {
    pos = document_.PreviousPosition(pos);
  }
  if (pos >= lineEnd) {
    SetSelection(pos, pos);
    return;
  }
  const CharClass cls = ClassAt(pos);
  size_t start = pos;
  while (start > lineStart && ClassAt(document_.PreviousPosition(start)) == cls) {
    start = document_.PreviousPosition(start);
  }
  size_t end = pos;
  while (end < lineEnd && ClassAt(end) == cls) end = document_.NextPosition(end);
  SetSelection(start, end);
}

void EditorCore::SelectLines(size_t anchorLine, size_t caretLine) {
  if (caretLine >= anchorLine) {
    SetSelection(document_.LineStart(anchorLine), document_.LineStart(caretLine + 1));
  } else {
    SetSelection(document_.LineStart(anchorLine + 1), document_.LineStart(caretLine));
  }
}

}  // namespace lingqiao::editor
