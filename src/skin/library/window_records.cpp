// Which windows are skinned and how: each gets a record (a window property) and our
// subclass procedure in front of its own.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

constexpr wchar_t kRecordProperty[] = L"LingqiaoSkinRecord";

SRWLOCK g_recordsLock;  // zero-filled, which is SRWLOCK_INIT
WindowRecord* g_records;

// Classes left exactly as they are: the script editor paints itself; menus, tooltips, the
// input method's windows, scroll bars and the like are not part of the look.
const wchar_t* const kUntouched[] = {
    L"LingqiaoScriptEditor", L"#32768",          L"tooltips_class32", L"IME",
    L"MSCTFIME UI",          L"ScrollBar",       L"msctls_updown32",  L"msctls_trackbar32",
    L"msctls_progress32",    L"SysLink",         L"ToolbarWindow32",  L"ReBarWindow32",
    L"Static",               L"SysIPAddress32",  L"SysDateTimePick32", L"SysMonthCal32",
    L"SysAnimate32",         L"msctls_hotkey32", L"SysPager",          L"NativeFontCtl",
};

bool Classify(HWND hwnd, Kind* kind) {
  wchar_t name[128];
  if (GetClassNameW(hwnd, name, 128) == 0) return false;
  if (IsShadowClass(name)) return false;
  for (const wchar_t* untouched : kUntouched) {
    if (ClassIs(name, untouched)) return false;
  }
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  if (ClassIs(name, L"Button")) {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) *kind = Kind::kPushButton;
    else if (type == BS_GROUPBOX) *kind = Kind::kGroupBox;
    else return false;  // check boxes and radio buttons take their colours from their parent
  } else if (ClassIs(name, WC_TABCONTROLW)) {
    // Tabs along the top only; buttons, vertical or bottom tabs and owner-drawn tabs keep
    // their own look.
    if (style & (TCS_BUTTONS | TCS_VERTICAL | TCS_BOTTOM | TCS_OWNERDRAWFIXED)) return false;
    *kind = Kind::kTab;
  } else if (ClassIs(name, STATUSCLASSNAMEW)) {
    *kind = Kind::kStatusBar;
  } else if (ClassIs(name, WC_HEADERW)) {
    *kind = Kind::kHeader;
  } else if (ClassIs(name, L"Edit") || ClassIs(name, L"ListBox") || ClassIs(name, L"ComboLBox") ||
             ClassIs(name, WC_LISTVIEWW) || ClassIs(name, WC_TREEVIEWW)) {
    *kind = Kind::kFramed;
  } else if (ClassIs(name, L"ComboBox")) {
    *kind = Kind::kComboBox;
  } else {
    *kind = Kind::kContainer;
  }
  return true;
}

void Link(WindowRecord* r) {
  AcquireSRWLockExclusive(&g_recordsLock);
  r->next = g_records;
  g_records = r;
  ReleaseSRWLockExclusive(&g_recordsLock);
}

void Unlink(WindowRecord* r) {
  AcquireSRWLockExclusive(&g_recordsLock);
  for (WindowRecord** p = &g_records; *p; p = &(*p)->next) {
    if (*p == r) {
      *p = r->next;
      break;
    }
  }
  ReleaseSRWLockExclusive(&g_recordsLock);
}

bool IsTopLevelFrame(HWND hwnd) {
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  return !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION && !(exStyle & WS_EX_TOOLWINDOW);
}

}  // namespace

WindowRecord* RecordOf(HWND hwnd) {
  return static_cast<WindowRecord*>(GetPropW(hwnd, kRecordProperty));
}

WindowRecord* SkinWindow(HWND hwnd, bool existing) {
  if (WindowRecord* known = RecordOf(hwnd)) return known;
  Kind kind;
  if (!Classify(hwnd, &kind)) return nullptr;
  // A push button is drawn through its parent's WM_DRAWITEM: only under a skinned parent.
  if (kind == Kind::kPushButton) {
    HWND parent = GetParent(hwnd);
    if (!parent || !RecordOf(parent)) return nullptr;
  }
  auto* r = static_cast<WindowRecord*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(WindowRecord)));
  if (!r) return nullptr;
  r->hwnd = hwnd;
  r->kind = kind;
  r->hotItem = -1;
  r->created = existing;
  r->topLevel = IsTopLevelFrame(hwnd);
  if (!SetPropW(hwnd, kRecordProperty, r)) {
    HeapFree(GetProcessHeap(), 0, r);
    return nullptr;
  }
  if (!SetWindowSubclass(hwnd, SkinWindowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(r))) {
    RemovePropW(hwnd, kRecordProperty);
    HeapFree(GetProcessHeap(), 0, r);
    return nullptr;
  }
  Link(r);
  if (existing) FinishSkinning(r);
  return r;
}

