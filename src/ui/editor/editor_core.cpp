// Editing, undo and styling of the editor core.
#include "ui/editor/editor_core.h"

#include <algorithm>

namespace lingqiao::editor {

// Reads and clears the flag in one call, so each change that sets it scrolls the window once; a
// second call before the next such change returns false.
bool EditorCore::TakeScrollToCaret() {
  const bool scroll = scrollToCaret_;
  scrollToCaret_ = false;
  return scroll;
}

void EditorCore::SetClipboard(Clipboard* clipboard) {
  clipboard_ = clipboard ? clipboard : &ownClipboard_;
}

// Nothing to delete and nothing to insert records no undo step. With a range, the deletion is
// recorded first and the insertion joins the same step through RecordMore; the old text has to be
// read before Delete removes it. Example: replacing [3, 5) holding "ab" by "xyz" records delete
// "ab" at 3, then insert "xyz" at 3, and returns 6.
size_t EditorCore::Replace(size_t start, size_t end, std::string_view text, StepKind kind) {
  if (start == end && text.empty()) return start;
  const Selection before = selection_;
  if (end > start) {
    undo_.Record(kind, {false, start, document_.Text(start, end)}, before);
    if (!text.empty()) undo_.RecordMore({true, start, std::string(text)});
    document_.Delete(start, end - start);
  } else {
    undo_.Record(kind, {true, start, std::string(text)}, before);
  }
  document_.Insert(start, text);
  ++textVersion_;
  // Restyles from the line of `start` through the line where the inserted text ends; for a pure
  // deletion both are the same line.
  RestyleLines(document_.LineFromPosition(start), document_.LineFromPosition(start + text.size()));
  return start + text.size();
}

// The selection is stored as the step's after-state so that redo restores it, and preferredX_ is
// cleared so the next up or down move takes its column from the new caret.
void EditorCore::PlaceAfterEdit(size_t anchor, size_t caret, bool scroll) {
  SetSelectionRaw({anchor, caret});
  undo_.SetSelectionAfter(selection_);
  preferredX_.reset();
  if (scroll) scrollToCaret_ = true;
}

// The version grows only on a real change, so setting the same selection again does not make the
// window redraw.
void EditorCore::SetSelectionRaw(const Selection& selection) {
  if (selection == selection_) return;
  selection_ = selection;
  ++selectionVersion_;
}

// Unlike SetSelectionRaw, this also snaps both ends, breaks undo merging and forgets the preferred
// column.
void EditorCore::SetSelection(size_t anchor, size_t caret) {
  SetSelectionRaw({document_.SnapToCharacter(anchor), document_.SnapToCharacter(caret)});
  undo_.BreakMerging();
  preferredX_.reset();
}

// kTyping is the kind that lets a typed run form one undo step.
void EditorCore::TypeText(std::string_view utf8) {
  if (utf8.empty()) return;
  const size_t end = Replace(selection_.Start(), selection_.End(), utf8, StepKind::kTyping);
  PlaceAfterEdit(end, end, true);
}

// Recorded as kSingle and followed by BreakMerging, so the IME result stays an undo step of its
// own and later typing does not join it.
void EditorCore::InsertImeResult(std::string_view utf8) {
  if (utf8.empty()) return;
  const size_t end = Replace(selection_.Start(), selection_.End(), utf8, StepKind::kSingle);
  PlaceAfterEdit(end, end, true);
  undo_.BreakMerging();
}

// The line end follows the end-of-line mode, then the indentation worked out from the text before
// the caret.
void EditorCore::NewLine() { TypeText(std::string(EolText()) + NewLineIndentation()); }

// Only what stands before the caret counts: Enter in the middle of the blanks keeps the blanks
// before it, and the words after the caret move to the new line.
std::string EditorCore::NewLineIndentation() const {
  // Only the exact value "1" turns this on. Example: before = "  If x" gives blanks = 2 and
  // indentation "  "; the first word ends at the space at 4, so word = "If"; if "If" is in
  // "indent.after.words" and the tab width is 4, the result is six spaces.
  if (Property("indent.automatic") != "1") return {};
  const size_t start = document_.LineStart(document_.LineFromPosition(selection_.Start()));
  const std::string before = document_.Text(start, selection_.Start());
  const size_t blanks = before.find_first_not_of(" \t");
  // A line of blanks only makes find_first_not_of give npos, so min keeps the whole text; the
  // caret at the line start gives an empty indentation.
  std::string indentation = before.substr(0, std::min(blanks, before.size()));
  if (blanks == std::string::npos) return indentation;
  // The first word ends at a blank or a bracket, ASCII or full-width.
  const size_t end = std::min({before.find_first_of(" \t(", blanks), before.find("\xEF\xBC\x88", blanks), before.size()});
  const std::string word = before.substr(blanks, end - blanks);
  // Padding both the list and the word with spaces matches whole words only, so "If" does not
  // match inside "EndIf".
  const std::string words = " " + Property("indent.after.words") + " ";
  if (words.find(" " + word + " ") == std::string::npos) return indentation;
  // One more level is tabWidth spaces when the indentation is spaces only; a tab when it holds a
  // tab or is empty.
  const bool spacesOnly = !indentation.empty() && indentation.find('\t') == std::string::npos;
  return indentation + (spacesOnly ? std::string(static_cast<size_t>(looks_.tabWidth), ' ') : "\t");
}

void EditorCore::Tab() { TypeText("\t"); }

// Any mode other than CR or LF, including the default of eolMode_, gives CR LF.
std::string_view EditorCore::EolText() const {
  switch (eolMode_) {
    case sci::kEolCr: return "\r";
    case sci::kEolLf: return "\n";
    default: return "\r\n";
  }
}

// A CR LF pair, a lone CR and a lone LF each become one EolText. Example in CR LF mode:
// "a\r\nb\nc" becomes "a\r\nb\r\nc". The extra sixteenth reserved allows for lone ends growing to
// two bytes.
std::string EditorCore::ConvertLineEnds(std::string_view text) const {
  const std::string_view eol = EolText();
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += eol;
    } else {
      out += text[i];
    }
  }
  return out;
}

