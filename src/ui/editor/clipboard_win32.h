// The Windows clipboard for the editor, in Unicode text (CF_UNICODETEXT), so Chinese text
// reaches other programs whatever their code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/editor/editor_services.h"

namespace lingqiao::editor {

class Win32Clipboard : public Clipboard {
 public:
  explicit Win32Clipboard(HWND owner) : owner_(owner) {}
  std::string GetText() override;
  void SetText(std::string_view utf8) override;
  bool HasText() override { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

 private:
  bool Open();
  HWND owner_;
};

}  // namespace lingqiao::editor
