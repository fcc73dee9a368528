// Keyboard, mouse and IME input of the editor window, turned into calls on the core.
#include "ui/editor/editor_view_win32.h"

#include <imm.h>

#include <string>

#include "text/encoding.h"
#include "ui/editor/editor_window_win32.h"
#include "ui/editor/key_bindings.h"

namespace lingqiao::editor {
namespace {

using Move = EditorCore::Move;

static_assert(keys::kBack == VK_BACK && keys::kPageUp == VK_PRIOR && keys::kPageDown == VK_NEXT &&
              keys::kEnd == VK_END && keys::kHome == VK_HOME && keys::kLeft == VK_LEFT && keys::kUp == VK_UP &&
              keys::kRight == VK_RIGHT && keys::kDown == VK_DOWN && keys::kInsert == VK_INSERT &&
              keys::kDelete == VK_DELETE);

bool Down(int key) { return GetKeyState(key) < 0; }

unsigned HeldModifiers() {
  return (Down(VK_SHIFT) ? kShift : 0) | (Down(VK_CONTROL) ? kCtrl : 0) | (Down(VK_MENU) ? kAlt : 0);
}

}  // namespace

// Keys that move or edit, as the editor's key table has them; characters come through Char.
void EditorView::KeyDown(WPARAM key) {
  const KeyBinding* binding = FindKeyBinding(static_cast<int>(key), HeldModifiers());
  if (!binding) return;
  const size_t lineBefore = core_.document().LineFromPosition(core_.selection().caret);
  RunKeyBinding(core_, *binding);
  // A page key moves the view by as many lines as the caret moved.
  if (binding->action == KeyAction::kMove && (binding->move == Move::kPageUp || binding->move == Move::kPageDown)) {
    const size_t lineAfter = core_.document().LineFromPosition(core_.selection().caret);
    SetTopLine(static_cast<long long>(topLine_) + static_cast<long long>(lineAfter) - static_cast<long long>(lineBefore));
  }
  Follow();
}

// WM_CHAR brings UTF-16 units; a character above U+FFFF comes as two, high surrogate first.
void EditorView::Char(WPARAM unit) {
  const auto c = static_cast<wchar_t>(unit);
  if (IS_HIGH_SURROGATE(c)) {
    pendingHighSurrogate_ = c;
    return;
  }
  std::u16string text;
  if (IS_LOW_SURROGATE(c)) {
    if (!pendingHighSurrogate_) return;
    text = {static_cast<char16_t>(pendingHighSurrogate_), static_cast<char16_t>(c)};
  } else {
    text = {static_cast<char16_t>(c)};
  }
  pendingHighSurrogate_ = 0;
  if (c == L'\r') {
    core_.NewLine();
  } else if (c == L'\t') {
    core_.Tab();
  } else if (c < 0x20 || c == 0x7F) {
    return;  // Backspace, Ctrl+letter and the like: handled as keys or not at all
  } else {
    core_.TypeText(Utf16ToUtf8(text));
  }
  Follow();
}

void EditorView::ButtonDown(POINT at, bool doubleClick) {
  SetFocus(hwnd_);
  const bool shift = Down(VK_SHIFT);
  if (at.x < MarginsWidth()) {
    // A click in the margins selects the line; dragging there selects more lines.
    const size_t line = LineAtY(at.y);
    dragAnchorLine_ = shift ? core_.document().LineFromPosition(core_.selection().anchor) : line;
    core_.SelectLines(dragAnchorLine_, line);
    drag_ = Drag::kLines;
  } else if (doubleClick) {
    core_.SelectWord(PositionAt(at));
    drag_ = Drag::kNone;
  } else {
    const size_t pos = PositionAt(at);
    core_.SetSelection(shift ? core_.selection().anchor : pos, pos);
    drag_ = Drag::kText;
  }
  if (drag_ != Drag::kNone) SetCapture(hwnd_);
  lastMouse_ = at;
  Follow();
}

void EditorView::ExtendDragTo(POINT at) {
  if (drag_ == Drag::kLines) {
    core_.SelectLines(dragAnchorLine_, LineAtY(at.y));
  } else {
    core_.SetSelection(core_.selection().anchor, PositionAt(at));
  }
  ScrollCaretIntoView();
  Follow();
}

void EditorView::MouseMove(POINT at) {
  if (drag_ == Drag::kNone || GetCapture() != hwnd_) return;
  lastMouse_ = at;
  ExtendDragTo(at);
  // Above or below the text the view keeps scrolling while the button is held.
  RECT client;
  GetClientRect(hwnd_, &client);
  if (at.y < 0 || at.y >= client.bottom) {
    SetTimer(hwnd_, kDragTimer, 50, nullptr);
  } else {
    KillTimer(hwnd_, kDragTimer);
  }
}

void EditorView::Timer(UINT_PTR id) {
  if (id != kDragTimer) return;
  if (drag_ == Drag::kNone) {
    KillTimer(hwnd_, kDragTimer);
    return;
  }
  ExtendDragTo(lastMouse_);
}

void EditorView::ButtonUp(POINT at) {
  const bool dragging = drag_ != Drag::kNone;
  if (dragging) ExtendDragTo(at);  // the selection ends where the button came up
  drag_ = Drag::kNone;
  KillTimer(hwnd_, kDragTimer);
  if (dragging && GetCapture() == hwnd_) ReleaseCapture();
  RECT client;
  GetClientRect(hwnd_, &client);
  if (PtInRect(&client, at)) NotifyParent(kNotifyLeftButtonReleased);
}

void EditorView::CaptureLost() {
  drag_ = Drag::kNone;
  KillTimer(hwnd_, kDragTimer);
}

// The IME's composition window stands at the caret, in the text's font.
void EditorView::PlaceImeWindow() {
  HIMC context = ImmGetContext(hwnd_);
  if (!context) return;
  POINT caret{};
  GetCaretPos(&caret);
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = caret;
  ImmSetCompositionWindow(context, &form);
  LOGFONTW font{};
  if (GetObjectW(FontOf(sci::kStyleDefault).font, sizeof(font), &font)) ImmSetCompositionFontW(context, &font);
  ImmReleaseContext(hwnd_, context);
}

void EditorView::ImeStartComposition() { PlaceImeWindow(); }

// Scintilla's menu: its items run the same commands as their keys; those that could not act
// now are greyed. The ids start at 1, since TrackPopupMenu answers 0 when nothing was chosen.
void EditorView::ContextMenu(POINT screen) {
  SetFocus(hwnd_);
  if (screen.x == -1 && screen.y == -1) {
    const size_t caret = core_.selection().caret;
    const auto line = static_cast<long long>(core_.document().LineFromPosition(caret));
    screen = {TextLeft() - xOffset_ + XOfPosition(caret),
              static_cast<LONG>((line - static_cast<long long>(topLine_) + 1) * lineHeight_)};
    ClientToScreen(hwnd_, &screen);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const ContextMenuItem& item : core_.ContextMenu()) {
    if (item.separatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const std::u16string text = Utf8ToUtf16(item.text);
    AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.command) + 1,
                reinterpret_cast<const wchar_t*>(text.c_str()));
  }
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0,
                                    hwnd_, nullptr);
  DestroyMenu(menu);
  if (chosen <= 0) return;
  core_.RunEditCommand(static_cast<EditCommand>(chosen - 1));
  Follow();
}

// The result string is inserted as one step; the IME is then told nothing of it, so it sends
// no WM_IME_CHAR that would insert it a second time.
LRESULT EditorView::ImeComposition(WPARAM wParam, LPARAM lParam) {
  constexpr LPARAM kResultFlags = GCS_RESULTSTR | GCS_RESULTREADSTR | GCS_RESULTCLAUSE | GCS_RESULTREADCLAUSE;
  if (lParam & GCS_RESULTSTR) {
    if (HIMC context = ImmGetContext(hwnd_)) {
      const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
      std::u16string result(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(char16_t) : 0, u'\0');
      if (!result.empty()) ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), bytes);
      ImmReleaseContext(hwnd_, context);
      core_.InsertImeResult(Utf16ToUtf8(result));
      Follow();
    }
    lParam &= ~kResultFlags;
  }
  PlaceImeWindow();
  return lParam ? DefWindowProcW(hwnd_, WM_IME_COMPOSITION, wParam, lParam) : 0;
}

}  // namespace lingqiao::editor
