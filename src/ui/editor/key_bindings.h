// The editor's keys as one table: a key and the modifiers held give what the editor does.
// The window looks every key it is sent up here and carries out what it finds on the core;
// characters (Enter and Tab among them) come as characters, not through this table.
#pragma once

#include <vector>

#include "ui/editor/editor_core.h"

namespace lingqiao::editor {

// Key numbers are the Windows virtual-key codes, which the window receives: the upper-case
// letter's code for a letter, and these for the rest.
namespace keys {
inline constexpr int kBack = 0x08;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
}  // namespace keys

// The modifier keys, as a set of bits.
enum KeyModifier : unsigned {
  kNoModifier = 0,
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
};

enum class KeyAction {
  kMove,  // a caret move: KeyBinding::move, and whether the selection grows
  kDeleteBack,
  kDeleteWordBack,
  kDeleteForward,
  kDeleteWordForward,
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kSelectAll,
};

struct KeyBinding {
  int key;
  unsigned held;     // the modifiers that must be held; the others must not be,
  unsigned ignored;  // except these, whose state does not matter
  KeyAction action;
  EditorCore::Move move = EditorCore::Move::kCharLeft;  // kMove only
  bool extend = false;  // kMove only: the anchor stays where it is (Shift)
};

// Every binding; the first whose key and modifiers match wins.
const std::vector<KeyBinding>& EditorKeyBindings();

// The binding of a key pressed with the modifiers `held` (KeyModifier bits), or nullptr for a
// key the editor leaves alone.
const KeyBinding* FindKeyBinding(int key, unsigned held);

// Carries out a binding on the core.
void RunKeyBinding(EditorCore& core, const KeyBinding& binding);

}  // namespace lingqiao::editor
