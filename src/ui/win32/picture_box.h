// The thumbnail's box: shows a PNG stretched to its client area and reports the mouse.
#pragma once

#include <windows.h>

#include <functional>
#include <span>

#include "ui/win32/window_base.h"

namespace lingqiao::ui {

class PictureBox : public Window {
 public:
  ~PictureBox() override;

  // A box with a one-pixel border.
  bool Create(HWND parent, const Place& place, int id);

  // Decodes the PNG bytes with the system's codecs (on the calling thread) and shows the
  // picture; empty bytes, or bytes that are no picture, leave the box empty. Any thread.
  void SetPicture(std::span<const unsigned char> png) const;

  // The size of the picture shown, 0×0 with none. UI thread.
  SIZE PictureSize() const;

  // Draws a frame over the picture along `rect` (client coordinates, both corners inside),
  // the rectangle a drag is choosing; ClearMark takes it away. UI thread.
  void Mark(const RECT& rect);
  void ClearMark();

  // Whether Ctrl was held at the last mouse message (its key flags). UI thread.
  bool ControlHeld() const { return (mouseKeys_ & MK_CONTROL) != 0; }
  bool ShiftHeld() const { return (mouseKeys_ & MK_SHIFT) != 0; }

  // The pointer in the box's client coordinates; while the left button is held the box keeps
  // the pointer, so a release beyond its edges still arrives (with coordinates beyond them).
  std::function<void(int x, int y)> onMouseMove;
  std::function<void(int x, int y)> onLeftButtonDown;
  std::function<void(int x, int y)> onLeftButtonUp;

 private:
  friend class Window;  // Dispatch calls Handle
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Paint();
  void Replace(HBITMAP picture);

  HBITMAP picture_ = nullptr;
  SIZE size_ = {0, 0};
  WPARAM mouseKeys_ = 0;
  bool marked_ = false;
  RECT mark_ = {};
};

}  // namespace lingqiao::ui
