// The skin library's entry point and its three exports (stdcall, undecorated names).
//
//   SkinH_AttachRes(skin, length, password, 0, 0, 0) -> 1, or 0 for a malformed skin
//     Reads the skin (see skin_format.h) and gives every window of the calling thread,
//     present and future, its look. The bytes are read during the call only. A second call
//     replaces the skin. `password` and the rest are not used.
//   SkinH_AdjustAero(opacity, 0, 0, shadowDepth, 0, 0, 0, 0, 0) -> 1
//     The top-level windows' opacity (255: opaque; taken into 16..255 so that no window
//     becomes invisible) and the depth of their shadow in pixels (0..32).
//   SkinH_SetAero(on) -> 1
//     Turns the shadow on (non-zero) or off.
#include "skin_library.h"

namespace lingqiao::skin {

HINSTANCE g_instance;

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void ApplyAeroToRecord(WindowRecord* r, void*) {
  if (r->topLevel) ApplyAero(r);
}

}  // namespace

}  // namespace lingqiao::skin

using namespace lingqiao::skin;

extern "C" {

BOOL WINAPI SkinLibraryEntry(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    g_theme.opacity = 255;
  } else if (reason == DLL_PROCESS_DETACH) {
    // Whoever frees the library takes its windows back to their own look first: no hook
    // and no window procedure may point into the released image.
    UnhookAll();
    ReleaseAllRecords();
    UnregisterShadowClass();
    ReleaseTheme();
  }
  return TRUE;
}

__declspec(dllexport) int WINAPI SkinH_AttachRes(const unsigned char* skin, int length, const char* password,
                                                 int, int, int) {
  (void)password;
  if (!skin || length <= 0) return 0;
  if (!UseSkin(skin, static_cast<size_t>(length))) return 0;
  HookCallingThread();
  SkinThreadWindows();
  return 1;
}

__declspec(dllexport) int WINAPI SkinH_AdjustAero(int opacity, int, int, int shadowDepth, int, int, int, int, int) {
  g_theme.opacity = Clamp(opacity, 16, 255);
  g_theme.shadowDepth = Clamp(shadowDepth, 0, 32);
  ForEachRecord(ApplyAeroToRecord, nullptr);
  return 1;
}

__declspec(dllexport) int WINAPI SkinH_SetAero(int on) {
  g_theme.shadowOn = on != 0;
  ForEachRecord(ApplyAeroToRecord, nullptr);
  return 1;
}

}  // extern "C"
