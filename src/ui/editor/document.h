// The editor's text: UTF-8 bytes with a style byte for each, the index of where each line
// starts, and the markers on each line. Positions count bytes, as Scintilla's do. A line ends at
// CR LF, at a lone LF or at a lone CR; the last line has no line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/editor/gap_buffer.h"

namespace lingqiao::editor {

class Document {
 public:
  Document();

  size_t Length() const { return text_.Length(); }
  size_t LineCount() const { return lineStarts_.size(); }

  // The first position of the line; Length() for lines past the last.
  size_t LineStart(size_t line) const;
  // The position before the line's line end; Length() for the last line and past it.
  size_t LineEnd(size_t line) const;
  // The line that holds the position; the last line for positions past the end.
  size_t LineFromPosition(size_t pos) const;

  // The byte at the position; 0 past the end.
  char CharAt(size_t pos) const { return pos < Length() ? text_.At(pos) : 0; }
  uint8_t StyleAt(size_t pos) const { return pos < Length() ? styles_.At(pos) : 0; }

  std::string Text(size_t start, size_t end) const;
  void CopyText(size_t start, size_t end, char* out) const;
  void CopyStyles(size_t start, size_t end, uint8_t* out) const;

  // Inserts the bytes with style 0; the caller restyles.
  void Insert(size_t pos, std::string_view bytes);
  void Delete(size_t pos, size_t length);
  void SetStyles(size_t pos, const uint8_t* styles, size_t length);

  // The markers on a line, one bit for each marker number (0 to 31). They stay with the line's
  // text as Scintilla's do: a line made by an insertion starts without any, and the markers of
  // lines that a deletion joins go to the line that remains.
  uint32_t Markers(size_t line) const { return line < markers_.size() ? markers_[line] : 0; }
  void SetMarkers(size_t line, uint32_t mask);
  void ClearMarkers(uint32_t mask);

  // Steps over whole characters: a UTF-8 sequence, or CR LF, is one step.
  size_t NextPosition(size_t pos) const;
  size_t PreviousPosition(size_t pos) const;
  // The nearest character boundary at or before the position (never between CR and LF, never
  // inside a UTF-8 sequence), clamped to the text.
  size_t SnapToCharacter(size_t pos) const;
  // The code point of the character at the position and its length in bytes.
  char32_t CharacterAt(size_t pos, size_t* length) const;

 private:
  bool IsLineStart(size_t pos) const;
  size_t Utf8LengthAt(size_t pos) const;

  GapBuffer<char> text_;
  GapBuffer<uint8_t> styles_;
  // Follows a change that made [pos, ...) hold lines from `linesBefore` lines.
  void MoveMarkers(size_t pos, size_t linesBefore);

  std::vector<size_t> lineStarts_;  // lineStarts_[0] is always 0
  std::vector<uint32_t> markers_;   // one for each line
};

}  // namespace lingqiao::editor