// With a selection, the selection goes; otherwise the range given.
void EditorCore::DeleteSelectionOr(size_t start, size_t end, StepKind kind) {
  // A selection overrides both the range and the step kind, so deleting a selection never merges
  // with Backspace or Delete steps.
  if (!selection_.Empty()) {
    start = selection_.Start();
    end = selection_.End();
    kind = StepKind::kSingle;
  }
  // An empty range, such as Backspace at the start of the text, changes nothing and records
  // nothing.
  if (start >= end) return;
  Replace(start, end, {}, kind);
  PlaceAfterEdit(start, start, true);
}

void EditorCore::DeleteBack() {
  // PreviousPosition steps over a whole UTF-8 sequence or CR LF, so Backspace removes either in
  // one piece.
  DeleteSelectionOr(document_.PreviousPosition(selection_.caret), selection_.caret, StepKind::kDeleteBack);
}

void EditorCore::DeleteForward() {
  DeleteSelectionOr(selection_.caret, document_.NextPosition(selection_.caret), StepKind::kDeleteForward);
}

void EditorCore::DeleteWordBack() {
  DeleteSelectionOr(WordStartBefore(selection_.caret), selection_.caret, StepKind::kSingle);
}

void EditorCore::DeleteWordForward() {
  DeleteSelectionOr(selection_.caret, WordEndAfter(selection_.caret), StepKind::kSingle);
}

// Undo walks the actions backwards and turns each insertion into a deletion and back; redo replays
// them forwards. Example: for [delete "ab" at 3, insert "xyz" at 3], undo first deletes 3 bytes at
// 3, then inserts "ab" at 3. Each action restyles its own lines before the next one runs.
void EditorCore::ApplyStep(const UndoStep& step, bool undo) {
  const size_t count = step.actions.size();
  for (size_t i = 0; i < count; ++i) {
    const EditAction& action = step.actions[undo ? count - 1 - i : i];
    const bool insert = action.insert != undo;
    if (insert) {
      document_.Insert(action.position, action.text);
    } else {
      document_.Delete(action.position, action.text.size());
    }
    const size_t end = action.position + (insert ? action.text.size() : 0);
    RestyleLines(document_.LineFromPosition(action.position), document_.LineFromPosition(end));
  }
  ++textVersion_;
  // The saved selection is restored as stored, without snapping and without breaking undo merging.
  SetSelectionRaw(undo ? step.before : step.after);
  preferredX_.reset();
  scrollToCaret_ = true;
}

void EditorCore::Undo() {
  if (undo_.CanUndo()) ApplyStep(undo_.TakeUndo(), true);
}

