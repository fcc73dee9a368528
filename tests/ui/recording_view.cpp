/*
 * Stands in for the main window in tests by recording what the controller writes, answering its
 * questions and file dialogs from queues the test fills, and passing editor messages to a real
 * EditorCore. Writes that a test may read from another thread are kept under mutex_, and the
 * readers return copies taken under the same lock. Event and the callbacks run only after the lock
 * is released, because std::mutex is not recursive and a callback may read back through the locked
 * getters. Each editor change, whether through SendEditor or SetEditorText, is followed by a
 * save-point check that fires onModifiedChanged.
 */
#include "recording_view.h"

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "text/text_helpers.h"
#include "ui/editor/sci_messages.h"

namespace lingqiao::testing {

// Callers must not hold mutex_ here; SetStatusText and ShowLargeView close their locked block
// first.
void RecordingView::Event(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(std::move(text));
}

void RecordingView::AppendOutputText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  output_ += text;
}

void RecordingView::SetStatusText(int panel, const std::string& text) {
  // ASSERT_TRUE returns from this void method on failure, so a bad panel never indexes the
  // three-element panels_.
  ASSERT_TRUE(panel >= 0 && panel <= 2) << panel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    panels_[panel] = text;
  }
  // rfind at 0 is a starts-with test: "软件提示：保存成功！" is recorded as "status 保存成功！", while text
  // without the prefix is kept whole.
  const std::string prefix = "软件提示：";
  if (panel == 0) Event("status " + (text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text));
}

void RecordingView::SetThumbnailPicture(const std::string& pngBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  picture_ = pngBytes;
  ++pictureSets_;
}

void RecordingView::SetLargeViewPicture(const std::string& pngBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Pictures that arrive before ShowLargeView are dropped, so LargePicture stays empty until the
  // view is opened.
  if (largeViewOpen_) largePicture_ = pngBytes;
}

void RecordingView::ShowLargeView(const std::string& pngBytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    largeViewOpen_ = true;
    largePicture_ = pngBytes;
  }
  Event("large view");
}

std::string RecordingView::LargePicture() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return largePicture_;
}

void RecordingView::AddLibraryRow(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  rows_.push_back(text);
}

void RecordingView::SetFoundEmulatorItems(const std::vector<std::string>& items) {
  std::lock_guard<std::mutex> lock(mutex_);
  foundItems_ = items;
}

void RecordingView::SelectEmulatorItem(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  selectedEmulatorItem_ = index;
}

std::vector<std::string> RecordingView::FoundEmulatorItems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return foundItems_;
}

int RecordingView::SelectedEmulatorItem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selectedEmulatorItem_;
}

void RecordingView::SetDeviceRows(const std::vector<ui::DeviceRowView>& rows) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    deviceRows_ = rows;
  }
  // The callback runs outside the lock so that it can call DeviceRows without deadlocking.
  if (onDeviceRowsSet) onDeviceRowsSet();
}

void RecordingView::SelectDeviceRow(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A key that matches no row leaves the selection as "".
  selectedDevice_.clear();
  for (const ui::DeviceRowView& row : deviceRows_) {
    if (row.key == key) selectedDevice_ = key;
  }
}

std::vector<ui::DeviceRowView> RecordingView::DeviceRows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return deviceRows_;
}

std::string RecordingView::SelectedDevice() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selectedDevice_;
}

void RecordingView::RemoveLibraryRow(int row) {
  std::lock_guard<std::mutex> lock(mutex_);
  // On a bad row the assertion returns before erase is reached.
  ASSERT_TRUE(row >= 0 && row < static_cast<int>(rows_.size())) << row;
  rows_.erase(rows_.begin() + row);
}

void RecordingView::SetHintText(const std::string& text) {
  hintText = text;
  ++hintWrites;
}

std::string RecordingView::LibraryRowText(int row) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An out-of-range row reads as an empty string instead of failing.
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : std::string();
}

void RecordingView::AddTreeItem(const std::string& text, int parent) {
  treeItems.emplace_back(text, parent);
}

