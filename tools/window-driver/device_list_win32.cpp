// The window-driver's verbs for the device list (群控), read and set as automation tools and
// screen readers do: the list's own messages, with their items in the window's process.
//   window-driver devices [TEXT SECONDS]        (the rows, one a line: "[x] " or "[ ] ", the
//                                               columns joined by "|", " (selected)" after the
//                                               selected one; with TEXT, once they hold it)
//   window-driver devices-page                 (shows the list's page, as a click on its tab)
//   window-driver check-device ADDRESS on|off  (the row's check box, by LVM_SETITEMSTATE)
//   window-driver select-device ADDRESS        (the row selected, by LVM_SETITEMSTATE)
//   window-driver select-all-devices | refresh-devices   (presses 全选 or 刷新列表)
#include "device_list_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "text/wide_text_win32.h"
#include "ui/win32/main_window.h"

namespace {

using lingqiao::ui::MainControlId;

struct IdSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND w, LPARAM search) {
  auto* s = reinterpret_cast<IdSearch*>(search);
  if (GetDlgCtrlID(w) != s->id) return TRUE;
  s->found = w;
  return FALSE;
}

HWND ControlOf(HWND main, int id) {
  IdSearch search{id, nullptr};
  EnumChildWindows(main, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Memory in the window's process, for the messages whose items hold pointers.
class Remote {
 public:
  Remote(HWND w, size_t bytes) : bytes_(bytes) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    owner_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    if (owner_) at_ = static_cast<char*>(VirtualAllocEx(owner_, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
  }
  ~Remote() {
    if (at_) VirtualFreeEx(owner_, at_, 0, MEM_RELEASE);
    if (owner_) CloseHandle(owner_);
  }
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;
  char* At() const { return at_; }
  bool Put(size_t offset, const void* data, size_t size) const {
    return at_ && offset + size <= bytes_ && WriteProcessMemory(owner_, at_ + offset, data, size, nullptr);
  }
  bool Get(size_t offset, void* data, size_t size) const {
    return at_ && offset + size <= bytes_ && ReadProcessMemory(owner_, at_ + offset, data, size, nullptr);
  }

 private:
  size_t bytes_;
  HANDLE owner_ = nullptr;
  char* at_ = nullptr;
};

LRESULT Send(HWND w, UINT message, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(w, message, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

std::wstring CellOf(HWND list, const Remote& remote, int row, int column) {
  constexpr int kCharacters = 256;
  wchar_t text[kCharacters] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(remote.At() + sizeof item);
  item.cchTextMax = kCharacters;
  if (!remote.Put(0, &item, sizeof item) || !remote.Put(sizeof item, text, sizeof text)) return {};
  Send(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.At()));
  remote.Get(sizeof item, text, sizeof text);
  text[kCharacters - 1] = L'\0';
  return text;
}

struct Listing {
  std::wstring text;            // the rows, as the verb prints them
  std::vector<std::wstring> firstColumns;
};

Listing ListingOf(HWND list) {
  Listing listing;
  const Remote remote(list, sizeof(LVITEMW) + 256 * sizeof(wchar_t));
  const HWND header = reinterpret_cast<HWND>(Send(list, LVM_GETHEADER, 0, 0));
  const LRESULT columns = header ? Send(header, HDM_GETITEMCOUNT, 0, 0) : 1;
  const LRESULT count = Send(list, LVM_GETITEMCOUNT, 0, 0);
  for (int row = 0; row < count; ++row) {
    const bool checked =
        (Send(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
    std::wstring line = checked ? L"[x] " : L"[ ] ";
    for (int column = 0; column < columns; ++column) {
      const std::wstring cell = CellOf(list, remote, row, column);
      if (column == 0) listing.firstColumns.push_back(cell);
      line += (column ? L"|" : L"") + cell;
    }
    if (Send(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) line += L" (selected)";
    listing.text += line + L"\n";
  }
  return listing;
}

// The row whose first column names the address (its brand may stand before it); -1: none.
int RowOf(HWND list, const std::wstring& address) {
  const std::vector<std::wstring> names = ListingOf(list).firstColumns;
  for (size_t row = 0; row < names.size(); ++row) {
    const std::wstring& name = names[row];
    if (name == address || (name.size() > address.size() && name.compare(name.size() - address.size() - 1,
                                                                           std::wstring::npos, L" " + address) == 0)) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

bool SetItemState(HWND list, int row, UINT state, UINT mask) {
  LVITEMW item = {};
  item.stateMask = mask;
  item.state = state;
  const Remote remote(list, sizeof item);
  return remote.Put(0, &item, sizeof item) && Send(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.At())) != -1;
}

int Fail(const char* text) {
  std::fprintf(stderr, "window-driver: %s\n", text);
  return 1;
}

void Print(const std::wstring& text) {
  const std::string utf8 = lingqiao::Utf8FromWide(text);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

int ActOnDeviceList(HWND main, const std::vector<std::wstring>& args) {
  const std::wstring verb = args.empty() ? L"" : args[0];
  const std::wstring arg1 = args.size() > 1 ? args[1] : L"";
  if (verb == L"select-all-devices" || verb == L"refresh-devices") {
    HWND button = ControlOf(main, verb == L"select-all-devices" ? lingqiao::ui::kSelectAllDevicesId
                                                                 : lingqiao::ui::kRefreshDevicesId);
    if (!button) return Fail("no such button");
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (verb == L"devices-page") {
    // A click on the list's tab: the tab control shows a page when the mouse chooses it.
    HWND tabs = ControlOf(main, lingqiao::ui::kOutputTabsId);
    HWND list = ControlOf(main, lingqiao::ui::kDeviceListId);
    if (!tabs || !list) return Fail("no device list");
    RECT tab = {};
    const Remote remote(tabs, sizeof tab);
    if (Send(tabs, TCM_GETITEMRECT, Send(tabs, TCM_GETITEMCOUNT, 0, 0) - 1, reinterpret_cast<LPARAM>(remote.At())) <= 0 ||
        !remote.Get(0, &tab, sizeof tab)) {
      return Fail("the list's tab could not be found");
    }
    const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(tabs, WM_LBUTTONUP, 0, at);
    for (int i = 0; i < 50 && !IsWindowVisible(list); ++i) Sleep(100);
    return IsWindowVisible(list) ? 0 : Fail("the list's page did not show");
  }
  if (verb != L"devices" && verb != L"check-device" && verb != L"select-device") return -1;
  HWND list = ControlOf(main, lingqiao::ui::kDeviceListId);
  if (!list) return Fail("no device list");
  if (verb == L"devices") {
    const double seconds = args.size() > 2 ? _wtof(args[2].c_str()) : 0;
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    Listing listing = ListingOf(list);
    while (listing.text.find(arg1) == std::wstring::npos && GetTickCount64() < end) {
      Sleep(200);
      listing = ListingOf(list);
    }
    Print(listing.text);
    return listing.text.find(arg1) != std::wstring::npos ? 0 : Fail("the rows did not come");
  }
  const int row = RowOf(list, arg1);
  if (row < 0) return Fail("no row names that address");
  if (verb == L"check-device") {
    const bool on = args.size() > 2 && args[2] == L"on";
    return SetItemState(list, row, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK) ? 0 : Fail("not set");
  }
  return SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED) ? 0 : Fail("not selected");
}
