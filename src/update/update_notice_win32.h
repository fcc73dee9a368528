// The update notice's thread, started by the main window.
//
// Call StartUpdateNoticeThread(hwnd) once from the main window's creation handler (WM_CREATE,
// or right after CreateWindow on the UI thread), just after the start-up thread has been
// started; hwnd is the main window. It returns at once: the check runs on a thread of its
// own that nothing waits for and whose handle is not kept. The thread touches no global and no
// control. When a different version is published it shows "更新提示" (a box with no owner, so
// the main window stays usable), opens the download page when its address is a web address,
// and then posts WM_CLOSE to hwnd: the main window's normal close path ends the program, with
// its question about an unsaved script. If the window is gone by then, the post does nothing.
// A build without a notice address (LINGQIAO_NOTICE_URL empty) starts no thread at all.
#pragma once

#include <windows.h>

#include <string>

namespace lingqiao {

// The check against the notice address compiled into the program.
void StartUpdateNoticeThread(HWND mainWindow);

// The same against another address (the tests' local server).
void StartUpdateNoticeThread(HWND mainWindow, std::string noticeAddress);

}  // namespace lingqiao