// Undoes everything for one window: our subclass, its push button style, its opacity, its
// shadow, the property. The record is freed.
static void Unskin(WindowRecord* r, bool destroying) {
  // Our procedure leaves first, so that it does not see the changes below.
  RemoveWindowSubclass(r->hwnd, SkinWindowProc, kSubclassId);
  if (!destroying) {
    if (r->kind == Kind::kPushButton) {
      const LONG style = GetWindowLongW(r->hwnd, GWL_STYLE);
      SetWindowLongW(r->hwnd, GWL_STYLE, (style & ~BS_TYPEMASK) | static_cast<LONG>(r->buttonType));
    }
    if (r->layeredByUs) {
      SetWindowLongW(r->hwnd, GWL_EXSTYLE, GetWindowLongW(r->hwnd, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    }
    InvalidateRect(r->hwnd, nullptr, TRUE);
  }
  DestroyShadow(r);
  RemovePropW(r->hwnd, kRecordProperty);
  Unlink(r);
  HeapFree(GetProcessHeap(), 0, r);
}

LRESULT CallOriginal(WindowRecord* r, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = r->hwnd;
  // The window's last message: the record goes first, so that nothing after it finds it.
  if (msg == WM_NCDESTROY) Unskin(r, true);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

void ForEachRecord(void (*visit)(WindowRecord*, void*), void* context) {
  // Visiting may send messages; the list is copied out of the lock first. Only records of
  // the calling thread's windows are visited: the others are their own threads' business.
  const DWORD thread = GetCurrentThreadId();
  int count = 0;
  AcquireSRWLockShared(&g_recordsLock);
  for (WindowRecord* r = g_records; r; r = r->next) ++count;
  HWND* windows = static_cast<HWND*>(HeapAlloc(GetProcessHeap(), 0, sizeof(HWND) * (count + 1)));
  int n = 0;
  for (WindowRecord* r = g_records; r && windows; r = r->next) {
    if (GetWindowThreadProcessId(r->hwnd, nullptr) == thread) windows[n++] = r->hwnd;
  }
  ReleaseSRWLockShared(&g_recordsLock);
  if (!windows) return;
  for (int i = 0; i < n; ++i) {
    if (WindowRecord* r = RecordOf(windows[i])) visit(r, context);
  }
  HeapFree(GetProcessHeap(), 0, windows);
}

void ReleaseAllRecords() {
  for (;;) {
    AcquireSRWLockShared(&g_recordsLock);
    WindowRecord* r = g_records;
    ReleaseSRWLockShared(&g_recordsLock);
    if (!r) break;
    Unskin(r, false);
  }
}

HFONT ControlFont(HWND hwnd) {
  HFONT own = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return own ? own : g_theme.font;
}

void FinishSkinning(WindowRecord* r) {
  HWND hwnd = r->hwnd;
  r->created = true;
  if (r->kind != Kind::kContainer && !SendMessageW(hwnd, WM_GETFONT, 0, 0)) {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_theme.font), FALSE);
  }
  wchar_t name[64];
  GetClassNameW(hwnd, name, 64);
  if (ClassIs(name, WC_LISTVIEWW)) {
    // Only colours the program has left at the system's own.
    if (static_cast<COLORREF>(SendMessageW(hwnd, LVM_GETBKCOLOR, 0, 0)) == GetSysColor(COLOR_WINDOW)) {
      SendMessageW(hwnd, LVM_SETBKCOLOR, 0, Colour(kListBackground));
      SendMessageW(hwnd, LVM_SETTEXTBKCOLOR, 0, Colour(kListBackground));
    }
    if (static_cast<COLORREF>(SendMessageW(hwnd, LVM_GETTEXTCOLOR, 0, 0)) == GetSysColor(COLOR_WINDOWTEXT)) {
      SendMessageW(hwnd, LVM_SETTEXTCOLOR, 0, Colour(kListText));
    }
  } else if (ClassIs(name, WC_TREEVIEWW)) {
    if (SendMessageW(hwnd, TVM_GETBKCOLOR, 0, 0) == -1) SendMessageW(hwnd, TVM_SETBKCOLOR, 0, Colour(kListBackground));
    if (SendMessageW(hwnd, TVM_GETTEXTCOLOR, 0, 0) == -1) SendMessageW(hwnd, TVM_SETTEXTCOLOR, 0, Colour(kListText));
  }
  if (r->kind == Kind::kPushButton) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    r->buttonType = static_cast<UINT>(style & BS_TYPEMASK);
    SetWindowLongW(hwnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
  }
  if (r->topLevel) {
    if (HMENU menu = GetMenu(hwnd)) {
      MENUINFO info = {sizeof info, MIM_BACKGROUND | MIM_APPLYTOSUBMENUS, 0, 0, Brush(kWindow), 0, 0};
      SetMenuInfo(menu, &info);
      DrawMenuBar(hwnd);
    }
    ApplyAero(r);
  }
}

void RedrawSkinned(WindowRecord* r) {
  RedrawWindow(r->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace lingqiao::skin
