// The Scintilla messages of the editor core: one line each, the work in named methods.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "text/encoding.h"
#include "ui/editor/editor_core.h"

namespace lingqiao::editor {
namespace {

// These helpers read the integer message parameters as the pointers Scintilla passes through them.
const char* TextOf(intptr_t lParam) { return reinterpret_cast<const char*>(lParam); }
char* BufferOf(intptr_t lParam) { return reinterpret_cast<char*>(lParam); }
const char* TextOfW(uintptr_t wParam) { return reinterpret_cast<const char*>(wParam); }
// A negative position sent as a large unsigned wParam reads as negative again here.
intptr_t Signed(uintptr_t wParam) { return static_cast<intptr_t>(wParam); }

// Names and word lists arrive as UTF-8; a caller that hands over code page 936 bytes (which
// are never well-formed UTF-8 when they hold Chinese) gets them converted, so 宋体 is found
// either way.
std::string Utf8Of(const char* text) {
  // A null text gives an empty string; well-formed UTF-8 passes unchanged and anything else is
  // converted from GBK.
  if (!text) return {};
  const std::string_view bytes(text);
  return IsValidUtf8(bytes) ? std::string(bytes) : GbkToUtf8(bytes);
}

}  // namespace

// `length` is read once before the switch; clampPos keeps a position inside [0, length].
intptr_t EditorCore::Message(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  const auto length = static_cast<intptr_t>(document_.Length());
  auto clampPos = [length](intptr_t pos) { return static_cast<size_t>(std::clamp<intptr_t>(pos, 0, length)); };
  switch (msg) {
    // The text.
    case sci::kGetLength: return length;
    case sci::kGetTextLength: return length;
    case sci::kGetText: return GetText(wParam, BufferOf(lParam));
    // Answers 1 when a text was given and 0 for null, which SetText ignores.
    case sci::kSetText: SetText(TextOf(lParam)); return lParam != 0;
    case sci::kClearAll: SetText(""); return 0;
    case sci::kAddText: AddText(wParam, TextOf(lParam)); return 0;
    case sci::kReplaceSel: ReplaceSelection(lParam ? TextOf(lParam) : ""); return 0;
    // Negative positions answer 0; the byte goes out through signed char, so bytes from 0x80 up
    // come back negative.
    case sci::kGetCharAt: return Signed(wParam) < 0 ? 0 : static_cast<signed char>(document_.CharAt(wParam));
    case sci::kGetStyleAt: return Signed(wParam) < 0 ? 0 : document_.StyleAt(wParam);
    // Lines.
    case sci::kGetLineCount: return static_cast<intptr_t>(document_.LineCount());
    case sci::kGetLine: return GetLine(wParam, BufferOf(lParam));
    // The length includes the line end: the next line's start minus this one's.
    case sci::kLineLength: return wParam < document_.LineCount() ? document_.LineStart(wParam + 1) - document_.LineStart(wParam) : 0;
    case sci::kLineFromPosition: return static_cast<intptr_t>(document_.LineFromPosition(clampPos(Signed(wParam))));
    case sci::kPositionFromLine: return PositionFromLine(Signed(wParam));
    // Unlike kLineLength, the answer stops before the line end.
    case sci::kGetLineEndPosition: return Signed(wParam) < 0 ? 0 : static_cast<intptr_t>(document_.LineEnd(wParam));
    // Caret and selection.
    case sci::kGetCurrentPos: return static_cast<intptr_t>(selection_.caret);
    case sci::kGetAnchor: return static_cast<intptr_t>(selection_.anchor);
    case sci::kGetSelectionStart: return static_cast<intptr_t>(selection_.Start());
    case sci::kGetSelectionEnd: return static_cast<intptr_t>(selection_.End());
    case sci::kSetSel: SetSel(Signed(wParam), lParam); return 0;
    case sci::kGotoPos: GotoPos(Signed(wParam)); return 0;
    // The line is clamped to an existing one before its start is looked up, then placed like
    // kGotoPos.
    case sci::kGotoLine: GotoPos(PositionFromLine(std::clamp<intptr_t>(Signed(wParam), 0, static_cast<intptr_t>(document_.LineCount()) - 1))); return 0;
    case sci::kSelectAll: SelectAll(); return 0;
    // Undo and the save point.
    case sci::kUndo: Undo(); return 0;
    case sci::kRedo: Redo(); return 0;
    case sci::kCanUndo: return undo_.CanUndo();
    case sci::kCanRedo: return undo_.CanRedo();
    case sci::kEmptyUndoBuffer: undo_.Clear(); return 0;
    case sci::kSetSavePoint: undo_.SetSavePoint(); return 0;
    case sci::kGetModify: return undo_.IsModified();
    // The clipboard.
    case sci::kCut: Cut(); return 0;
    case sci::kCopy: Copy(); return 0;
    case sci::kPaste: Paste(); return 0;
    case sci::kClear: DeleteForward(); return 0;
    // Encoding, line ends and the lexer.
    case sci::kSetCodePage: codePage_ = static_cast<int>(wParam); return 0;
    case sci::kGetCodePage: return codePage_;
    // Values above kEolLf are ignored and the mode stays as it was.
    case sci::kSetEolMode: if (wParam <= sci::kEolLf) eolMode_ = static_cast<int>(wParam); return 0;
    case sci::kGetEolMode: return eolMode_;
    case sci::kSetLexer: SetLexer(static_cast<int>(wParam)); return 0;
    case sci::kGetLexer: return lexerId_;
    case sci::kSetKeywords: SetKeywords(wParam, TextOf(lParam)); return 0;
    case sci::kSetProperty: SetProperty(TextOfW(wParam), TextOf(lParam)); return 0;
    // CopyOut writes the value with its NUL; with a null buffer only the length, without the NUL,
    // comes back.
    case sci::kGetProperty: return CopyOut(Property(TextOfW(wParam)), BufferOf(lParam));
    // Markers on lines.
    case sci::kMarkerAdd: return AddMarker(wParam, lParam);
    // A line past the last does nothing here, while DeleteMarkers would take such a line as every
    // line; kMarkerDeleteAll passes LineCount() to reach that path.
    case sci::kMarkerDelete: if (wParam < document_.LineCount()) DeleteMarkers(wParam, lParam); return 0;
    case sci::kMarkerDeleteAll: DeleteMarkers(document_.LineCount(), Signed(wParam)); return 0;
    case sci::kMarkerGet: return document_.Markers(wParam);
    case sci::kMarkerNext: return NextMarkedLine(Signed(wParam), static_cast<uint32_t>(lParam));
    default: break;
  }
  // Anything the switch does not handle goes to the looks: a getter answers, otherwise SetLooks
  // runs and the answer is 0.
  if (const std::optional<intptr_t> answer = GetLooks(msg, wParam, lParam)) return *answer;
  SetLooks(msg, wParam, lParam);
  return 0;
}

// A null buffer asks for the size needed, the length plus one for the NUL. Otherwise at most
// length - 1 bytes are copied and terminated. Example: length 4 on "abcdef" copies "abc" and
// returns 3.
intptr_t EditorCore::GetText(uintptr_t length, char* buffer) const {
  if (!buffer) return static_cast<intptr_t>(document_.Length() + 1);
  if (length == 0) return 0;
  const size_t count = std::min<size_t>(length - 1, document_.Length());
  document_.CopyText(0, count, buffer);
  buffer[count] = '\0';
  return static_cast<intptr_t>(count);
}

// The line is copied with its line end and no NUL is added; a null buffer only gets the length.
intptr_t EditorCore::GetLine(uintptr_t line, char* buffer) const {
  if (line >= document_.LineCount()) return 0;
  const size_t start = document_.LineStart(line);
  const size_t end = document_.LineStart(line + 1);
  if (buffer) document_.CopyText(start, end, buffer);
  return static_cast<intptr_t>(end - start);
}

intptr_t EditorCore::CopyOut(const std::string& value, char* buffer) const {
  // value.size() + 1 bytes are written, NUL included.
  if (buffer) std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<intptr_t>(value.size());
}

intptr_t EditorCore::PositionFromLine(intptr_t line) const {
  if (line < 0) return static_cast<intptr_t>(document_.LineStart(document_.LineFromPosition(selection_.Start())));
  if (static_cast<size_t>(line) > document_.LineCount()) return -1;
  return static_cast<intptr_t>(document_.LineStart(static_cast<size_t>(line)));
}

// The text goes in at the caret even when there is a selection, and the window is not asked to
// scroll.
void EditorCore::AddText(uintptr_t length, const char* text) {
  if (!text || length == 0) return;
  const size_t end = Replace(selection_.caret, selection_.caret, std::string_view(text, length), StepKind::kSingle);
  PlaceAfterEdit(end, end, false);
}

void EditorCore::ReplaceSelection(std::string_view text) {
  // An empty text with a selection deletes it; with no selection Replace records nothing, but the
  // caret still collapses there.
  const size_t end = Replace(selection_.Start(), selection_.End(), text, StepKind::kSingle);
  PlaceAfterEdit(end, end, true);
}

// A new text is a new document: no marker stays.
void EditorCore::SetText(const char* text) {
  // Replacing the whole text is one undo step; the caret then goes to the start.
  if (!text) return;
  Replace(0, document_.Length(), text, StepKind::kSingle);
  document_.ClearMarkers(~0u);
  PlaceAfterEdit(0, 0, true);
}

void EditorCore::GotoPos(intptr_t pos) {
  // The position is clamped before SetSelection snaps it to a character.
  const size_t at = static_cast<size_t>(std::clamp<intptr_t>(pos, 0, static_cast<intptr_t>(document_.Length())));
  SetSelection(at, at);
  scrollToCaret_ = true;
}

// A negative caret means the end of the text; a negative anchor, no selection.
void EditorCore::SetSel(intptr_t anchor, intptr_t caret) {
  // Example with Length() 10: SetSel(3, -1) selects [3, 10); SetSel(-1, 5) puts the caret at 5
  // with no selection; SetSel(20, 2) gives anchor 10 and caret 2.
  const auto length = static_cast<intptr_t>(document_.Length());
  const size_t to = caret < 0 ? document_.Length() : static_cast<size_t>(std::min(caret, length));
  const size_t from = anchor < 0 ? to : static_cast<size_t>(std::min(anchor, length));
  SetSelection(from, to);
  scrollToCaret_ = true;
}

void EditorCore::SetLexer(int lexer) {
  // Any id is stored; RestyleAll styles only for the lexers that Lexing() accepts and zeroes the
  // styles otherwise.
  lexerId_ = lexer;
  RestyleAll();
}

void EditorCore::SetKeywords(uintptr_t list, const char* words) {
  // Lists at or past kKeywordLists are ignored; the words are brought to UTF-8 and the whole text
  // is restyled.
  if (list >= VbLexer::kKeywordLists) return;
  lexer_.SetKeywords(list, Utf8Of(words));
  RestyleAll();
}

void EditorCore::SetProperty(const char* key, const char* value) {
  if (!key) return;
  // A null value stores an empty string, and an existing key is overwritten in place, so
  // properties_ keeps one entry for each key.
  const std::string name(key), text(value ? value : "");
  auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.first == name; });
  if (it != properties_.end()) {
    it->second = text;
  } else {
    properties_.emplace_back(name, text);
  }
  // Only this property reaches the lexer: any nonzero integer turns it on. The others are read
  // when needed, as the indentation ones are on Enter.
  if (name == "styling.within.preprocessor") {
    lexer_.SetPreprocessorWordOnly(std::atoi(text.c_str()) != 0);
    RestyleAll();
  }
}

