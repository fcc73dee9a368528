// Looking at the windows a Windows test's program opens, message boxes above all: finding one
// by its class and caption, reading what it shows, pressing its buttons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lingqiao::testing {

std::wstring ClassOf(HWND w);
std::wstring TextOf(HWND w);

// A visible top-level window of this process with the class and caption given, or null.
HWND FindProcessWindow(const std::wstring& className, const std::wstring& title);

// The class of the system's message boxes (and of dialogs).
inline constexpr wchar_t kMessageBoxClass[] = L"#32770";

// What a message box shows.
struct BoxSeen {
  bool found = false;
  std::wstring title;
  std::vector<std::wstring> texts;  // its texts, in the order of its controls
  std::vector<int> buttons;         // the ids of its visible buttons (IDOK, IDYES, ...)
  int icons = 0;                    // icon controls that hold an icon
};

// What the message box `box` shows (found set, title its caption).
BoxSeen ReadBox(HWND box);

// Presses the box's button `id` (IDOK, IDYES, IDNO, IDCANCEL) as a click does.
void PressButton(HWND box, int id);

}  // namespace lingqiao::testing
