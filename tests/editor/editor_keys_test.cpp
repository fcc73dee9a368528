// The editor's key table, natively: what each key does with each set of modifiers, and the
// keys at work on a core as the window drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ui/editor/editor_core.h"
#include "ui/editor/key_bindings.h"
#include "ui/editor/sci_messages.h"

namespace lingqiao::editor {
namespace {

using Move = EditorCore::Move;

// What a key with its modifiers should do: an action, with the move and whether it extends
// the selection for moves; no action for a key the editor leaves alone.
struct Expected {
  KeyAction action;
  Move move = Move::kCharLeft;
  bool extend = false;
};

TEST(EditorKeys, EachKeyAndModifiersDoWhatTheUserExpects) {
  const auto move = [](Move m, bool extend = false) { return Expected{KeyAction::kMove, m, extend}; };
  const auto act = [](KeyAction a) { return Expected{a}; };
  const struct {
    const char* name;
    int key;
    unsigned held;
    std::optional<Expected> expected;
  } cases[] = {
      {"Left", keys::kLeft, kNoModifier, move(Move::kCharLeft)},
      {"Shift+Left", keys::kLeft, kShift, move(Move::kCharLeft, true)},
      {"Ctrl+Left", keys::kLeft, kCtrl, move(Move::kWordLeft)},
      {"Ctrl+Shift+Right", keys::kRight, kCtrl | kShift, move(Move::kWordRight, true)},
      {"AltGr+Right moves as Ctrl+Right", keys::kRight, kCtrl | kAlt, move(Move::kWordRight)},
      {"Up", keys::kUp, kNoModifier, move(Move::kLineUp)},
      {"Ctrl+Shift+Down: Ctrl changes nothing", keys::kDown, kCtrl | kShift, move(Move::kLineDown, true)},
      {"Home", keys::kHome, kNoModifier, move(Move::kHome)},
      {"Ctrl+Shift+Home", keys::kHome, kCtrl | kShift, move(Move::kDocumentStart, true)},
      {"End", keys::kEnd, kNoModifier, move(Move::kLineEnd)},
      {"Ctrl+End", keys::kEnd, kCtrl, move(Move::kDocumentEnd)},
      {"PageUp", keys::kPageUp, kNoModifier, move(Move::kPageUp)},
      {"Shift+PageDown", keys::kPageDown, kShift, move(Move::kPageDown, true)},
      {"Backspace", keys::kBack, kNoModifier, act(KeyAction::kDeleteBack)},
      {"Shift+Backspace", keys::kBack, kShift, act(KeyAction::kDeleteBack)},
      {"Ctrl+Backspace", keys::kBack, kCtrl, act(KeyAction::kDeleteWordBack)},
      {"Delete", keys::kDelete, kNoModifier, act(KeyAction::kDeleteForward)},
      {"Ctrl+Delete", keys::kDelete, kCtrl, act(KeyAction::kDeleteWordForward)},
      {"Shift+Delete", keys::kDelete, kShift, act(KeyAction::kCut)},
      {"Ctrl+Shift+Delete", keys::kDelete, kCtrl | kShift, act(KeyAction::kCut)},
      {"Ctrl+Insert", keys::kInsert, kCtrl, act(KeyAction::kCopy)},
      {"Ctrl+Shift+Insert", keys::kInsert, kCtrl | kShift, act(KeyAction::kCopy)},
      {"Shift+Insert", keys::kInsert, kShift, act(KeyAction::kPaste)},
      {"Insert", keys::kInsert, kNoModifier, std::nullopt},
      {"Ctrl+Z", 'Z', kCtrl, act(KeyAction::kUndo)},
      {"Ctrl+Shift+Z", 'Z', kCtrl | kShift, act(KeyAction::kRedo)},
      {"Ctrl+Y", 'Y', kCtrl, act(KeyAction::kRedo)},
      {"Ctrl+A", 'A', kCtrl, act(KeyAction::kSelectAll)},
      {"Ctrl+C", 'C', kCtrl, act(KeyAction::kCopy)},
      {"Ctrl+Shift+X", 'X', kCtrl | kShift, act(KeyAction::kCut)},
      {"Ctrl+V", 'V', kCtrl, act(KeyAction::kPaste)},
      {"AltGr+Z types, it does not undo", 'Z', kCtrl | kAlt, std::nullopt},
      {"AltGr+V", 'V', kCtrl | kAlt, std::nullopt},
      {"Z alone is a character", 'Z', kNoModifier, std::nullopt},
      {"Shift+A is a character", 'A', kShift, std::nullopt},
      {"Ctrl+B", 'B', kCtrl, std::nullopt},
      {"F5 is the main window's", 0x74, kNoModifier, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyBinding* binding = FindKeyBinding(c.key, c.held);
    ASSERT_EQ(binding != nullptr, c.expected.has_value());
    if (!binding) continue;
    EXPECT_EQ(binding->action, c.expected->action);
    if (binding->action == KeyAction::kMove) {
      EXPECT_EQ(binding->move, c.expected->move);
      EXPECT_EQ(binding->extend, c.expected->extend);
    }
  }
}

// First match wins, so a row that an earlier row always answers for would never act.
TEST(EditorKeys, NoRowIsHiddenBehindAnEarlierOne) {
  for (const KeyBinding& binding : EditorKeyBindings()) {
    EXPECT_EQ(FindKeyBinding(binding.key, binding.held), &binding)
        << "key " << binding.key << " with modifiers " << binding.held;
    EXPECT_EQ(binding.held & binding.ignored, 0u) << "key " << binding.key;
  }
}

class EditorKeysOnCore : public ::testing::Test {
 protected:
  void Load(const std::string& text, size_t caret) {
    core_.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
    core_.Message(sci::kEmptyUndoBuffer);
    core_.SetSelection(caret, caret);
  }
  void Press(int key, unsigned held = kNoModifier) {
    const KeyBinding* binding = FindKeyBinding(key, held);
    ASSERT_NE(binding, nullptr) << key;
    RunKeyBinding(core_, *binding);
  }
  std::string Text() const { return core_.document().Text(0, core_.document().Length()); }

  EditorCore core_;
};

TEST_F(EditorKeysOnCore, MovesSelectAndEditsUndoAndRedo) {
  Load("ab cd\r\nef", 0);
  Press(keys::kEnd, kShift);
  EXPECT_EQ(core_.selection().anchor, 0u);
  EXPECT_EQ(core_.selection().caret, 5u);
  Press(keys::kDelete, kShift);  // cut
  EXPECT_EQ(Text(), "\r\nef");
  Press(keys::kEnd, kCtrl);
  Press(keys::kInsert, kShift);  // paste
  EXPECT_EQ(Text(), "\r\nefab cd");
  Press(keys::kBack, kCtrl);
  EXPECT_EQ(Text(), "\r\nefab ");
  Press('Z', kCtrl);
  EXPECT_EQ(Text(), "\r\nefab cd");
  Press('Z', kCtrl | kShift);
  EXPECT_EQ(Text(), "\r\nefab ");
  Press('Z', kCtrl);
  Press('A', kCtrl);
  EXPECT_EQ(std::min(core_.selection().anchor, core_.selection().caret), 0u);
  EXPECT_EQ(std::max(core_.selection().anchor, core_.selection().caret), core_.document().Length());
  Press('C', kCtrl);
  Press(keys::kHome, kCtrl);
  Press('V', kCtrl);
  EXPECT_EQ(Text(), "\r\nefab cd\r\nefab cd");
  Press('Y', kCtrl);  // nothing to redo after a paste
  EXPECT_EQ(Text(), "\r\nefab cd\r\nefab cd");
}

}  // namespace
}  // namespace lingqiao::editor
