// The skin library's insides, shared by its files. The library runs without a C runtime:
// no constructors of globals, no exceptions, no `new`; memory comes from the process heap.
#pragma once

#include <windows.h>

// After windows.h, which it builds on.
#include <commctrl.h>

#include "skin_format.h"

namespace lingqiao::skin {

// How a window is skinned, decided by its class and style.
enum class Kind : unsigned char {
  kContainer,   // top-level windows, dialogs and other parents: background and their controls' colours
  kPushButton,  // drawn by us through owner drawing
  kGroupBox,
  kTab,
  kStatusBar,
  kHeader,      // the column header of a list view
  kFramed,      // edits, lists, trees: a flat border and colours
  kComboBox,
};

// One skinned window. Kept as a window property and in a list of all of them. Our
// procedure sits in the window's chain of subclasses (SetWindowSubclass), which lets it be
// taken out again whatever was put in front of it later.
struct WindowRecord {
  HWND hwnd;
  Kind kind;
  bool created;          // its WM_CREATE has run (or it existed when the skin came)
  bool topLevel;         // has a caption: opacity and shadow apply
  bool hover;            // the mouse is over it (push buttons), a leave is being tracked
  bool layeredByUs;      // WS_EX_LAYERED was added for the opacity
  int hotItem;           // the tab under the mouse, or -1
  UINT buttonType;       // BS_PUSHBUTTON or BS_DEFPUSHBUTTON, as the program last set it
  HWND shadow;           // the top-level window's shadow, or 0
  int shadowWidth, shadowHeight, shadowDepth;  // what the shadow's picture was made for
  WindowRecord* next;
};

// The skin in use and the library's settings. One per process.
struct Theme {
  bool active;                 // a skin has been attached
  Skin skin;
  HBRUSH brushes[kRoleCount];
  HFONT font;
  int opacity;                 // 255: opaque
  int shadowDepth;             // 0: none
  bool shadowOn;
  int composition;             // whether the desktop blends translucent windows: 0 not yet asked, 1 yes, -1 no
};

extern Theme g_theme;
extern HINSTANCE g_instance;

inline COLORREF Colour(Role role) { return g_theme.skin.colours[role]; }
inline HBRUSH Brush(Role role) { return g_theme.brushes[role]; }

// skin_theme.cpp: replaces the skin in use (brushes and font made anew, the old ones
// released once nothing refers to them); false and nothing changed for a malformed skin.
bool UseSkin(const unsigned char* bytes, size_t length);
void ReleaseTheme();

// window_hooks.cpp: the calling thread's windows, present and future.
bool HookCallingThread();
void SkinThreadWindows();
void UnhookAll();

// window_records.cpp
WindowRecord* RecordOf(HWND hwnd);
WindowRecord* SkinWindow(HWND hwnd, bool existing);
void ForEachRecord(void (*visit)(WindowRecord*, void*), void* context);
void ReleaseAllRecords();
LRESULT CallOriginal(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
// The font a control draws with: its own, else the skin's.
HFONT ControlFont(HWND hwnd);
// Sets up what needs the window fully made: the skin's font where it has none, list and
// tree colours, owner drawing of push buttons.
void FinishSkinning(WindowRecord* r);
void RedrawSkinned(WindowRecord* r);

// skin_proc.cpp: the subclass procedure.
LRESULT CALLBACK SkinWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR record);
inline constexpr UINT_PTR kSubclassId = 0x4C51;  // "LQ"

// paint_*.cpp
LRESULT ButtonMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
bool DrawPushButton(const DRAWITEMSTRUCT* item);
LRESULT GroupBoxMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
LRESULT TabMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
LRESULT StatusBarMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
LRESULT HeaderMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
LRESULT FramedMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ComboBoxMessage(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp);

// shadow.cpp: opacity and shadow of top-level windows.
void ApplyAero(WindowRecord* r);
void UpdateShadow(WindowRecord* r);
void DestroyShadow(WindowRecord* r);
void UnregisterShadowClass();
bool IsShadowClass(const wchar_t* className);

// gdi_helpers.cpp
void FillSolid(HDC dc, const RECT& r, COLORREF colour);
void FrameSolid(HDC dc, const RECT& r, COLORREF colour);
void RoundFrame(HDC dc, const RECT& r, COLORREF border, COLORREF fill, int radius, bool filled);
// A paint DC drawn into memory first, so that nothing flickers; Finish copies it.
struct BufferedPaint {
  HDC target, dc;
  HBITMAP bitmap, oldBitmap;
  RECT area;
  bool Begin(HDC target, const RECT& area);
  // The whole client area of `hwnd`, filled with `background` to start with.
  void BeginClient(HWND hwnd, HDC target, COLORREF background);
  void Finish();
};
// WM_PAINT (its own paint DC, or the DC some controls pass in wParam) and WM_PRINTCLIENT
// (the DC in wParam), both drawn by `paint`.
LRESULT PaintMessage(HWND hwnd, UINT msg, WPARAM wp, void (*paint)(HWND hwnd, HDC dc, void* context), void* context);
// Copies up to `capacity - 1` characters of the window's text; always terminated.
int WindowText(HWND hwnd, wchar_t* text, int capacity);
bool ClassIs(const wchar_t* className, const wchar_t* wanted);

inline constexpr int kTextCapacity = 512;

}  // namespace lingqiao::skin
