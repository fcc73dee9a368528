// The large view "查看大图": a window of its own, owned by the main window, showing the last
// capture at its own size (scaled down only as far as the work area needs) in a picture box,
// and reporting the mouse with the size the picture is shown at. The user may make it smaller
// or larger: the picture is then scaled to fit, the whole screen still in sight. Closing it
// hides it. With Alt held, clicks pick colours; with Ctrl and Shift, a drag cuts a template
// with its area.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/thumbnail_points.h"
#include "ui/win32/picture_box.h"
#include "ui/win32/window_base.h"

namespace lingqiao::ui {

// The control id of the view's picture box.
inline constexpr int kLargeViewPictureId = 1;

class LargeView : public Window {
 public:
  // Makes the view, hidden, owned by `owner`. UI thread, once.
  bool Create(HWND owner);
  // Shows the picture of a PNG file and the view with it, in front. UI thread.
  void Open(const std::string& png);
  // Shows the picture while the view is open; nothing while it is hidden. Any thread.
  void SetPicture(const std::string& png);
  bool IsOpen() const { return IsWindowVisible(handle()) != FALSE; }
  // The box the picture is shown in, and the size it shows it at (its client area).
  const PictureBox& Picture() const { return box_; }
  PictureSize Shown() const;

  // The pointer in the box's client coordinates, as the thumbnail reports it; a release also
  // says whether Ctrl was held.
  std::function<void(int x, int y, PictureSize shown)> onMouseMove;
  std::function<void(int x, int y, PictureSize shown)> onLeftButtonDown;
  std::function<void(int x, int y, PictureSize shown, bool ctrl)> onLeftButtonUp;
  // A drag with Ctrl and Shift held, in place of onLeftButtonUp.
  std::function<void(int x, int y, PictureSize shown)> onAreaCut;
  // A click with Alt held, in place of onLeftButtonUp; and the end of picking: Alt released
  // (in this window, or seen up at the next move of the mouse over the picture) or the window
  // left.
  std::function<void(int x, int y, PictureSize shown)> onAltClick;
  std::function<void()> onAltReleased;

 private:
  friend class Window;  // Dispatch calls Handle
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  // Sizes the window to the picture, within the work area of its screen.
  void FitToPicture();
  // A new picture: the window follows a picture of another size; one of the same size (the
  // next capture of the same screen) keeps the size the user gave the window.
  void FollowPicture();
  // Places the box in the client area as it is now (after the user sized the window).
  void PlacePicture();
  // Alt as this window saw it go down, or as the system has it now.
  bool AltHeld() const { return altDown_ || (GetKeyState(VK_MENU) & 0x8000) != 0; }
  // Ends picking colours, when any were picked.
  void EndPicking();
  void OnButtonUp(int x, int y);
  LRESULT OnKey(UINT msg, WPARAM wp, LPARAM lp);
  void OnDeactivated();

  PictureBox box_;
  SIZE pictureSize_ = {};  // the size of the picture shown, to tell a new size from the same
  POINT press_ = {};  // where the left button went down
  bool pressed_ = false;
  bool altDown_ = false;  // a key-down of Alt came here, and its key-up not yet
  bool picking_ = false;  // colours were picked since Alt went down
};

}  // namespace lingqiao::ui
