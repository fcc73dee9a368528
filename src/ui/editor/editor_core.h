// The script editor without its window: the document, the selection, undo and redo, the
// styling, and the answers to Scintilla's messages. The window (editor_window_win32) draws
// it and turns keys, mouse and IME input into the calls below; everything it decides about
// text lives here, so it is the same natively and on Windows.
//
// Message() is the one entry point for Scintilla's messages (sci_messages.h), with their
// published numbers and meanings: wParam and lParam as Scintilla takes them (a text is a
// pointer to its bytes, cast to the integer type), and the answer as Scintilla gives it; 0 for
// a message it does not know. The window hands every SCI_ message to it unchanged, so a
// caller that drives a core directly gets what SendMessage to the window would give; only the
// few messages about pixels on screen (the view group of sci_messages.h) are the window's.
// A core serves one thread at a time: the window's messages all run on the window's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/editor/document.h"
#include "ui/editor/editor_looks.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/undo_history.h"
#include "ui/editor/char_class.h"
#include "ui/editor/vb_lexer.h"

namespace lingqiao::editor {

// The commands of the editor's context menu, in the menu's order.
enum class EditCommand { kUndo, kRedo, kCut, kCopy, kPaste, kDelete, kSelectAll };

struct ContextMenuItem {
  EditCommand command;
  const char* text;      // UTF-8
  bool separatorBefore;  // a line above it in the menu
  bool enabled;          // greyed when the command could not act now
};

class EditorCore {
 public:
  EditorCore();
  ~EditorCore();
  EditorCore(const EditorCore&) = delete;
  EditorCore& operator=(const EditorCore&) = delete;

  intptr_t Message(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0);

  // What the user does through the window. Each replaces the selection where it inserts.
  void TypeText(std::string_view utf8);         // a typed run is one undo step
  void InsertImeResult(std::string_view utf8);  // one undo step of its own
  void NewLine();                               // the line end of the end-of-line mode, indented
                                                // as NewLineIndentation says
  void Tab();
  void DeleteBack();     // Backspace: the selection, or the character before the caret
  void DeleteForward();  // Delete: the selection, or the character after the caret
  void DeleteWordBack();
  void DeleteWordForward();
  void Undo();
  void Redo();
  void Cut();
  void Copy();
  void Paste();  // the pasted text's line ends become those of the end-of-line mode
  void SelectAll();
  void DeleteSelection();  // the menu's 删除: the selection only

  // The context menu as it stands now: 撤销, 重做 | 剪切, 复制, 粘贴, 删除 | 全选, each enabled
  // when it would change something.
  std::vector<ContextMenuItem> ContextMenu() const;
  void RunEditCommand(EditCommand command);

  enum class Move {
    kCharLeft, kCharRight, kLineUp, kLineDown, kWordLeft, kWordRight,
    kHome, kLineEnd, kPageUp, kPageDown, kDocumentStart, kDocumentEnd
  };
  // Moves the caret; with `extend` the anchor stays where it is (Shift held).
  void MoveCaret(Move move, bool extend);
  // Both ends are moved to character boundaries and into the text.
  void SetSelection(size_t anchor, size_t caret);
  // The word (or run of blanks or of punctuation) around the position, on its line.
  void SelectWord(size_t pos);
  // Whole lines from the anchor's line to the caret's, line ends included.
  void SelectLines(size_t anchorLine, size_t caretLine);

  const Document& document() const { return document_; }
  const EditorLooks& looks() const { return looks_; }
  const Selection& selection() const { return selection_; }
  int eolMode() const { return eolMode_; }

  // Counters that grow with every change of the text, the looks and the selection; the
  // window compares them to decide what to redraw.
  uint64_t textVersion() const { return textVersion_; }
  uint64_t looksVersion() const { return looksVersion_; }
  uint64_t selectionVersion() const { return selectionVersion_; }
  // True once after a change that brings the caret into view (typing, moves, undo, SETSEL,
  // GOTOPOS, REPLACESEL, SETTEXT); SCI_ADDTEXT does not scroll.
  bool TakeScrollToCaret();

  // Not owned; nullptr gives back the core's own.
  void SetClipboard(Clipboard* clipboard);
  void SetMeasure(TextMeasure* measure);

 private:
  class ColumnMeasure;

  // Replaces [start, end) by the text as a change of the undo history; returns where the
  // inserted text ends. The selection is left for the caller to place.
  size_t Replace(size_t start, size_t end, std::string_view text, StepKind kind);
  // Places the selection after an edit and records it as the one that redo restores.
  void PlaceAfterEdit(size_t anchor, size_t caret, bool scroll);
  void ApplyStep(const UndoStep& step, bool undo);
  void DeleteSelectionOr(size_t start, size_t end, StepKind kind);
  void SetSelectionRaw(const Selection& selection);
  void RestyleLines(size_t firstLine, size_t lastLine);
  void RestyleAll();
  bool Lexing() const;
  std::string ConvertLineEnds(std::string_view text) const;
  std::string_view EolText() const;

  size_t WordStartBefore(size_t pos) const;
  size_t WordEndAfter(size_t pos) const;
  CharClass ClassAt(size_t pos) const;
  size_t MovedCaret(Move move, bool extend);

  // The message handlers that take more than one line.
  intptr_t GetText(uintptr_t length, char* buffer) const;
  intptr_t GetLine(uintptr_t line, char* buffer) const;
  intptr_t CopyOut(const std::string& value, char* buffer) const;
  intptr_t PositionFromLine(intptr_t line) const;
  void AddText(uintptr_t length, const char* text);
  void ReplaceSelection(std::string_view text);
  void SetText(const char* text);
  void GotoPos(intptr_t pos);
  void SetSel(intptr_t anchor, intptr_t caret);
  void SetLexer(int lexer);
  void SetKeywords(uintptr_t list, const char* words);
  void SetProperty(const char* key, const char* value);
  std::string Property(const char* key) const;
  void SetLooks(unsigned msg, uintptr_t wParam, intptr_t lParam);
  intptr_t AddMarker(uintptr_t line, intptr_t marker);
  void DeleteMarkers(uintptr_t line, intptr_t marker);
  intptr_t NextMarkedLine(intptr_t from, uint32_t mask) const;
  // The blanks Enter puts after the line end: with "indent.automatic" set to 1, those the caret's
  // line starts with, one level more after a line whose first word is one of "indent.after.words".
  std::string NewLineIndentation() const;
  std::optional<intptr_t> GetLooks(unsigned msg, uintptr_t wParam, intptr_t lParam) const;

  Document document_;
  EditorLooks looks_;
  UndoHistory undo_;
  VbLexer lexer_;
  Selection selection_;
  int lexerId_ = sci::kLexerContainer;
  int eolMode_ = sci::kEolCrLf;
  int codePage_ = sci::kCodePageUtf8;
  std::vector<std::pair<std::string, std::string>> properties_;
  std::optional<int> preferredX_;  // kept while the caret moves up and down
  bool scrollToCaret_ = false;
  intptr_t markerHandles_ = 0;
  uint64_t textVersion_ = 0;
  uint64_t looksVersion_ = 0;
  uint64_t selectionVersion_ = 0;

  MemoryClipboard ownClipboard_;
  Clipboard* clipboard_ = &ownClipboard_;
  std::unique_ptr<ColumnMeasure> ownMeasure_;
  TextMeasure* measure_ = nullptr;
  std::string lineBuffer_;
  std::vector<uint8_t> styleBuffer_;
};

}  // namespace lingqiao::editor
