// Opacity and a soft shadow for top-level windows. The shadow is a layered window of its
// own, just below its window in the z-order, that the mouse passes through; its picture is
// the shadow colour with an alpha that fades out over twice the depth.
#include "shadow_picture.h"
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

constexpr wchar_t kShadowClass[] = L"LingqiaoSkinShadow";
ATOM g_shadowClass;       // registered by this copy of the library
bool g_shadowClassReady;  // registered, by this copy or by another one loaded beside it

bool RegisterShadowClass() {
  if (g_shadowClassReady) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  // The system's own procedure: nothing of ours runs for the shadow.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kShadowClass;
  g_shadowClass = RegisterClassExW(&wc);
  // The class runs no code of ours, so a class of this name from another copy serves as well.
  g_shadowClassReady = g_shadowClass != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return g_shadowClassReady;
}

// A soft shadow needs a desktop that blends translucent windows with what lies below them.
// Windows 8 and later always do; Windows Vista and 7 when the desktop composes windows; Wine
// answers that it does not, and without a compositing window manager it would show the
// shadow as a hard black frame. Before Vista (no dwmapi.dll) the system blends layered
// windows itself. LINGQIAO_SKIN_COMPOSED=1 or 0 says it for the desktop at hand (Wine under
// a compositing window manager, tests).
bool DesktopBlends() {
  if (g_theme.composition != 0) return g_theme.composition > 0;
  wchar_t said[4];
  bool blends;
  if (GetEnvironmentVariableW(L"LINGQIAO_SKIN_COMPOSED", said, 4) == 1) {
    blends = said[0] == L'1';
  } else if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
    using Query = HRESULT(WINAPI*)(BOOL*);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    BOOL enabled = FALSE;
    blends = query && SUCCEEDED(query(&enabled)) && enabled;
  } else {
    blends = true;
  }
  g_theme.composition = blends ? 1 : -1;
  return blends;
}

bool WantsShadow(WindowRecord* r) {
  return g_theme.active && g_theme.shadowOn && g_theme.shadowDepth > 0 && IsWindowVisible(r->hwnd) &&
         !IsIconic(r->hwnd) && !IsZoomed(r->hwnd) && DesktopBlends();
}

bool PaintShadow(WindowRecord* r, const RECT& window, int spread, int offset) {
  const int width = window.right - window.left + 2 * spread;
  const int height = window.bottom - window.top + 2 * spread + offset;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool done = false;
  if (memory && bitmap && bits) {
    const COLORREF colour = Colour(kShadow);
    const uint32_t rgb = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
    FillShadowPicture(static_cast<uint32_t*>(bits), width, height, spread, offset, rgb, 70);
    HGDIOBJ old = SelectObject(memory, bitmap);
    POINT position = {window.left - spread, window.top - spread};
    SIZE size = {width, height};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    done = UpdateLayeredWindow(r->shadow, screen, &position, &size, memory, &origin, 0, &blend, ULW_ALPHA) != 0;
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return done;
}

}  // namespace

bool IsShadowClass(const wchar_t* className) { return lstrcmpiW(className, kShadowClass) == 0; }

void UpdateShadow(WindowRecord* r) {
  if (!WantsShadow(r)) {
    if (r->shadow) ShowWindow(r->shadow, SW_HIDE);
    return;
  }
  if (!r->shadow) {
    if (!RegisterShadowClass()) return;
    r->shadow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                kShadowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!r->shadow) return;
    r->shadowWidth = 0;
  }
  RECT window;
  GetWindowRect(r->hwnd, &window);
  const int spread = 2 * g_theme.shadowDepth, offset = g_theme.shadowDepth / 2;
  const int width = window.right - window.left, height = window.bottom - window.top;
  if (width != r->shadowWidth || height != r->shadowHeight || g_theme.shadowDepth != r->shadowDepth) {
    if (!PaintShadow(r, window, spread, offset)) return;
    r->shadowWidth = width;
    r->shadowHeight = height;
    r->shadowDepth = g_theme.shadowDepth;
  }
  // Just below its window, moved along with it; never activated.
  SetWindowPos(r->shadow, r->hwnd, window.left - spread, window.top - spread, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
}

void DestroyShadow(WindowRecord* r) {
  if (!r->shadow) return;
  // Only its own thread may destroy it; from another thread (the library being freed) it is
  // asked to close.
  if (GetWindowThreadProcessId(r->shadow, nullptr) == GetCurrentThreadId()) DestroyWindow(r->shadow);
  else PostMessageW(r->shadow, WM_CLOSE, 0, 0);
  r->shadow = nullptr;
}

void UnregisterShadowClass() {
  if (g_shadowClass) UnregisterClassW(kShadowClass, GetModuleHandleW(nullptr));
  g_shadowClass = 0;
  g_shadowClassReady = false;
}

void ApplyAero(WindowRecord* r) {
  HWND hwnd = r->hwnd;
  const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  if (g_theme.opacity < 255) {
    if (!(exStyle & WS_EX_LAYERED)) {
      SetWindowLongW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
      r->layeredByUs = true;
    }
    SetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(g_theme.opacity), LWA_ALPHA);
  } else if (r->layeredByUs) {
    SetWindowLongW(hwnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    r->layeredByUs = false;
  }
  UpdateShadow(r);
}

}  // namespace lingqiao::skin
