#include "editor_window_fixture.h"

namespace lingqiao::editor {

std::vector<Notification> g_notifications;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    g_notifications.push_back({header->code, header->idFrom, header->hwndFrom,
                               SendMessageW(header->hwndFrom, sci::kGetCurrentPos, 0, 0)});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace lingqiao::editor