intptr_t RecordingView::SendEditor(unsigned message, uintptr_t wParam, intptr_t lParam) {
  EditorCall call{message, wParam, lParam, {}, {}};
  // The set-up messages that pass texts pass them by address.
  if (message == sci::kSetProperty) call.wText = reinterpret_cast<const char*>(wParam);
  // The font and keyword texts come only when lParam is nonzero, so a null pointer is never
  // copied.
  if ((message == sci::kSetProperty || message == sci::kStyleSetFont ||
       message == sci::kSetKeywords) && lParam != 0) {
    call.lText = reinterpret_cast<const char*>(lParam);
  }
  editorCalls.push_back(call);
  const intptr_t answer = editor.Message(message, wParam, lParam);
  // A kGetModify query cannot move the save point, so it is not followed by a check.
  if (message != sci::kGetModify) WatchSavePoint();
  return answer;
}

void RecordingView::WatchSavePoint() {
  const bool modified = editor.Message(sci::kGetModify) != 0;
  // The callback fires only on a change: the first edit turns false to true once, and later edits
  // stay silent until the text is back at its save point.
  if (modified == modified_) return;
  modified_ = modified;
  if (onModifiedChanged) onModifiedChanged();
}

ui::Answer RecordingView::Ask(const std::string& text, const std::string& title,
                              ui::QuestionButtons buttons) {
  Event("ask " + title + "|" + text +
        (buttons == ui::QuestionButtons::kYesNoCancel ? "|cancel" : ""));
  // With no answer queued, the test fails and the question gets Cancel if it has three buttons,
  // otherwise No.
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return buttons == ui::QuestionButtons::kYesNoCancel ? ui::Answer::kCancel : ui::Answer::kNo;
  }
  const ui::Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingView::Notify(const std::string& text, const std::string& title) {
  Event("notice " + title + "|" + text);
}

void RecordingView::SetScriptDialogFolder(const std::string& folder) {
  dialogFolder = folder;
  Event("dialog folder");
}

std::string RecordingView::ChooseScriptFile(ui::FileDialogKind kind,
                                            const std::string& filterName,
                                            const std::string& pattern,
                                            const std::string& defaultExtension) {
  dialogs.push_back({kind, filterName, pattern, defaultExtension});
  Event(kind == ui::FileDialogKind::kOpen ? "open dialog" : "save dialog");
  // With no choice queued, the test fails and the empty path returned reads like a cancelled
  // dialog.
  if (fileChoices.empty()) {
    ADD_FAILURE() << "unexpected file dialog";
    return {};
  }
  std::string path = fileChoices.front();
  fileChoices.pop_front();
  return path;
}

void RecordingView::ShowAboutWindow(const std::string& text) {
  aboutTexts.push_back(text);
  Event("about");
}

void RecordingView::CloseWindow() {
  closed = true;
  Event("close");
}

std::vector<std::string> RecordingView::OutputLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return SplitText(output_, "\r\n");
}

std::string RecordingView::Panel(int panel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return panels_[panel];
}

std::string RecordingView::Picture() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return picture_;
}

int RecordingView::PictureSets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pictureSets_;
}

std::vector<std::string> RecordingView::LibraryRows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rows_;
}

std::vector<std::string> RecordingView::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

void RecordingView::ClearEvents() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
}

std::string RecordingView::EditorText() {
  const intptr_t length = editor.Message(sci::kGetTextLength);
  // The buffer is one byte longer than the text for the terminating NUL that kGetText writes; for
  // a length of 5 it is 6 bytes, and the resize trims it back to 5 before the GBK conversion.
  std::string utf8(static_cast<size_t>(length) + 1, '\0');
  editor.Message(sci::kGetText, utf8.size(), reinterpret_cast<intptr_t>(utf8.data()));
  utf8.resize(static_cast<size_t>(length));
  return Utf8ToGbk(utf8);
}

void RecordingView::SetEditorText(const std::string& gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  editor.Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(utf8.c_str()));
  // This goes straight to editor.Message rather than SendEditor, so the save-point check is made
  // here.
  WatchSavePoint();
}

intptr_t RecordingView::Caret() { return editor.Message(sci::kGetCurrentPos); }

}  // namespace lingqiao::testing
