// The platform's boxes and file dialogs as the main window uses them. Boxes have no owner and
// no icon and are modal for the whole task; texts are the system's own (code page 936).
#pragma once

#include <windows.h>

#include <string>

#include "ui/main_view.h"

namespace lingqiao::ui {

Answer AskQuestion(const std::string& text, const std::string& title, QuestionButtons buttons);
void ShowNotice(const std::string& text, const std::string& title);

struct FileChoice {
  std::wstring filterName;        // "Wexil"
  std::wstring pattern;           // "*.Wexil"
  std::wstring defaultExtension;  // added to a name typed without one
  std::wstring initialFolder;
};

// The open or save dialog over `owner`; the chosen file's full path (code page 936), or empty
// when cancelled.
std::string ChooseFile(HWND owner, FileDialogKind kind, const FileChoice& choice);

}  // namespace lingqiao::ui