std::string EditorCore::Property(const char* key) const {
  // A null or unknown key gives an empty string, the same as a key set to empty.
  if (!key) return {};
  for (const auto& [name, value] : properties_) {
    if (name == key) return value;
  }
  return {};
}

intptr_t EditorCore::AddMarker(uintptr_t line, intptr_t marker) {
  // A line past the end or a number the looks do not accept as a marker answers -1; otherwise the
  // handle is a running count, one more for each marker added.
  if (line >= document_.LineCount() || marker < 0 || !EditorLooks::IsMarker(static_cast<uintptr_t>(marker))) return -1;
  document_.SetMarkers(line, document_.Markers(line) | 1u << marker);
  ++looksVersion_;
  return ++markerHandles_;
}

// One line's markers, or every line's when `line` is past the last; marker -1 is every marker.
void EditorCore::DeleteMarkers(uintptr_t line, intptr_t marker) {
  // A non-negative number that is not a marker changes nothing.
  if (marker >= 0 && !EditorLooks::IsMarker(static_cast<uintptr_t>(marker))) return;
  const uint32_t mask = marker < 0 ? ~0u : 1u << marker;
  if (line < document_.LineCount()) {
    document_.SetMarkers(line, document_.Markers(line) & ~mask);
  } else {
    document_.ClearMarkers(mask);
  }
  // looksVersion_ grows so the window redraws the margins.
  ++looksVersion_;
}

