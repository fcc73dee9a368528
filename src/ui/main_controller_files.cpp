// Script files: the saved test, new, open, save, and the editor's text.
#include <string>

#include "platform/file_system.h"
#include "platform/path.h"
#include "text/encoding.h"
#include "text/script_text.h"
#include "ui/editor/sci_messages.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"
#include "platform/script_files.h"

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

// The status after loading a file that was not stored as scripts are.
std::string ConversionStatus(const DecodedScript& decoded, bool lineEndsChanged) {
  std::string status;
  if (decoded.convertedFromUtf8) {
    status = "UTF-8编码的脚本已转为GBK，保存时写GBK";
  } else if (decoded.hadByteOrderMark) {
    status = "已去掉UTF-8字节顺序标记";
  }
  if (lineEndsChanged) status += std::string(status.empty() ? "" : "；") + "换行已统一为CR LF";
  return status;
}

}  // namespace

std::string ScriptFolderOf(const ProgramPaths& paths) {
  return JoinPath(paths.programFolder, "Wexil");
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

// --- The file panel ---

void MainController::ShowFileState() {
  MainView& view = shared_->view;
  const std::string name = currentScriptPath_.empty() ? "新脚本" : FileNameOf(currentScriptPath_);
  const bool modified = view.SendEditor(sci::kGetModify) != 0;
  view.SetStatusText(2, "当前脚本：" + name + (modified ? "*" : ""));
}

void MainController::OnEditorModifiedChanged() { ShowFileState(); }

void MainController::MarkEditorSaved() {
  shared_->view.SendEditor(sci::kSetSavePoint);
  ShowFileState();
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
    MarkEditorSaved();
    return;
  }
  if (view.Ask("是否保存并且新建一个脚本？", "提示", QuestionButtons::kYesNo) != Answer::kYes) {
    return;
  }
  // The text goes only once it is in a file.
  if (!SaveScript()) {
    ShowStatus("脚本没有保存，未新建");
    return;
  }
  currentScriptPath_.clear();
  view.SendEditor(sci::kClearAll);
  MarkEditorSaved();
  ShowStatus("新建文件成功");
}

void MainController::OpenScript() {
  MainView& view = shared_->view;
  // A Yes means the text is wanted: if it could not be saved, nothing replaces it.
  if (!IsScriptSaved() &&
      view.Ask("是否保存当前脚本？", "提示", QuestionButtons::kYesNo) == Answer::kYes &&
      !SaveScript()) {
    ShowStatus("脚本没有保存，未打开其他脚本");
    return;
  }
  const std::string path =
      view.ChooseScriptFile(FileDialogKind::kOpen, kFilterName, kFilterPattern, kDefaultExtension);
  if (path.empty()) return;
  LoadScriptFile(path);
}

// What is shown is what runs: a UTF-8 file is converted to GBK and every line end becomes
// CR LF, the runner's line separator. A converted text is not the file's, so it counts as
// unsaved until it is saved (as GBK with CR LF).
void MainController::LoadScriptFile(const std::string& path) {
  const std::string bytes = TextBeforeZero(ReadWholeFile(path));
  const DecodedScript decoded = DecodeScriptBytes(bytes);
  bool lineEndsChanged = false;
  const std::string text = WithCrLfLineEnds(decoded.text, &lineEndsChanged);
  shared_->view.SendEditor(sci::kClearAll);
  SetEditorText(text);
  currentScriptPath_ = path;
  if (text == bytes) {
    MarkEditorSaved();
  } else {
    ShowFileState();
  }
  const std::string status = ConversionStatus(decoded, lineEndsChanged);
  if (!status.empty()) ShowStatus(status);
}

bool MainController::SaveScript() {
  std::string path = currentScriptPath_;
  if (path.empty()) {
    path = shared_->view.ChooseScriptFile(FileDialogKind::kSave, kFilterName, kFilterPattern,
                                          kDefaultExtension);
    if (path.empty()) return false;
  }
  if (!ReplaceFileContent(path, EditorText())) return false;
  ShowStatus("保存成功！");
  currentScriptPath_ = path;
  MarkEditorSaved();
  NoteSavedInLibrary(path);
  return true;
}

void MainController::OpenLibraryScript() {
  MainView& view = shared_->view;
  const int row = view.SelectedLibraryRow();
  if (row < 0) return;
  if (view.Ask("是否已经保存之前的脚本并且要打开选择的脚本？", "信息：",
               QuestionButtons::kYesNo) != Answer::kYes) {
    return;
  }
  LoadScriptFile(JoinPath(ScriptFolder(), view.LibraryRowText(row)));
}

}  // namespace lingqiao::ui
