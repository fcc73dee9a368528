// Every window of a thread that attached the skin: the present ones are skinned at once,
// later ones as they are created, through a CBT hook on that thread.
#include "skin_library.h"

namespace lingqiao::skin {
namespace {

struct ThreadHook {
  DWORD thread;
  HANDLE handle;  // to tell whether the thread still runs
  HHOOK hook;
};

constexpr int kMaxThreads = 64;
ThreadHook g_hooks[kMaxThreads];
SRWLOCK g_hooksLock;

LRESULT CALLBACK CbtProc(int code, WPARAM wp, LPARAM lp) {
  // The window exists but has had no message yet: our procedure is in place before its
  // WM_NCCREATE, and the rest of the set-up follows its WM_CREATE.
  if (code == HCBT_CREATEWND && g_theme.active) SkinWindow(reinterpret_cast<HWND>(wp), false);
  return CallNextHookEx(nullptr, code, wp, lp);
}

bool ThreadEnded(const ThreadHook& h) {
  return h.handle && WaitForSingleObject(h.handle, 0) == WAIT_OBJECT_0;
}

BOOL CALLBACK SkinChild(HWND hwnd, LPARAM) {
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) SkinWindow(hwnd, true);
  return TRUE;
}

BOOL CALLBACK SkinTopLevel(HWND hwnd, LPARAM) {
  SkinWindow(hwnd, true);
  EnumChildWindows(hwnd, SkinChild, 0);  // parents before their children
  return TRUE;
}

// A window skinned before: the new skin's menu brush, opacity and shadow, then a repaint.
void Refresh(WindowRecord* r, void*) {
  if (r->topLevel) {
    if (HMENU menu = GetMenu(r->hwnd)) {
      MENUINFO info = {sizeof info, MIM_BACKGROUND | MIM_APPLYTOSUBMENUS, 0, 0, Brush(kWindow), 0, 0};
      SetMenuInfo(menu, &info);
      DrawMenuBar(r->hwnd);
    }
    r->shadowWidth = 0;  // its picture is made again, in the new colour
    ApplyAero(r);
  }
  if (!GetParent(r->hwnd) || r->topLevel) RedrawSkinned(r);
}

}  // namespace

bool HookCallingThread() {
  const DWORD thread = GetCurrentThreadId();
  AcquireSRWLockExclusive(&g_hooksLock);
  int free = -1;
  bool hooked = false;
  for (int i = 0; i < kMaxThreads; ++i) {
    ThreadHook& h = g_hooks[i];
    if (h.hook && ThreadEnded(h)) {  // its hook went with it
      CloseHandle(h.handle);
      h = ThreadHook{};
    }
    if (h.hook && h.thread == thread) hooked = true;
    if (!h.hook && free < 0) free = i;
  }
  if (!hooked && free >= 0) {
    HHOOK hook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, thread);
    if (hook) {
      g_hooks[free] = ThreadHook{thread, OpenThread(SYNCHRONIZE, FALSE, thread), hook};
      hooked = true;
    }
  }
  ReleaseSRWLockExclusive(&g_hooksLock);
  return hooked;
}

void SkinThreadWindows() {
  EnumThreadWindows(GetCurrentThreadId(), SkinTopLevel, 0);
  ForEachRecord(Refresh, nullptr);
}

void UnhookAll() {
  AcquireSRWLockExclusive(&g_hooksLock);
  for (ThreadHook& h : g_hooks) {
    if (h.hook) UnhookWindowsHookEx(h.hook);
    if (h.handle) CloseHandle(h.handle);
    h = ThreadHook{};
  }
  ReleaseSRWLockExclusive(&g_hooksLock);
}

}  // namespace lingqiao::skin
