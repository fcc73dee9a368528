// Script files: the saved test, new, open, save, and the editor's text.
#include <string>

#include "device/file_system.h"
#include "text/encoding.h"
#include "ui/editor/sci_messages.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"
#include "ui/script_files.h"

namespace lingqiao::ui {
namespace {

constexpr char kFilterName[] = "Wexil";
constexpr char kFilterPattern[] = "*.Wexil";
constexpr char kDefaultExtension[] = "Wexil";

// The text of a file up to its first zero byte.
std::string TextBeforeZero(std::string bytes) {
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

}  // namespace

std::string ScriptFolderOf(const ProgramPaths& paths) {
  return paths.programFolder + PathSeparator() + "Wexil";
}

std::string MainController::ScriptFolder() const { return ScriptFolderOf(shared_->paths); }

std::string MainController::CurrentScriptPath() const { return currentScriptPath_; }

// --- The editor's text, GBK outside and UTF-8 inside ---

std::string MainController::EditorText() {
  MainView& view = shared_->view;
  const intptr_t length = view.SendEditor(sci::kGetTextLength);
  if (length <= 0) return {};
  std::string utf8(static_cast<size_t>(length) + 1, '\0');
  view.SendEditor(sci::kGetText, static_cast<uintptr_t>(length) + 1,
                  reinterpret_cast<intptr_t>(utf8.data()));
  utf8.resize(static_cast<size_t>(length));
  return Utf8ToGbk(utf8);
}

void MainController::SetEditorText(const std::string& gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  shared_->view.SendEditor(sci::kSetText, 0, reinterpret_cast<intptr_t>(utf8.c_str()));
}

void MainController::InsertEditorText(const std::string& gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  shared_->view.SendEditor(sci::kAddText, utf8.size(), reinterpret_cast<intptr_t>(utf8.data()));
}

// --- Commands ---

bool MainController::IsScriptSaved() {
  if (currentScriptPath_.empty()) return false;
  return ReadWholeFile(currentScriptPath_) == EditorText();
}

void MainController::NewScript() {
  MainView& view = shared_->view;
  if (IsScriptSaved()) {
    currentScriptPath_.clear();
    view.SendEditor(sci::kClearAll);
    return;
  }
  if (view.Ask("是否保存并且新建一个脚本？", "提示", QuestionButtons::kYesNo) != Answer::kYes) {
    return;
  }
  SaveScript();
  currentScriptPath_.clear();
  view.SendEditor(sci::kClearAll);
  ShowHint("新建文件成功");
}

void MainController::OpenScript() {
  MainView& view = shared_->view;
  if (!IsScriptSaved() &&
      view.Ask("是否保存当前脚本？", "提示", QuestionButtons::kYesNo) == Answer::kYes) {
    SaveScript();
  }
  const std::string path =
      view.ChooseScriptFile(FileDialogKind::kOpen, kFilterName, kFilterPattern, kDefaultExtension);
  if (path.empty()) return;
  LoadScriptFile(path);
}

void MainController::LoadScriptFile(const std::string& path) {
  const std::string text = TextBeforeZero(ReadWholeFile(path));
  shared_->view.SendEditor(sci::kClearAll);
  SetEditorText(text);
  currentScriptPath_ = path;
}

void MainController::SaveScript() {
  std::string path = currentScriptPath_;
  if (path.empty()) {
    path = shared_->view.ChooseScriptFile(FileDialogKind::kSave, kFilterName, kFilterPattern,
                                          kDefaultExtension);
    if (path.empty()) return;
  }
  if (!ReplaceFileContent(path, EditorText())) return;
  ShowHint("保存成功！");
  currentScriptPath_ = path;
  NoteSavedInLibrary(path);
}

void MainController::OpenLibraryScript() {
  MainView& view = shared_->view;
  const int row = view.SelectedLibraryRow();
  if (row < 0) return;
  if (view.Ask("是否已经保存之前的脚本并且要打开选择的脚本？", "信息：",
               QuestionButtons::kYesNo) != Answer::kYes) {
    return;
  }
  LoadScriptFile(ScriptFolder() + PathSeparator() + view.LibraryRowText(row));
}

}  // namespace lingqiao::ui
