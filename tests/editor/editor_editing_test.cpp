// Editing as the user does it: line ends in the CR LF mode, undo grouping, caret moves and
// the line index under many edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "text/utf8.h"
#include "ui/editor/editor_core.h"

namespace lingqiao::editor {
namespace {

using testing::U8;
using Move = EditorCore::Move;

std::string TextOf(const EditorCore& core) {
  return core.document().Text(0, core.document().Length());
}

void Load(EditorCore& core, const std::string& text, size_t caret = 0) {
  core.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
  core.Message(sci::kEmptyUndoBuffer);
  core.SetSelection(caret, caret);
}

void Type(EditorCore& core, const std::string& chars) {
  // One character at a time, as WM_CHAR delivers them.
  for (size_t i = 0; i < chars.size();) {
    const size_t n = utf8::DecodeAt(chars, i).length;
    core.TypeText(chars.substr(i, n));
    i += n;
  }
}

TEST(EditorLineEnds, EnterInsertsTheModesLineEnd) {
  EditorCore core;
  Load(core, U8(u8"延时(1000)"), 6);
  core.NewLine();
  EXPECT_EQ(TextOf(core), U8(u8"延时\r\n(1000)"));
  EXPECT_EQ(core.selection().caret, 8u);
  EXPECT_EQ(core.document().LineCount(), 2u);

  core.Message(sci::kSetEolMode, sci::kEolLf);
  core.NewLine();
  EXPECT_EQ(TextOf(core), U8(u8"延时\r\n\n(1000)"));
  EXPECT_EQ(core.document().LineCount(), 3u);
}

TEST(EditorLineEnds, CrLfIsOneCharacterForTheCaretAndForDeletion) {
  EditorCore core;
  Load(core, "ab\r\ncd", 2);
  core.MoveCaret(Move::kCharRight, false);
  EXPECT_EQ(core.selection().caret, 4u);
  core.MoveCaret(Move::kCharLeft, false);
  EXPECT_EQ(core.selection().caret, 2u);
  core.SetSelection(4, 4);
  core.DeleteBack();
  EXPECT_EQ(TextOf(core), "abcd");
  EXPECT_EQ(core.document().LineCount(), 1u);
  core.Undo();
  EXPECT_EQ(TextOf(core), "ab\r\ncd");
  EXPECT_EQ(core.document().LineCount(), 2u);
}

TEST(EditorLineEnds, LoneCrAndLfEndLinesAndJoinIntoCrLf) {
  EditorCore core;
  Load(core, "a\rb\nc\r\nd\r");
  const Document& doc = core.document();
  ASSERT_EQ(doc.LineCount(), 5u);
  EXPECT_EQ(doc.LineStart(1), 2u);
  EXPECT_EQ(doc.LineStart(2), 4u);
  EXPECT_EQ(doc.LineStart(3), 7u);
  EXPECT_EQ(doc.LineStart(4), 9u) << "a CR at the very end starts an empty last line";
  EXPECT_EQ(doc.LineEnd(2), 5u);
  // An LF typed after the lone CR makes one CR LF: the line count stays.
  core.SetSelection(2, 2);
  core.TypeText("\n");
  EXPECT_EQ(doc.LineCount(), 5u);
  EXPECT_EQ(doc.LineStart(1), 3u);
  // Splitting a CR LF apart gives two line ends.
  Document split;
  split.Insert(0, "x\r\ny");
  split.Insert(2, "z");
  EXPECT_EQ(split.LineCount(), 3u);
  EXPECT_EQ(split.LineStart(1), 2u);
  EXPECT_EQ(split.LineStart(2), 4u);
}

TEST(EditorUndo, TypedRunsAndImeResultsAreStepsOfTheirOwn) {
  EditorCore core;
  Load(core, U8(u8"延时()"), 7);
  Type(core, "100");
  Type(core, U8(u8"毫秒"));
  EXPECT_EQ(TextOf(core), U8(u8"延时(100毫秒)"));
  core.Undo();
  EXPECT_EQ(TextOf(core), U8(u8"延时()")) << "one typed run, one step";
  EXPECT_EQ(core.selection().caret, 7u);
  core.Redo();
  EXPECT_EQ(TextOf(core), U8(u8"延时(100毫秒)"));
  EXPECT_EQ(core.selection().caret, 16u);

  // A caret move ends the run.
  Load(core, "", 0);
  Type(core, "ab");
  core.MoveCaret(Move::kCharLeft, false);
  Type(core, "c");
  EXPECT_EQ(TextOf(core), "acb");
  core.Undo();
  EXPECT_EQ(TextOf(core), "ab");

  // An IME result is one step, apart from the typing before and after it.
  Load(core, "", 0);
  Type(core, "x");
  core.InsertImeResult(U8(u8"屏幕点击"));
  Type(core, "(");
  EXPECT_EQ(TextOf(core), U8(u8"x屏幕点击("));
  core.Undo();
  EXPECT_EQ(TextOf(core), U8(u8"x屏幕点击"));
  core.Undo();
  EXPECT_EQ(TextOf(core), "x");
  core.Undo();
  EXPECT_EQ(TextOf(core), "");
  EXPECT_FALSE(core.Message(sci::kCanUndo));
}

TEST(EditorUndo, DeletionRunsAndReplacements) {
  EditorCore core;
  Load(core, U8(u8"屏幕点击(100,200)"), 12);
  core.DeleteBack();
  core.DeleteBack();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕(100,200)"));
  core.DeleteForward();
  core.DeleteForward();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕00,200)"));
  core.Undo();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕(100,200)")) << "the Delete run is one step";
  core.Undo();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(100,200)")) << "the Backspace run is one step";
  EXPECT_EQ(core.selection().caret, 12u);

