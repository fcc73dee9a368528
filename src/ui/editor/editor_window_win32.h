// The script editor as a Win32 control: a window class of our own that answers the SCI_
// messages of sci_messages.h (wParam and lParam as Scintilla takes them; texts are UTF-8
// bytes) and the standard WM_GETTEXT, WM_GETTEXTLENGTH and WM_SETTEXT in UTF-16.
#pragma once

#include <windows.h>

namespace lingqiao::editor {

// The class name to give CreateWindowExW once RegisterEditorClass has run.
inline constexpr wchar_t kEditorClassName[] = L"LingqiaoScriptEditor";

// The code of the WM_NOTIFY (an NMHDR: the control, its id, this code) that the editor sends
// its parent when the left mouse button has been released over it, after the click or drag
// has moved the caret.
inline constexpr UINT kNotifyLeftButtonReleased = 2900;

// Registers the window class for the program; later calls do nothing and return true.
bool RegisterEditorClass(HINSTANCE instance);

}  // namespace lingqiao::editor
