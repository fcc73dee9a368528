// The real main window under Wine for the window's tests: the controller over a console that
// answers nothing (so adb "fails" at once and the start-up ends quickly), a program folder of
// the test's own with a few scripts, and helpers that find and answer the boxes and windows
// the program opens.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/adb_client.h"
#include "platform/recording_console.h"
#include "ui/main_controller.h"
#include "ui/win32/main_window.h"
#include "window_probe_win32.h"

namespace lingqiao::ui::testing {

using lingqiao::testing::BoxSeen;
using lingqiao::testing::ClassOf;
using lingqiao::testing::TextOf;

// Handles this thread's messages (the window's) for about `ms`, each first through the filter
// set (the main window's shortcuts and dialog keys, as its message loop does).
void Pump(DWORD ms);
void SetMessageFilter(std::function<bool(MSG&)> filter);
// Pumps until `done` or a minute has passed; false on the time-out.
bool PumpUntil(const std::function<bool()>& done);

// A window's rectangle in its parent's client coordinates (the screen's for a top-level one).
RECT RectInParent(HWND w);
// The texts of a report-view list's rows, in their order.
std::vector<std::wstring> ListRows(HWND list);

// Mouse input as the user gives it: a move to a point of `w`'s client area, with the buttons'
// flags (MOUSEEVENTF_LEFTDOWN, ...), through the system's input queue; then about 60 ms of
// this thread's messages are handled.
void MouseAt(HWND w, int x, int y, DWORD buttons);
// The same at a point of the screen, without handling this thread's messages (for watchers).
void SendMouse(POINT screen, DWORD buttons);
// A key pressed and released with the modifiers held, through the system's input queue; then
// this thread's messages are handled for a moment. SendKey leaves them (for watchers).
void KeyPress(WORD key, bool shift = false, bool ctrl = false);
void SendKey(WORD key, bool shift = false, bool ctrl = false);

// The bytes of a PNG file of width×height whose top half is `top` and bottom half `bottom`.
std::string TwoColourPng(int width, int height, COLORREF top, COLORREF bottom);
// A PNG file of the window as the screen shows it, frame included (for the pictures in docs/).
std::string PictureOfWindow(HWND w);

// On a thread of its own, waits for a visible top-level window of this process whose class is
// `className` and whose caption is `title`, lets `look` note what it shows, then `act` on it
// (press a button). Start it before the call that opens the window; Wait after that call.
class WindowWatcher {
 public:
  WindowWatcher(std::wstring className, std::wstring title, std::function<void(HWND)> look,
                std::function<void(HWND)> act);
  ~WindowWatcher();
  // Joins the thread; true when the window was found.
  bool Wait();

 private:
  std::thread thread_;
  bool found_ = false;
};

// A message box titled `title` answered with the button `answer` (IDOK, IDYES, IDNO, IDCANCEL).
class BoxAnswer {
 public:
  BoxAnswer(const std::wstring& title, int answer);
  // Joins; what the box showed.
  const BoxSeen& Seen();

 private:
  BoxSeen seen_;
  std::unique_ptr<WindowWatcher> watcher_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Before the window is made and its start-up begins: the place for a test's own console
  // answers and emulator search.
  virtual void BeforeStartup() {}
  // Whether the start-up has ended, from the output log; by default once adb's server failed
  // to start twice (the console answers nothing).
  virtual bool StartupEnded(const std::wstring& log) const;
  // The controller's workers' end, awaited while this thread goes on handling their
  // synchronous writes to the window: a worker may still write (the thumbnail after a
  // connection or a run) when the text a test waited for has come, and a UI thread that only waited
  // would never let it finish.
  void AwaitWorkers() const;

  HWND Main() const { return window_->handle(); }
  HWND Control(int id) const;
  // The text of the script editor (UTF-16).
  std::wstring EditorText() const;
  void SetEditorText(const std::wstring& text) const;
  std::wstring StatusPanel(int panel) const;
  // A menu item's or shortcut's command, as the window gets it.
  void SendCommand(Command command) const;
  // A click on a tab of a tab control, as the mouse gives it.
  void ClickTab(int tabsId, int page) const;

  std::filesystem::path folder_;
  RecordingConsole* console_ = nullptr;  // the client's, which answers nothing until told
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<MainController> controller_;
};

}  // namespace lingqiao::ui::testing
