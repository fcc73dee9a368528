// What the update notice does on Windows: a message box, the shell's "open", and the main
// window's own close.
#pragma once

#include <windows.h>

#include "update/update_check.h"

namespace lingqiao {

class Win32UpdateActions final : public UpdateActions {
 public:
  // mainWindow receives the close; it may belong to another thread (it does: the UI thread's).
  explicit Win32UpdateActions(HWND mainWindow) : mainWindow_(mainWindow) {}

  // A message box with no owner, one OK button, no icon, modal for this thread's windows only
  // (it has none, so the main window stays usable); texts converted from code page 936.
  void ShowNotice(const std::string& text, const std::string& title) override;
  // The shell's "open" in a normal window; the result is not examined. Refuses, again, every
  // address that IsWebAddress does not accept, since this is the one door to the shell.
  void OpenAddress(const std::string& address) override;
  // Posts WM_CLOSE to the main window: the program ends through the window's normal close,
  // which asks about an unsaved script first.
  void EndProgram() override;

 private:
  HWND mainWindow_;
};

}  // namespace lingqiao
