// The skin in use: its colours as brushes and its font.
#include "skin_library.h"

namespace lingqiao::skin {

Theme g_theme;  // zero-filled: no skin, settings applied at attach (see library_entry.cpp)

namespace {

HFONT MakeFont(const Skin& skin) {
  wchar_t face[LF_FACESIZE] = {};
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, skin.face, -1, face, LF_FACESIZE) == 0) return nullptr;
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  LOGFONTW font = {};
  font.lfHeight = -MulDiv(skin.points, dpi, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  for (int i = 0; i < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&font);
}

struct FontSwap {
  HFONT from, to;
};

void ReplaceFont(WindowRecord* r, void* context) {
  const FontSwap* swap = static_cast<const FontSwap*>(context);
  if (reinterpret_cast<HFONT>(SendMessageW(r->hwnd, WM_GETFONT, 0, 0)) == swap->from) {
    SendMessageW(r->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(swap->to), FALSE);
  }
}

}  // namespace

bool UseSkin(const unsigned char* bytes, size_t length) {
  Skin skin;
  if (!ParseSkin(bytes, length, &skin)) return false;
  HFONT font = MakeFont(skin);
  if (!font) return false;
  HBRUSH brushes[kRoleCount] = {};
  for (int role = 1; role < kRoleCount; ++role) {
    brushes[role] = CreateSolidBrush(skin.colours[role]);
    if (!brushes[role]) {
      for (int made = 1; made < role; ++made) DeleteObject(brushes[made]);
      DeleteObject(font);
      return false;
    }
  }
  // Swap in the new objects, point every control that had the old font at the new one, and
  // only then let the old objects go.
  Theme old = g_theme;
  g_theme.skin = skin;
  for (int role = 0; role < kRoleCount; ++role) g_theme.brushes[role] = brushes[role];
  g_theme.font = font;
  g_theme.active = true;
  if (old.font) {
    FontSwap swap = {old.font, font};
    ForEachRecord(ReplaceFont, &swap);
    DeleteObject(old.font);
  }
  for (int role = 1; role < kRoleCount; ++role) {
    if (old.brushes[role]) DeleteObject(old.brushes[role]);
  }
  return true;
}

void ReleaseTheme() {
  for (int role = 1; role < kRoleCount; ++role) {
    if (g_theme.brushes[role]) DeleteObject(g_theme.brushes[role]);
    g_theme.brushes[role] = nullptr;
  }
  if (g_theme.font) DeleteObject(g_theme.font);
  g_theme.font = nullptr;
  g_theme.active = false;
}

}  // namespace lingqiao::skin
