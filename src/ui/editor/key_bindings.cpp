#include "ui/editor/key_bindings.h"

#include <optional>

namespace lingqiao::editor {
namespace {

using Move = EditorCore::Move;

// The keys that move the caret: the move, and the one with Ctrl where Ctrl makes a
// difference (elsewhere Ctrl changes nothing).
struct MoveKey {
  int key;
  Move move;
  std::optional<Move> withCtrl;
};

constexpr MoveKey kMoveKeys[] = {
    {keys::kLeft, Move::kCharLeft, Move::kWordLeft},   {keys::kRight, Move::kCharRight, Move::kWordRight},
    {keys::kUp, Move::kLineUp, std::nullopt},          {keys::kDown, Move::kLineDown, std::nullopt},
    {keys::kHome, Move::kHome, Move::kDocumentStart},  {keys::kEnd, Move::kLineEnd, Move::kDocumentEnd},
    {keys::kPageUp, Move::kPageUp, std::nullopt},      {keys::kPageDown, Move::kPageDown, std::nullopt},
};

// A move, and the same move with Shift growing the selection. Alt is always ignored: with a
// key it reaches the window only together with Ctrl (AltGr), and moves as without it.
void AddMove(std::vector<KeyBinding>& table, int key, unsigned held, unsigned ignored, Move move) {
  table.push_back({key, held, ignored | kAlt, KeyAction::kMove, move, false});
  table.push_back({key, held | kShift, ignored | kAlt, KeyAction::kMove, move, true});
}

std::vector<KeyBinding> MakeTable() {
  std::vector<KeyBinding> table;
  for (const MoveKey& k : kMoveKeys) {
    if (k.withCtrl) {
      AddMove(table, k.key, kNoModifier, 0, k.move);
      AddMove(table, k.key, kCtrl, 0, *k.withCtrl);
    } else {
      AddMove(table, k.key, kNoModifier, kCtrl, k.move);
    }
  }

  const auto add = [&table](int key, unsigned held, unsigned ignored, KeyAction action) {
    table.push_back({key, held, ignored, action});
  };
  add(keys::kBack, kNoModifier, kShift | kAlt, KeyAction::kDeleteBack);
  add(keys::kBack, kCtrl, kShift | kAlt, KeyAction::kDeleteWordBack);
  // Shift+Delete cuts, with or without Ctrl.
  add(keys::kDelete, kShift, kCtrl | kAlt, KeyAction::kCut);
  add(keys::kDelete, kNoModifier, kAlt, KeyAction::kDeleteForward);
  add(keys::kDelete, kCtrl, kAlt, KeyAction::kDeleteWordForward);
  // Ctrl+Insert copies, with or without Shift; Shift+Insert pastes.
  add(keys::kInsert, kCtrl, kShift | kAlt, KeyAction::kCopy);
  add(keys::kInsert, kShift, kAlt, KeyAction::kPaste);
  // The letters want Ctrl without Alt: Ctrl+Alt is AltGr, which types characters.
  add('Z', kCtrl, 0, KeyAction::kUndo);
  add('Z', kCtrl | kShift, 0, KeyAction::kRedo);
  add('Y', kCtrl, kShift, KeyAction::kRedo);
  add('A', kCtrl, kShift, KeyAction::kSelectAll);
  add('C', kCtrl, kShift, KeyAction::kCopy);
  add('X', kCtrl, kShift, KeyAction::kCut);
  add('V', kCtrl, kShift, KeyAction::kPaste);
  return table;
}

}  // namespace

const std::vector<KeyBinding>& EditorKeyBindings() {
  static const std::vector<KeyBinding> table = MakeTable();
  return table;
}

const KeyBinding* FindKeyBinding(int key, unsigned held) {
  for (const KeyBinding& binding : EditorKeyBindings()) {
    if (binding.key == key && (held & ~binding.ignored) == binding.held) return &binding;
  }
  return nullptr;
}

void RunKeyBinding(EditorCore& core, const KeyBinding& binding) {
  switch (binding.action) {
    case KeyAction::kMove: core.MoveCaret(binding.move, binding.extend); break;
    case KeyAction::kDeleteBack: core.DeleteBack(); break;
    case KeyAction::kDeleteWordBack: core.DeleteWordBack(); break;
    case KeyAction::kDeleteForward: core.DeleteForward(); break;
    case KeyAction::kDeleteWordForward: core.DeleteWordForward(); break;
    case KeyAction::kUndo: core.Undo(); break;
    case KeyAction::kRedo: core.Redo(); break;
    case KeyAction::kCut: core.Cut(); break;
    case KeyAction::kCopy: core.Copy(); break;
    case KeyAction::kPaste: core.Paste(); break;
    case KeyAction::kSelectAll: core.SelectAll(); break;
  }
}

}  // namespace lingqiao::editor