  // Typing over a selection: the replacement and the typing after it are one step, and
  // undo brings the selection back.
  core.SetSelection(13, 16);
  Type(core, "42");
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(42,200)"));
  core.Undo();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(100,200)"));
  EXPECT_EQ(core.selection(), (Selection{13, 16}));

  // Messages are steps of their own, even one after the other.
  core.Message(sci::kAddText, 1, reinterpret_cast<intptr_t>("a"));
  core.Message(sci::kAddText, 1, reinterpret_cast<intptr_t>("b"));
  core.Undo();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(100a,200)")) << "inserted at the caret, the selection's end";
}

TEST(EditorUndo, SavingEndsTheTypedRun) {
  EditorCore core;
  Load(core, "", 0);
  Type(core, "ab");
  core.Message(sci::kSetSavePoint);
  Type(core, "cd");
  core.Undo();
  EXPECT_EQ(TextOf(core), "ab");
  EXPECT_FALSE(core.Message(sci::kGetModify));
}

TEST(EditorUndo, EachTypedLineIsAStepOfItsOwn) {
  EditorCore core;
  Load(core, "", 0);
  Type(core, U8(u8"延时(1)"));
  core.NewLine();
  Type(core, U8(u8"延时(2)"));
  core.NewLine();
  core.NewLine();
  Type(core, "x");
  EXPECT_EQ(TextOf(core), U8(u8"延时(1)\r\n延时(2)\r\n\r\nx"));
  // Each undo takes back one line with the line end typed at its end; an empty line's line
  // end is a step too.
  const std::string steps[] = {U8(u8"延时(1)\r\n延时(2)\r\n\r\n"), U8(u8"延时(1)\r\n延时(2)\r\n"),
                               U8(u8"延时(1)\r\n"), ""};
  for (const std::string& after : steps) {
    core.Undo();
    EXPECT_EQ(TextOf(core), after);
  }
  EXPECT_FALSE(core.Message(sci::kCanUndo));
  // Redo brings the lines back one at a time, the caret after each.
  core.Redo();
  core.Redo();
  EXPECT_EQ(TextOf(core), U8(u8"延时(1)\r\n延时(2)\r\n"));
  EXPECT_EQ(core.selection().caret, TextOf(core).size());

  // A line end typed in the middle of a line ends the run there too, in the CR mode as well.
  Load(core, "", 0);
  core.Message(sci::kSetEolMode, sci::kEolCr);
  Type(core, "ab");
  core.NewLine();
  Type(core, "cd");
  core.Undo();
  EXPECT_EQ(TextOf(core), "ab\r");
}

// The context menu's items, in order, and which of them can act in each state.
TEST(EditorContextMenu, ItemsAreGreyedWhenTheyCannotAct) {
  using C = EditCommand;
  struct Case {
    const char* name;
    std::string text;
    size_t anchor, caret;
    bool edited, undone, clipboard;
    std::vector<bool> enabled;  // 撤销 重做 剪切 复制 粘贴 删除 全选
  };
  const Case cases[] = {
      {"empty editor, empty clipboard", "", 0, 0, false, false, false, {0, 0, 0, 0, 0, 0, 0}},
      {"text, no selection", "abc", 1, 1, false, false, false, {0, 0, 0, 0, 0, 0, 1}},
      {"a selection", "abc", 0, 2, false, false, false, {0, 0, 1, 1, 0, 1, 1}},
      {"a backwards selection and a clipboard", "abc", 3, 1, false, false, true, {0, 0, 1, 1, 1, 1, 1}},
      {"after an edit", "abc", 3, 3, true, false, false, {1, 0, 0, 0, 0, 0, 1}},
      {"after its undo", "abc", 3, 3, true, true, false, {0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorCore core;
    Load(core, c.text, c.caret);
    if (c.edited) Type(core, "d");
    if (c.undone) core.Undo();
    if (c.clipboard) {
      core.SetSelection(0, 1);
      core.Copy();
    }
    core.SetSelection(c.anchor, c.caret);
    const std::vector<ContextMenuItem> menu = core.ContextMenu();
    ASSERT_EQ(menu.size(), 7u);
    const std::pair<C, std::string> items[] = {
        {C::kUndo, U8(u8"撤销")}, {C::kRedo, U8(u8"重做")}, {C::kCut, U8(u8"剪切")}, {C::kCopy, U8(u8"复制")},
        {C::kPaste, U8(u8"粘贴")}, {C::kDelete, U8(u8"删除")}, {C::kSelectAll, U8(u8"全选")}};
    for (size_t i = 0; i < menu.size(); ++i) {
      EXPECT_EQ(menu[i].command, items[i].first) << i;
      EXPECT_EQ(menu[i].text, items[i].second) << i;
      EXPECT_EQ(menu[i].separatorBefore, i == 2 || i == 6) << i;
      EXPECT_EQ(menu[i].enabled, c.enabled[i]) << menu[i].text;
    }
  }
}

TEST(EditorContextMenu, CommandsActAsTheirKeys) {
  EditorCore core;
  Load(core, U8(u8"屏幕点击(1,2)"), 0);
  core.SetSelection(0, 12);
  core.RunEditCommand(EditCommand::kCut);
  EXPECT_EQ(TextOf(core), "(1,2)");
  core.SetSelection(5, 5);
  core.RunEditCommand(EditCommand::kPaste);
  EXPECT_EQ(TextOf(core), U8(u8"(1,2)屏幕点击"));
  core.SetSelection(0, 5);
  core.RunEditCommand(EditCommand::kCopy);
  core.RunEditCommand(EditCommand::kDelete);
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击"));
  core.RunEditCommand(EditCommand::kDelete);  // nothing selected: nothing deleted
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击"));
  core.RunEditCommand(EditCommand::kUndo);
  EXPECT_EQ(TextOf(core), U8(u8"(1,2)屏幕点击"));
  core.RunEditCommand(EditCommand::kRedo);
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击"));
  core.RunEditCommand(EditCommand::kSelectAll);
  EXPECT_EQ(core.selection(), (Selection{12, 0}));
  core.RunEditCommand(EditCommand::kPaste);
  EXPECT_EQ(TextOf(core), "(1,2)");
}

// A tab reaches the next multiple of the tab width: four columns in the script editor.
TEST(EditorTabs, TabIsFourColumnsWide) {
  EditorCore core;
  testing::ConfigureLikeScriptEditor([&](unsigned m, uintptr_t w, intptr_t l) { core.Message(m, w, l); });
  ASSERT_EQ(core.Message(sci::kGetTabWidth), 4);
  // Line 0's "X" stands after a tab; line 1's characters are one column each, and moving down
  // from after the tab keeps the column.
  const struct {
    const char* line0;
    size_t caret;
    size_t below;  // the position on line 1 that the caret moves down to
  } cases[] = {{"\tX", 1, 4}, {"ab\tX", 3, 4}, {"abcd\tX", 5, 8}, {"a\t\tX", 3, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line0);
    const std::string line0 = c.line0;
    Load(core, line0 + "\r\n0123456789", c.caret);
    core.MoveCaret(Move::kLineDown, false);
    EXPECT_EQ(core.selection().caret, line0.size() + 2 + c.below);
  }
}

// Enter keeps the indentation of what stands before the caret on its line, and indents one level
// more after the words that open a block: a tab, or as many spaces as a tab is wide where the
// line is indented with spaces only. Nothing without "indent.automatic".
TEST(EditorIndentation, EnterKeepsTheLinesIndentationAndIndentsAfterABlocksOpeningWord) {
  const struct {
    const char8_t* text;  // "|" marks the caret
    const char8_t* after;
  } cases[] = {
      {u8"屏幕点击(1,2)|", u8"屏幕点击(1,2)\r\n|"},
      {u8"\t屏幕点击(1,2)|", u8"\t屏幕点击(1,2)\r\n\t|"},
      {u8"  \t延时(5)|", u8"  \t延时(5)\r\n  \t|"},
      {u8"重复(3)|", u8"重复(3)\r\n\t|"},
      {u8"\t如果屏幕有文本(设置)|", u8"\t如果屏幕有文本(设置)\r\n\t\t|"},
      {u8"  如果屏幕没有图片(a.png)|", u8"  如果屏幕没有图片(a.png)\r\n      |"},
      {u8"\t否则|", u8"\t否则\r\n\t\t|"},
      {u8"如果屏幕有文本（设置）|", u8"如果屏幕有文本（设置）\r\n\t|"},
      {u8"\t结束重复|", u8"\t结束重复\r\n\t|"},
      {u8"重复执行(3)|", u8"重复执行(3)\r\n|"},
      {u8"\t\t|", u8"\t\t\r\n\t\t|"},
      // Only what stands before the caret: the rest of the line moves down.
      {u8"\t重复|(3)", u8"\t重复\r\n\t\t|(3)"},
      {u8"\t|\t延时(5)", u8"\t\r\n\t|\t延时(5)"},
      {u8"a\r\n\t重复(2)|\r\nb", u8"a\r\n\t重复(2)\r\n\t\t|\r\nb"},
  };
  for (const auto& c : cases) {
    std::string text = U8(c.text);
    SCOPED_TRACE(text);
    EditorCore core;
    testing::ConfigureLikeScriptEditor([&](unsigned m, uintptr_t w, intptr_t l) { core.Message(m, w, l); });
    const size_t caret = text.find('|');
    text.erase(caret, 1);
    Load(core, text, caret);
    core.NewLine();
    std::string after = TextOf(core);
    after.insert(core.selection().caret, "|");
    EXPECT_EQ(after, U8(c.after));
    // One undo takes back the line end and its indentation together.
    core.Undo();
    EXPECT_EQ(TextOf(core), text);
  }
  EditorCore plain;
  const std::string opening = U8(u8"\t重复(3)");
  Load(plain, opening, opening.size());
  plain.NewLine();
  EXPECT_EQ(TextOf(plain), opening + "\r\n");
}

// Markers stay with their line's text as the text around them changes.
TEST(EditorMarkers, MarkersFollowTheirLines) {
  EditorCore core;
  Load(core, "a\r\nb\r\nc\r\nd");
  auto markersOf = [&core] {
    std::string lines;
    for (size_t line = 0; line < core.document().LineCount(); ++line) {
      lines += std::to_string(core.Message(sci::kMarkerGet, line)) + " ";
    }
    return lines;
  };
  EXPECT_GT(core.Message(sci::kMarkerAdd, 2, 2), 0);
  EXPECT_GT(core.Message(sci::kMarkerAdd, 2, 0), 0);
  EXPECT_EQ(core.Message(sci::kMarkerAdd, 4, 2), -1);  // no such line
  EXPECT_EQ(core.Message(sci::kMarkerAdd, 0, 32), -1);  // no such marker
  EXPECT_EQ(markersOf(), "0 0 5 0 ");
  const struct {
    size_t start, end;
    const char* text;
    const char* markers;
  } edits[] = {
      {0, 0, "x\r\n", "0 0 0 5 0 "},    // a line above: the mark moves down
      {9, 9, "\r\n", "0 0 0 0 5 0 "},     // a line end typed at the line's start: the same
      {12, 12, "\r\n", "0 0 0 0 5 0 0 "}, // at its end: the mark stays
      {3, 9, "", "0 0 5 0 0 "},           // lines deleted above it
      {6, 10, "", "0 0 5 "},              // lines joined: their marks go to the line left
  };
  for (const auto& e : edits) {
    core.SetSelection(e.start, e.end);
    core.Message(sci::kReplaceSel, 0, reinterpret_cast<intptr_t>(e.text));
    EXPECT_EQ(markersOf(), e.markers) << e.start << " " << TextOf(core);
  }
  EXPECT_EQ(core.Message(sci::kMarkerNext, 0, 4), 2);
  EXPECT_EQ(core.Message(sci::kMarkerNext, 3, 4), -1);
  core.Message(sci::kMarkerDelete, 2, 0);
  EXPECT_EQ(markersOf(), "0 0 4 ");
  core.Message(sci::kMarkerDeleteAll, static_cast<uintptr_t>(-1));
  EXPECT_EQ(markersOf(), "0 0 0 ");
}

struct MoveCase {
  const char* name;
  std::string text;
  size_t anchor, caret;
  std::vector<Move> moves;
  bool extend;
  size_t anchorAfter, caretAfter;
};

TEST(EditorMoves, KeysMoveAndExtendBySelection) {
  const std::string two = U8(u8"屏幕点击(1,2)\r\n延时(1000)\r\n  x = 5");
  // Line 0: 屏幕点击 0-12, ( 12, 1 13, , 14, 2 15, ) 16, CR LF 17; line 1 starts at 19:
  // 延时 19-25, ( 25, 1000 26-30, ) 30, CR LF 31; line 2 starts at 33: blanks, x at 35.
  const std::vector<MoveCase> cases = {
      {"right over a Chinese character", two, 0, 0, {Move::kCharRight}, false, 3, 3},
      {"left collapses a selection to its start", two, 3, 12, {Move::kCharLeft}, false, 3, 3},
      {"shift+right extends", two, 3, 3, {Move::kCharRight, Move::kCharRight}, true, 3, 9},
      {"ctrl+right over the Chinese word", two, 0, 0, {Move::kWordRight}, false, 12, 12},
      {"ctrl+right over punctuation then digits", two, 12, 12, {Move::kWordRight, Move::kWordRight}, false, 14, 14},
      {"ctrl+right at a line end goes to the next line", two, 17, 17, {Move::kWordRight}, false, 19, 19},
      {"ctrl+left from a line start goes to the line end before", two, 19, 19, {Move::kWordLeft}, false, 17, 17},
      {"ctrl+shift+left selects the word", two, 30, 30, {Move::kWordLeft}, true, 30, 26},
      {"home goes to the first non-blank, then to the start", two, 39, 39, {Move::kHome}, false, 35, 35},
      {"home twice", two, 39, 39, {Move::kHome, Move::kHome}, false, 33, 33},
      {"end stops before CR LF", two, 19, 19, {Move::kLineEnd}, false, 31, 31},
      {"down keeps the column across wide characters", two, 6, 6, {Move::kLineDown}, false, 25, 25},
      {"down then down again keeps the first column", two, 26, 26, {Move::kLineUp, Move::kLineDown}, false, 26, 26},
      {"down past a short line and back", two, 13, 13, {Move::kLineDown, Move::kLineDown, Move::kLineUp, Move::kLineUp}, false, 13, 13},
      {"up on the first line stays", two, 6, 6, {Move::kLineUp}, false, 6, 6},
      {"shift+down extends a line", two, 0, 0, {Move::kLineDown}, true, 0, 19},
      {"ctrl+end", two, 6, 6, {Move::kDocumentEnd}, false, 40, 40},
      {"ctrl+shift+home selects to the start", two, 26, 26, {Move::kDocumentStart}, true, 26, 0},
      {"page down moves a page, at most to the last line", two, 3, 3, {Move::kPageDown}, false, 35, 35},
      {"page up moves a page, at most to the first line", two, 39, 39, {Move::kPageUp}, false, 9, 9},
  };
  for (const MoveCase& row : cases) {
    SCOPED_TRACE(row.name);
    EditorCore core;
    Load(core, row.text);
    core.SetSelection(row.anchor, row.caret);
    for (Move move : row.moves) core.MoveCaret(move, row.extend);
    EXPECT_EQ(core.selection().anchor, row.anchorAfter);
    EXPECT_EQ(core.selection().caret, row.caretAfter);
  }
}

TEST(EditorMoves, DoubleClickSelectsTheWordAndWordDeletion) {
  EditorCore core;
  Load(core, U8(u8"屏幕点击(100,200)  延时"));
  struct { size_t at, start, end; } words[] = {
      {3, 0, 12},    // inside the Chinese name
      {12, 12, 13},  // the parenthesis
      {14, 13, 16},  // inside 100
      {16, 16, 17},  // at the comma
      {21, 20, 21},  // on the blank right after ")": the parenthesis before it
      {22, 21, 23},  // the blanks
      {29, 23, 29},  // the line's end: the word before
  };
  for (const auto& w : words) {
    core.SelectWord(w.at);
    EXPECT_EQ(core.selection().Start(), w.start) << w.at;
    EXPECT_EQ(core.selection().End(), w.end) << w.at;
  }
  core.SetSelection(29, 29);
  core.DeleteWordBack();
  EXPECT_EQ(TextOf(core), U8(u8"屏幕点击(100,200)  "));
  core.SetSelection(0, 0);
  core.DeleteWordForward();
  EXPECT_EQ(TextOf(core), U8(u8"(100,200)  "));
}

// After every edit the line index equals one computed from the whole text, and the caret's
// steps over characters agree forwards and backwards. Edits split CR LF pairs and UTF-8
// sequences on purpose, and insert broken ones.
TEST(EditorDocument, LineIndexCharacterStepsAndMarkersFollowRandomEdits) {
  std::mt19937 random(20240611);
  const std::vector<std::string> pieces = {"\r", "\n", "\r\n", "a", U8(u8"屏"), "\r\r\n\n", U8(u8"点击(1)\r\n"),
                                           "\xE5\xB1", "\x8F", "\xF0\xA0\x80\x80"};
  Document doc;
  std::string reference;
  for (int round = 0; round < 3000; ++round) {
    // Three markers on lines of their choice: an edit moves or joins them, never loses or doubles one.
    doc.ClearMarkers(~0u);
    for (int marker = 0; marker < 3; ++marker) {
      const size_t line = random() % doc.LineCount();
      doc.SetMarkers(line, doc.Markers(line) | 1u << marker);
    }
    std::uniform_int_distribution<size_t> anywhere(0, reference.size());
    const size_t a = anywhere(random), b = anywhere(random);
    if (random() % 3 == 0) {
      doc.Delete(std::min(a, b), std::max(a, b) - std::min(a, b));
      reference.erase(std::min(a, b), std::max(a, b) - std::min(a, b));
    } else {
      const std::string& piece = pieces[random() % pieces.size()];
      doc.Insert(a, piece);
      reference.insert(a, piece);
    }
    ASSERT_EQ(doc.Text(0, doc.Length()), reference);
    std::vector<size_t> starts = {0};
    for (size_t p = 1; p <= reference.size(); ++p) {
      if (reference[p - 1] == '\n' || (reference[p - 1] == '\r' && (p == reference.size() || reference[p] != '\n'))) {
        starts.push_back(p);
      }
    }
    ASSERT_EQ(doc.LineCount(), starts.size()) << "round " << round;
    for (size_t line = 0; line < starts.size(); ++line) ASSERT_EQ(doc.LineStart(line), starts[line]);
    int found[3] = {};
    for (size_t line = 0; line < doc.LineCount(); ++line) {
      for (int marker = 0; marker < 3; ++marker) found[marker] += (doc.Markers(line) >> marker) & 1;
    }
    for (int marker = 0; marker < 3; ++marker) ASSERT_EQ(found[marker], 1) << "round " << round;

    std::vector<size_t> forward = {0}, backward = {doc.Length()};
    while (forward.back() < doc.Length()) forward.push_back(doc.NextPosition(forward.back()));
    while (backward.back() > 0) backward.push_back(doc.PreviousPosition(backward.back()));
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(forward, backward) << "round " << round;
    for (size_t p = 0; p <= doc.Length(); ++p) {
      ASSERT_TRUE(std::binary_search(forward.begin(), forward.end(), doc.SnapToCharacter(p))) << p;
    }
  }
}

}  // namespace
}  // namespace lingqiao::editor
