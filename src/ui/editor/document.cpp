#include "ui/editor/document.h"

#include <algorithm>

#include "text/encoding.h"

namespace lingqiao::editor {

Document::Document() : lineStarts_{0}, markers_{0} {}

size_t Document::LineStart(size_t line) const {
  return line < lineStarts_.size() ? lineStarts_[line] : Length();
}

size_t Document::LineEnd(size_t line) const {
  if (line + 1 >= lineStarts_.size()) return Length();
  size_t end = lineStarts_[line + 1];
  if (end > lineStarts_[line] && text_.At(end - 1) == '\n') --end;
  if (end > lineStarts_[line] && text_.At(end - 1) == '\r') --end;
  return end;
}

size_t Document::LineFromPosition(size_t pos) const {
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
  return static_cast<size_t>(it - lineStarts_.begin()) - 1;
}

std::string Document::Text(size_t start, size_t end) const {
  end = std::min(end, Length());
  if (start >= end) return {};
  std::string out(end - start, '\0');
  text_.CopyTo(start, end - start, out.data());
  return out;
}

void Document::CopyText(size_t start, size_t end, char* out) const {
  if (start < end) text_.CopyTo(start, end - start, out);
}

void Document::CopyStyles(size_t start, size_t end, uint8_t* out) const {
  if (start < end) styles_.CopyTo(start, end - start, out);
}

// A line starts after LF, and after a CR that no LF follows. Whether position p starts a line
// depends on the bytes at p - 1 and p only.
bool Document::IsLineStart(size_t pos) const {
  if (pos == 0) return true;
  const char before = text_.At(pos - 1);
  if (before == '\n') return true;
  return before == '\r' && (pos == Length() || text_.At(pos) != '\n');
}

// After replacing the bytes [pos, pos + removed) by `inserted` bytes, the line starts at
// positions pos to pos + removed (old numbering) are the only ones that can change; the ones
// after move by the difference.
void Document::Insert(size_t pos, std::string_view bytes) {
  if (bytes.empty()) return;
  const size_t linesBefore = lineStarts_.size();
  text_.Insert(pos, bytes.data(), bytes.size());
  styles_.InsertFill(pos, 0, bytes.size());
  auto first = std::lower_bound(lineStarts_.begin() + 1, lineStarts_.end(), pos);
  auto last = std::upper_bound(first, lineStarts_.end(), pos);
  for (auto it = last; it != lineStarts_.end(); ++it) *it += bytes.size();
  std::vector<size_t> found;
  for (size_t p = std::max<size_t>(pos, 1); p <= pos + bytes.size(); ++p) {
    if (IsLineStart(p)) found.push_back(p);
  }
  const size_t index = first - lineStarts_.begin();
  lineStarts_.erase(first, last);
  lineStarts_.insert(lineStarts_.begin() + index, found.begin(), found.end());
  MoveMarkers(pos, linesBefore);
}

void Document::Delete(size_t pos, size_t length) {
  if (length == 0) return;
  const size_t linesBefore = lineStarts_.size();
  text_.Delete(pos, length);
  styles_.Delete(pos, length);
  auto first = std::lower_bound(lineStarts_.begin() + 1, lineStarts_.end(), pos);
  auto last = std::upper_bound(first, lineStarts_.end(), pos + length);
  for (auto it = last; it != lineStarts_.end(); ++it) *it -= length;
  const size_t index = first - lineStarts_.begin();
  lineStarts_.erase(first, last);
  if (pos > 0 && IsLineStart(pos)) lineStarts_.insert(lineStarts_.begin() + index, pos);
  MoveMarkers(pos, linesBefore);
}

// The line that holds the change keeps its markers and lines after it move by the number of
// lines the change made or took away; text inserted at a line's start pushes the line down,
// markers and all.
void Document::MoveMarkers(size_t pos, size_t linesBefore) {
  const size_t line = LineFromPosition(pos);
  const auto after = markers_.begin() + static_cast<std::ptrdiff_t>(line + 1);
  if (lineStarts_.size() > linesBefore) {
    const bool atLineStart = LineStart(line) == pos;
    markers_.insert(atLineStart ? after - 1 : after, lineStarts_.size() - linesBefore, 0);
  } else if (lineStarts_.size() < linesBefore) {
    const auto joined = after + static_cast<std::ptrdiff_t>(linesBefore - lineStarts_.size());
    for (auto it = after; it != joined; ++it) markers_[line] |= *it;
    markers_.erase(after, joined);
  }
}

void Document::SetMarkers(size_t line, uint32_t mask) {
  if (line < markers_.size()) markers_[line] = mask;
}

void Document::ClearMarkers(uint32_t mask) {
  for (uint32_t& markers : markers_) markers &= ~mask;
}

void Document::SetStyles(size_t pos, const uint8_t* styles, size_t length) {
  styles_.Overwrite(pos, styles, length);
}

size_t Document::Utf8LengthAt(size_t pos) const {
  size_t length = 0;
  CharacterAt(pos, &length);
  return length;
}

// A byte sequence that is not well-formed UTF-8 counts as one character per ill-formed part,
// as it becomes one U+FFFD on screen and in UTF-16.
char32_t Document::CharacterAt(size_t pos, size_t* length) const {
  *length = 0;
  if (pos >= Length()) return 0;
  if (static_cast<unsigned char>(text_.At(pos)) < 0x80) {
    *length = 1;
    return static_cast<unsigned char>(text_.At(pos));
  }
  char bytes[4];
  const size_t available = std::min<size_t>(4, Length() - pos);
  text_.CopyTo(pos, available, bytes);
  return DecodeUtf8At(std::string_view(bytes, available), 0, length);
}

size_t Document::NextPosition(size_t pos) const {
  if (pos >= Length()) return Length();
  if (text_.At(pos) == '\r' && pos + 1 < Length() && text_.At(pos + 1) == '\n') return pos + 2;
  return pos + Utf8LengthAt(pos);
}

size_t Document::PreviousPosition(size_t pos) const {
  if (pos == 0) return 0;
  pos = std::min(pos, Length());
  if (pos >= 2 && text_.At(pos - 1) == '\n' && text_.At(pos - 2) == '\r') return pos - 2;
  for (size_t back = 2; back <= 4 && back <= pos; ++back) {
    if (Utf8LengthAt(pos - back) == back) return pos - back;
  }
  return pos - 1;
}

size_t Document::SnapToCharacter(size_t pos) const {
  if (pos >= Length()) return Length();
  if (pos > 0 && text_.At(pos) == '\n' && text_.At(pos - 1) == '\r') return pos - 1;
  for (size_t back = 1; back <= 3 && back <= pos; ++back) {
    if (Utf8LengthAt(pos - back) > back) return pos - back;
  }
  return pos;
}

}  // namespace lingqiao::editor
