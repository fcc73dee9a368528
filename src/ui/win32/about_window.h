// The about window "关于软件": the program's picture, the about text and "确定".
#pragma once

#include <windows.h>

#include <string>

namespace lingqiao::ui {

// Ids of the about window's controls.
enum AboutControlId : int { kAboutPictureId = 301, kAboutTextId, kAboutOkId };

// Creates the window anew over `owner`, runs it as a modal window (the owner takes no input
// meanwhile) and returns once it has been closed and destroyed.
void RunAboutWindow(HWND owner, const std::string& text, HFONT font);

}  // namespace lingqiao::ui
