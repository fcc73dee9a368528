#include "window_probe_win32.h"

namespace lingqiao::testing {
namespace {

struct Search {
  std::wstring className;
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
  auto& s = *reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == GetCurrentProcessId() && IsWindowVisible(w) && ClassOf(w) == s.className && TextOf(w) == s.title) {
    s.found = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK NoteBoxChild(HWND w, LPARAM p) {
  auto& seen = *reinterpret_cast<BoxSeen*>(p);
  if (!IsWindowVisible(w)) return TRUE;
  const std::wstring kind = ClassOf(w);
  if (_wcsicmp(kind.c_str(), L"Button") == 0) seen.buttons.push_back(GetDlgCtrlID(w));
  if (_wcsicmp(kind.c_str(), L"Static") == 0) {
    if ((GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      if (SendMessageW(w, STM_GETICON, 0, 0) != 0) ++seen.icons;
    } else if (!TextOf(w).empty()) {
      seen.texts.push_back(TextOf(w));
    }
  }
  return TRUE;
}

}  // namespace

std::wstring ClassOf(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}

std::wstring TextOf(HWND w) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

HWND FindProcessWindow(const std::wstring& className, const std::wstring& title) {
  Search search{className, title};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BoxSeen ReadBox(HWND box) {
  BoxSeen seen;
  seen.found = box != nullptr;
  if (box == nullptr) return seen;
  seen.title = TextOf(box);
  EnumChildWindows(box, NoteBoxChild, reinterpret_cast<LPARAM>(&seen));
  return seen;
}

void PressButton(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

}  // namespace lingqiao::testing
