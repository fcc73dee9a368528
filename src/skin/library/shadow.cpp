// Opacity and a soft shadow for top-level windows. The shadow is a layered window of its
// own, just below its window in the z-order, that the mouse passes through; its picture is
// the shadow colour with an alpha that fades out over twice the depth.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

constexpr wchar_t kShadowClass[] = L"LingqiaoSkinShadow";
ATOM g_shadowClass;

bool RegisterShadowClass() {
  if (g_shadowClass) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  // The system's own procedure: nothing of ours runs for the shadow.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kShadowClass;
  g_shadowClass = RegisterClassExW(&wc);
  return g_shadowClass != 0;
}

bool WantsShadow(WindowRecord* r) {
  return g_theme.active && g_theme.shadowOn && g_theme.shadowDepth > 0 && IsWindowVisible(r->hwnd) &&
         !IsIconic(r->hwnd) && !IsZoomed(r->hwnd);
}

// Premultiplied pixels: the alpha falls off with the squared distance from the window's
// edge, as a smooth bump reaching 0 at `spread`.
void FillShadow(unsigned int* pixels, int width, int height, int spread, int offset, COLORREF colour) {
  const int left = spread, top = spread - offset, right = width - spread, bottom = height - spread - offset;
  const int maxAlpha = 70;
  const long long spread2 = 1LL * spread * spread;
  const int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
  for (int y = 0; y < height; ++y) {
    const int dy = y < top ? top - y : y >= bottom ? y - bottom + 1 : 0;
    for (int x = 0; x < width; ++x) {
      const int dx = x < left ? left - x : x >= right ? x - right + 1 : 0;
      unsigned int pixel = 0;
      const long long d2 = 1LL * dx * dx + 1LL * dy * dy;
      if ((dx || dy) && d2 < spread2) {
        const long long falloff = spread2 - d2;  // (1 - t)^2 with t = d2 / spread2
        const int alpha = static_cast<int>(maxAlpha * falloff / spread2 * falloff / spread2);
        pixel = static_cast<unsigned int>(alpha) << 24 | (red * alpha / 255) << 16 | (green * alpha / 255) << 8 |
                (blue * alpha / 255);
      }
      pixels[y * width + x] = pixel;
    }
  }
}

bool PaintShadow(WindowRecord* r, const RECT& window, int spread, int offset) {
  const int width = window.right - window.left + 2 * spread, height = window.bottom - window.top + 2 * spread;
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
    FillShadow(static_cast<unsigned int*>(bits), width, height, spread, offset, Colour(kShadow));
    HGDIOBJ old = SelectObject(memory, bitmap);
    POINT position = {window.left - spread, window.top - spread + offset};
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
  SetWindowPos(r->shadow, r->hwnd, window.left - spread, window.top - spread + offset, 0, 0,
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