intptr_t EditorCore::NextMarkedLine(intptr_t from, uint32_t mask) const {
  for (size_t line = static_cast<size_t>(std::max<intptr_t>(0, from)); line < document_.LineCount(); ++line) {
    if ((document_.Markers(line) & mask) != 0) return static_cast<intptr_t>(line);
  }
  return -1;
}

// The settings the window draws with. A message this editor does not know changes nothing.
void EditorCore::SetLooks(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  // The style is looked up for every message, but the style setters write through it only when
  // wParam is below kStyles; margin and marker are null unless wParam names one, and their setters
  // return then.
  const bool styleOk = wParam < EditorLooks::kStyles;
  StyleLook& style = looks_.Style(static_cast<int>(wParam & 0xFF));
  MarginLook* margin = EditorLooks::IsMargin(wParam) ? &looks_.Margin(static_cast<int>(wParam)) : nullptr;
  MarkerLook* marker = EditorLooks::IsMarker(wParam) ? &looks_.Marker(static_cast<int>(wParam)) : nullptr;
  const auto colour = static_cast<Colour>(lParam);
  const int value = static_cast<int>(lParam);
  switch (msg) {
    case sci::kStyleSetFore: if (!styleOk) return; style.hasFore = true; style.fore = colour; break;
    case sci::kStyleSetBack: if (!styleOk) return; style.hasBack = true; style.back = colour; break;
    // A size of zero or less is ignored.
    case sci::kStyleSetSize: if (!styleOk || value <= 0) return; style.hasSize = true; style.size = value; break;
    case sci::kStyleSetFont: if (!styleOk || !lParam) return; style.hasFont = true; style.font = Utf8Of(TextOf(lParam)); break;
    case sci::kSetStyleBits: looks_.styleBits = static_cast<int>(wParam); break;
    case sci::kSetCaretLineVisible: looks_.caretLineVisible = wParam != 0; break;
    case sci::kSetCaretLineBack: looks_.caretLineBack = static_cast<Colour>(wParam); break;
    // A tab width outside 1 to 256 is ignored.
    case sci::kSetTabWidth: if (wParam == 0 || wParam > 256) return; looks_.tabWidth = static_cast<int>(wParam); break;
    case sci::kSetIndentationGuides: looks_.indentationGuides = static_cast<int>(wParam); break;
    case sci::kCallTipSetBack: looks_.callTipBack = static_cast<Colour>(wParam); break;
    case sci::kCallTipSetFore: looks_.callTipFore = static_cast<Colour>(wParam); break;
    case sci::kCallTipSetForeHlt: looks_.callTipForeHighlight = static_cast<Colour>(wParam); break;
    case sci::kSetMarginTypeN: if (!margin) return; margin->type = value; break;
    // A negative width is stored as 0.
    case sci::kSetMarginWidthN: if (!margin) return; margin->width = std::max(0, value); break;
    case sci::kSetMarginMaskN: if (!margin) return; margin->mask = value; break;
    case sci::kSetMarginCursorN: if (!margin) return; margin->cursor = value; break;
    case sci::kMarkerDefine: if (!marker) return; marker->symbol = value; break;
    case sci::kMarkerSetFore: if (!marker) return; marker->fore = colour; break;
    case sci::kMarkerSetBack: if (!marker) return; marker->back = colour; break;
    default: return;
  }
  // Only a message that changed something gets here, so unknown messages do not trigger a redraw.
  ++looksVersion_;
}

