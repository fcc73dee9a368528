#include "update/update_notice_win32.h"

#include <thread>

#include "update/notice_address.h"
#include "update/page_fetcher_wininet_win32.h"
#include "update/update_actions_win32.h"

namespace lingqiao {

void StartUpdateNoticeThread(HWND mainWindow) { StartUpdateNoticeThread(mainWindow, std::string(NoticeAddress())); }

void StartUpdateNoticeThread(HWND mainWindow, std::string noticeAddress) {
  if (noticeAddress.empty()) return;
  try {
    std::thread([mainWindow, address = std::move(noticeAddress)] {
      // Nothing may leave a thread body; a notice that fails is a notice not shown.
      try {
        WinInetPageFetcher fetcher;
        Win32UpdateActions actions(mainWindow);
        CheckForUpdate(address, fetcher, actions);
      } catch (...) {
      }
    }).detach();
  } catch (...) {
    // No thread could be made: the program runs on without the check.
  }
}

}  // namespace lingqiao
