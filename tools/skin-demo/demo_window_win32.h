// A window with the kinds of controls the main window has, for looking at the skin and for
// its tests: buttons with 24×24 icons and text, a combo box, tab controls inside group
// boxes, a picture box, a report-view list, a tree view, multi-line edits, a status bar
// with two panels, a menu bar, and a self-painting editor of class L"LingqiaoScriptEditor".
#pragma once

#include <windows.h>

namespace lingqiao::demo {

// Control ids; the buttons send WM_COMMAND BN_CLICKED with them to the main window.
enum ControlId : int {
  kSave = 101,
  kNew,
  kOpen,
  kRun,
  kReconnect,
  kRefresh,
  kLargeView,
  kEmulatorChoice = 201,
  kDeviceTabs,
  kOutputTabs,
  kThumbnail,
  kCommandTree,
  kScriptList,
  kEditor,
  kOutput,
  kHint,
  kStatus,
  kFrameLeft,
  kFrameEditor,
  kFrameOutput,
};

// The colour the editor fills its text area with.
inline constexpr COLORREF kEditorBackground = RGB(253, 252, 246);

struct DemoWindow {
  HWND window = nullptr;
  // Called before any control exists (WM_CREATE's first step, as the main window applies
  // the skin), then for every message the window gets (after its own handling).
  void (*onCreate)(HWND window) = nullptr;
  void (*onMessage)(HWND window, UINT msg, WPARAM wp, LPARAM lp) = nullptr;
};

// Registers the classes (once) and creates the window, hidden. Its controls are made in
// its WM_CREATE, after `onCreate`.
HWND CreateDemoWindow(HINSTANCE instance, const DemoWindow& hooks);

// The control with `id` anywhere inside the window.
HWND DemoControl(HWND window, int id);

}  // namespace lingqiao::demo