// std::nullopt tells Message that the message is not a getter. Style getters use the low byte of
// wParam; margin getters answer 0 when wParam names no margin.
std::optional<intptr_t> EditorCore::GetLooks(unsigned msg, uintptr_t wParam, intptr_t lParam) const {
  const int style = static_cast<int>(wParam & 0xFF);
  const int margin = EditorLooks::IsMargin(wParam) ? static_cast<int>(wParam) : -1;
  switch (msg) {
    case sci::kStyleGetFore: return looks_.Fore(style);
    case sci::kStyleGetBack: return looks_.Back(style);
    case sci::kStyleGetSize: return looks_.Size(style);
    case sci::kStyleGetFont: return CopyOut(looks_.Font(style), BufferOf(lParam));
    case sci::kGetStyleBits: return looks_.styleBits;
    case sci::kGetCaretLineVisible: return looks_.caretLineVisible;
    case sci::kGetCaretLineBack: return looks_.caretLineBack;
    case sci::kGetTabWidth: return looks_.tabWidth;
    case sci::kGetIndentationGuides: return looks_.indentationGuides;
    case sci::kGetMarginTypeN: return margin < 0 ? 0 : looks_.Margin(margin).type;
    case sci::kGetMarginWidthN: return margin < 0 ? 0 : looks_.Margin(margin).width;
    case sci::kGetMarginMaskN: return margin < 0 ? 0 : looks_.Margin(margin).mask;
    case sci::kGetMarginCursorN: return margin < 0 ? 0 : looks_.Margin(margin).cursor;
    default: return std::nullopt;
  }
}

}  // namespace lingqiao::editor
