#include "ui/editor/clipboard_win32.h"

#include <cstring>

#include "text/encoding.h"

namespace lingqiao::editor {

// Another program may hold the clipboard for a moment (a clipboard manager reading what was
// just copied); a few more tries get past that.
bool Win32Clipboard::Open() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner_)) return true;
    Sleep(10);
  }
  return false;
}

std::string Win32Clipboard::GetText() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open()) return {};
  std::u16string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      // The text ends at its zero or at the end of the memory block, whichever comes first.
      const size_t limit = GlobalSize(data) / sizeof(char16_t);
      size_t n = 0;
      while (n < limit && units[n]) ++n;
      text.assign(units, n);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return Utf16ToUtf8(text);
}

void Win32Clipboard::SetText(std::string_view utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (!data) return;
  if (void* target = GlobalLock(data)) {
    std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(data);
  }
  if (!Open()) {
    GlobalFree(data);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, data)) GlobalFree(data);  // the clipboard owns it otherwise
  CloseClipboard();
}

}  // namespace lingqiao::editor
