#include "ui/win32/large_view.h"

#include <algorithm>

#include "ui/large_view.h"

namespace lingqiao::ui {
namespace {

constexpr wchar_t kClassName[] = L"LingqiaoLargeView";
// Sent by SetPicture once the box has the new picture: the window follows it (FollowPicture).
constexpr UINT kFitPicture = WM_APP + 1;
constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

RECT WorkAreaOf(HWND w) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

bool LargeView::Create(HWND owner) {
  if (!RegisterProgramClass(kClassName, Procedure)) return false;
  // Owned, not a child: a window of its own that stays in front of the main window.
  HWND hwnd = CreateWindowExW(0, kClassName, Wide("查看大图").c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              320, 240, owner, nullptr, GetModuleHandleW(nullptr), static_cast<Window*>(this));
  if (!hwnd || !box_.Create(hwnd, {0, 0, 2, 2}, kLargeViewPictureId)) return false;
  box_.onMouseMove = [this](int x, int y) {
    if (picking_ && !AltHeld()) EndPicking();  // Alt went up while another window had the keys
    // A drag with Ctrl held shows the rectangle it cuts.
    if (pressed_ && box_.ControlHeld()) {
      box_.Mark({std::min<LONG>(press_.x, x), std::min<LONG>(press_.y, y), std::max<LONG>(press_.x, x),
                 std::max<LONG>(press_.y, y)});
    } else {
      box_.ClearMark();
    }
    if (onMouseMove) onMouseMove(x, y, Shown());
  };
  box_.onLeftButtonDown = [this](int x, int y) {
    press_ = {x, y};
    pressed_ = true;
    if (onLeftButtonDown) onLeftButtonDown(x, y, Shown());
  };
  box_.onLeftButtonUp = [this](int x, int y) { OnButtonUp(x, y); };
  return true;
}

void LargeView::OnButtonUp(int x, int y) {
  pressed_ = false;
  box_.ClearMark();
  const bool click = x == press_.x && y == press_.y;
  if (AltHeld()) {
    // Alt picks colours with clicks; an Alt-drag does nothing.
    if (click && onAltClick) {
      picking_ = true;
      onAltClick(x, y, Shown());
    }
  } else if (box_.ControlHeld() && box_.ShiftHeld() && onAreaCut) {
    onAreaCut(x, y, Shown());
  } else if (onLeftButtonUp) {
    onLeftButtonUp(x, y, Shown(), box_.ControlHeld());
  }
}

LRESULT LargeView::OnKey(UINT msg, WPARAM wp, LPARAM lp) {
  if (wp != VK_MENU) return DefWindowProcW(handle(), msg, wp, lp);
  // Alt alone would open the window menu at its release; here its release ends picking.
  altDown_ = msg == WM_SYSKEYDOWN;
  if (!altDown_) EndPicking();
  return 0;
}

void LargeView::OnDeactivated() {
  altDown_ = false;
  EndPicking();
}

void LargeView::EndPicking() {
  if (!picking_) return;
  picking_ = false;
  if (onAltReleased) onAltReleased();
}

void LargeView::Open(const std::string& png) {
  const bool wasOpen = IsOpen();
  if (IsIconic(handle())) ShowWindow(handle(), SW_RESTORE);
  box_.SetPicture({reinterpret_cast<const unsigned char*>(png.data()), png.size()});
  pictureSize_ = box_.PictureSize();
  FitToPicture();
  if (!wasOpen) {
    // A view opened anew stands at the top right of the work area, where it hides the least
    // of the main window's editor.
    RECT r;
    GetWindowRect(handle(), &r);
    const RECT area = WorkAreaOf(handle());
    const int x = std::max<int>(area.left, area.right - (r.right - r.left));
    SetWindowPos(handle(), nullptr, x, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(handle(), wasOpen ? SW_SHOWNORMAL : SW_SHOW);
  SetForegroundWindow(handle());
}

void LargeView::SetPicture(const std::string& png) {
  // A hidden view decodes nothing; Open brings the picture of its time.
  if (!IsOpen()) return;
  box_.SetPicture({reinterpret_cast<const unsigned char*>(png.data()), png.size()});
  SendMessageW(handle(), kFitPicture, 0, 0);
}

PictureSize LargeView::Shown() const {
  RECT client;
  GetClientRect(box_.handle(), &client);
  return {client.right, client.bottom};
}

void LargeView::FitToPicture() {
  // A minimized window has no client area to measure; Open restores it first.
  if (IsIconic(handle())) return;
  // A maximized one keeps its size: the picture is fitted into it.
  if (IsZoomed(handle())) {
    PlacePicture();
    return;
  }
  const SIZE picture = box_.PictureSize();
  // The frame as it is (the system's or the skin's), and the box's one-pixel border.
  RECT outer, client;
  GetWindowRect(handle(), &outer);
  GetClientRect(handle(), &client);
  const int frameX = (outer.right - outer.left) - client.right + 2;
  const int frameY = (outer.bottom - outer.top) - client.bottom + 2;
  const RECT area = WorkAreaOf(handle());
  PictureSize shown = FitLargeView({picture.cx, picture.cy},
                                   {area.right - area.left - frameX, area.bottom - area.top - frameY});
  if (shown.width == 0) shown = {320, 240};  // no picture: an empty box of a modest size
  const int width = shown.width + frameX, height = shown.height + frameY;
  // Kept inside the work area, where it is moved to when it would reach beyond it.
  const int x = std::clamp<int>(outer.left, area.left, std::max<int>(area.left, area.right - width));
  const int y = std::clamp<int>(outer.top, area.top, std::max<int>(area.top, area.bottom - height));
  SetWindowPos(handle(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the size did not change there was no WM_SIZE to place the box.
  PlacePicture();
}

void LargeView::FollowPicture() {
  const SIZE picture = box_.PictureSize();
  const bool sameSize = picture.cx == pictureSize_.cx && picture.cy == pictureSize_.cy;
  pictureSize_ = picture;
  if (sameSize) {
    PlacePicture();
  } else {
    FitToPicture();
  }
}

void LargeView::PlacePicture() {
  if (IsIconic(handle())) return;
  RECT client;
  GetClientRect(handle(), &client);
  const SIZE picture = box_.PictureSize();
  const LargeViewBox place = PlaceLargeViewPicture({picture.cx, picture.cy}, {client.right, client.bottom});
  SetWindowPos(box_.handle(), nullptr, place.x, place.y, place.shown.width + 2, place.shown.height + 2,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(handle(), nullptr, TRUE);
}

// --- The window procedure: one line per message. ---

LRESULT CALLBACK LargeView::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return Dispatch<LargeView>(hwnd, msg, wp, lp);
}

LRESULT LargeView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kFitPicture: FollowPicture(); return 0;
    case WM_SIZE: PlacePicture(); return 0;
    case WM_CLOSE: ShowWindow(handle(), SW_HIDE); return 0;
    case WM_KEYDOWN: if (wp == VK_ESCAPE) ShowWindow(handle(), SW_HIDE); return 0;
    case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_KEYUP: return OnKey(msg, wp, lp);
    case WM_ACTIVATE: if (LOWORD(wp) == WA_INACTIVE) OnDeactivated(); return DefWindowProcW(handle(), msg, wp, lp);
    default: return DefWindowProcW(handle(), msg, wp, lp);
  }
}

}  // namespace lingqiao::ui
