// The editor control's window: draws an EditorCore with GDI and turns keys, mouse, IME and
// the standard text messages into calls on it. One object per window; the window procedure
// (editor_window_win32.cpp) only dispatches to it.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/editor/clipboard_win32.h"
#include "ui/editor/editor_core.h"

namespace lingqiao::editor {

class EditorView : private TextMeasure {
 public:
  explicit EditorView(HWND hwnd);
  ~EditorView() override;
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  // The window exists: fonts measured, scroll bars set.
  void Created() { Follow(); }

  // A Scintilla message: the core answers, the view follows what changed.
  LRESULT Sci(UINT msg, WPARAM wParam, LPARAM lParam);

  // Standard messages, in UTF-16, as editor controls answer them.
  LRESULT GetText(WPARAM capacity, wchar_t* buffer);
  LRESULT GetTextLength();
  LRESULT SetText(const wchar_t* text);

  // Drawing and scrolling (editor_paint_win32.cpp, editor_view_win32.cpp).
  void Paint();
  void PaintTo(HDC dc, const RECT& area);
  void Resized();
  void VerticalScroll(int code);
  void HorizontalScroll(int code);
  void Wheel(int delta);
  void FocusGained();
  void FocusLost();
  bool SetCursorFor(LPARAM hit);

  // Input (editor_input_win32.cpp).
  void KeyDown(WPARAM key);
  void Char(WPARAM unit);
  void ButtonDown(POINT at, bool doubleClick);
  void MouseMove(POINT at);
  void ButtonUp(POINT at);
  void CaptureLost();
  void Timer(UINT_PTR id);
  void ImeStartComposition();
  LRESULT ImeComposition(WPARAM wParam, LPARAM lParam);
  // The context menu at a point of the screen; (-1, -1), as the keyboard gives it, puts it
  // at the caret.
  void ContextMenu(POINT screen);

 private:
  struct StyleFont {
    std::u16string face;
    int size = 0;
    HFONT font = nullptr;
    int ascent = 0;
    int descent = 0;
  };
  // A line as drawn: where each character boundary lies, and the runs of text drawn at once.
  struct LineLayout {
    size_t start = 0;
    std::vector<size_t> offsets;  // byte offset of each character boundary in the line
    std::vector<int> xs;          // x of each boundary, 0 at the line's start
    struct Run {
      int style = 0;
      int x = 0;
      std::u16string text;
    };
    std::vector<Run> runs;
    int Width() const { return xs.empty() ? 0 : xs.back(); }
  };
  enum class Drag { kNone, kText, kLines };

  // TextMeasure, for the core's vertical moves.
  int XOfPosition(size_t position) override;
  size_t PositionAtX(size_t line, int x) override;
  size_t LinesPerPage() override;

  // After any change: redraw, scroll bars, caret, as the core's counters say.
  void Follow();
  const StyleFont& FontOf(int style);
  void ForgetStyleFonts();
  void MeasureLines();
  LineLayout Layout(size_t line);
  int MarginsWidth();
  int MarginWidth(int margin);
  int TextLeft() { return MarginsWidth() + kTextGap; }
  int TextWidth();
  size_t LinesOnScreen();
  size_t LineAtY(int y);
  size_t PositionAt(POINT at);
  void PaintLine(HDC dc, size_t line, int y, int right);
  void PaintMargins(HDC dc, const RECT& area);
  void SetTopLine(long long line);
  void SetXOffset(int x);
  void ScrollCaretIntoView();
  void UpdateScrollBars();
  void PlaceCaret();
  void PlaceImeWindow();
  void NotifyParent(UINT code);
  void ExtendDragTo(POINT at);
  HCURSOR ReverseArrow();

  static constexpr int kTextGap = 4;      // pixels between the margins and the text
  static constexpr int kCaretWidth = 1;
  static constexpr UINT_PTR kDragTimer = 1;

  HWND hwnd_;
  EditorCore core_;
  Win32Clipboard clipboard_;
  HDC measureDc_ = nullptr;
  // Fonts by face and size, kept for the window's life: the styles share a few, and a change of
  // settings only looks them up again.
  std::deque<StyleFont> fonts_;  // a deque: references to its fonts stay valid as it grows
  std::array<int, EditorLooks::kStyles> styleFont_;  // index into fonts_, -1 until looked up
  int lineHeight_ = 16;
  int maxAscent_ = 12;
  int spaceWidth_ = 6;
  size_t topLine_ = 0;
  int xOffset_ = 0;
  int scrollWidth_ = 1;
  int wheelRest_ = 0;
  bool focused_ = false;
  bool caretCreated_ = false;
  Drag drag_ = Drag::kNone;
  size_t dragAnchorLine_ = 0;
  POINT lastMouse_{};
  wchar_t pendingHighSurrogate_ = 0;
  uint64_t textSeen_ = 0, looksSeen_ = ~0ull, selectionSeen_ = ~0ull;
  HCURSOR reverseArrow_ = nullptr;
  std::array<int, 3> verticalShown_{-1, -1, -1};  // range, page and position last given
  std::array<int, 3> horizontalShown_{-1, -1, -1};
};

}  // namespace lingqiao::editor