void EditorCore::Redo() {
  if (undo_.CanRedo()) ApplyStep(undo_.TakeRedo(), false);
}

void EditorCore::Copy() {
  // Without a selection the clipboard is left as it is.
  if (!selection_.Empty()) clipboard_->SetText(document_.Text(selection_.Start(), selection_.End()));
}

void EditorCore::Cut() {
  if (selection_.Empty()) return;
  Copy();
  // The empty range is never used: the selection, known to be non-empty, supplies it.
  DeleteSelectionOr(0, 0, StepKind::kSingle);
}

void EditorCore::Paste() {
  // Line ends are converted before inserting; an empty clipboard text leaves the text and the undo
  // history unchanged.
  const std::string text = ConvertLineEnds(clipboard_->GetText());
  if (text.empty()) return;
  const size_t end = Replace(selection_.Start(), selection_.End(), text, StepKind::kSingle);
  PlaceAfterEdit(end, end, true);
}

void EditorCore::SelectAll() {
  // Anchor at the end and caret at 0, so the caret lands at the start of the text.
  SetSelection(document_.Length(), 0);
}

void EditorCore::DeleteSelection() {
  if (!selection_.Empty()) DeleteSelectionOr(0, 0, StepKind::kSingle);
}

namespace {

// The menu's texts are UTF-8 whatever the narrow literals of the build are.
const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

// separatorBefore marks Cut and Select All, splitting the menu into three groups; every enabled
// flag is worked out at the moment of the call.
std::vector<ContextMenuItem> EditorCore::ContextMenu() const {
  const bool selected = !selection_.Empty();
  return {
      {EditCommand::kUndo, Utf8(u8"撤销"), false, undo_.CanUndo()},
      {EditCommand::kRedo, Utf8(u8"重做"), false, undo_.CanRedo()},
      {EditCommand::kCut, Utf8(u8"剪切"), true, selected},
      {EditCommand::kCopy, Utf8(u8"复制"), false, selected},
      {EditCommand::kPaste, Utf8(u8"粘贴"), false, clipboard_->HasText()},
      {EditCommand::kDelete, Utf8(u8"删除"), false, selected},
      {EditCommand::kSelectAll, Utf8(u8"全选"), true, document_.Length() > 0},
  };
}

void EditorCore::RunEditCommand(EditCommand command) {
  switch (command) {
    case EditCommand::kUndo: Undo(); return;
    case EditCommand::kRedo: Redo(); return;
    case EditCommand::kCut: Cut(); return;
    case EditCommand::kCopy: Copy(); return;
    case EditCommand::kPaste: Paste(); return;
    case EditCommand::kDelete: DeleteSelection(); return;
    case EditCommand::kSelectAll: SelectAll(); return;
  }
}

bool EditorCore::Lexing() const {
  // Only these two lexer ids style text; with any other, styles stay as RestyleAll last set them.
  return lexerId_ == sci::kLexerVb || lexerId_ == sci::kLexerVbScript;
}

// Each line is lexed alone, from its start to the next line's start, line end included; LineStart
// gives Length() past the last line, so the last line reaches the end of the text. Lines past
// LineCount() are skipped, so a lastLine beyond the end is harmless. lineBuffer_ and styleBuffer_
// are reused from call to call.
void EditorCore::RestyleLines(size_t firstLine, size_t lastLine) {
  if (!Lexing()) return;
  for (size_t line = firstLine; line <= lastLine && line < document_.LineCount(); ++line) {
    const size_t start = document_.LineStart(line);
    const size_t end = document_.LineStart(line + 1);
    lineBuffer_.resize(end - start);
    styleBuffer_.resize(end - start);
    document_.CopyText(start, end, lineBuffer_.data());
    lexer_.StyleLine(lineBuffer_, styleBuffer_.data());
    document_.SetStyles(start, styleBuffer_.data(), end - start);
  }
}

void EditorCore::RestyleAll() {
  if (Lexing()) {
    // The first line start is always kept, so LineCount() is at least 1 and the subtraction cannot
    // wrap.
    RestyleLines(0, document_.LineCount() - 1);
  } else {
    // Without a lexer every byte goes back to style 0; looksVersion_ grows either way so the
    // window redraws.
    styleBuffer_.assign(document_.Length(), 0);
    document_.SetStyles(0, styleBuffer_.data(), styleBuffer_.size());
  }
  ++looksVersion_;
}

}  // namespace lingqiao::editor
