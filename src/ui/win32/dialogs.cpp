/*
 * Shows the platform's message boxes and the common open and save dialogs, turning each text into
 * wide characters with Wide before showing it and the chosen path back with Narrow. AskQuestion
 * maps the box's answer onto Answer, and ShowNotice just waits for OK. ChooseFile builds a
 * one-entry filter and a path buffer, then picks the open or save dialog by kind.
 */
#include "ui/win32/dialogs.h"

#include <commdlg.h>

#include <vector>

#include "ui/win32/window_base.h"

namespace lingqiao::ui {

Answer AskQuestion(const std::string& text, const std::string& title, QuestionButtons buttons) {
  const UINT kind = buttons == QuestionButtons::kYesNoCancel ? MB_YESNOCANCEL : MB_YESNO;
  switch (MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), kind | MB_TASKMODAL)) {
    case IDYES: return Answer::kYes;
    case IDNO: return Answer::kNo;
    // Reached when the box fails and returns zero, or with IDCANCEL; a yes/no question reads
    // either as No.
    default: return buttons == QuestionButtons::kYesNoCancel ? Answer::kCancel : Answer::kNo;
  }
}

void ShowNotice(const std::string& text, const std::string& title) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_TASKMODAL);
}

std::string ChooseFile(HWND owner, FileDialogKind kind, const FileChoice& choice) {
  // "Wexil\0*.Wexil\0\0": one entry, description and pattern.
  std::wstring filter = choice.filterName + L'\0' + choice.pattern + L'\0' + L'\0';
  // Zero-filled so the dialog starts with no file name. Its 32768 characters hold the longest wide
  // path plus its terminator.
  std::vector<wchar_t> path(32768, L'\0');
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = choice.initialFolder.empty() ? nullptr : choice.initialFolder.c_str();
  dialog.lpstrDefExt = choice.defaultExtension.empty() ? nullptr : choice.defaultExtension.c_str();
  // OFN_NOCHANGEDIR keeps the process's current folder unchanged after browsing.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  BOOL chosen = FALSE;
  if (kind == FileDialogKind::kOpen) {
    dialog.Flags |= OFN_FILEMUSTEXIST;
    chosen = GetOpenFileNameW(&dialog);
  } else {
    dialog.Flags |= OFN_OVERWRITEPROMPT;
    chosen = GetSaveFileNameW(&dialog);
  }
  // Empty on cancel or on any dialog failure; callers cannot tell these apart.
  return chosen ? Narrow(path.data()) : std::string();
}

}  // namespace lingqiao::ui
