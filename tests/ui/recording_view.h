// A main window for the tests: it keeps what the controller writes, answers its questions and
// dialogs from queues the test fills, and hosts the real editor core, so that the editor's
// text, caret and answers are those of the product's editor.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/editor/editor_core.h"
#include "ui/main_view.h"

namespace lingqiao::testing {

class RecordingView : public ui::MainView {
 public:
  struct EditorCall {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
    std::string wText;  // the texts of the set-up messages that pass texts
    std::string lText;
  };

  // --- MainView ---
  void AppendOutputText(const std::string& text) override;
  void SetStatusText(int panel, const std::string& text) override;
  void SetThumbnailPicture(const std::string& pngBytes) override;
  void SetLargeViewPicture(const std::string& pngBytes) override;
  void AddLibraryRow(const std::string& text) override;
  void RemoveLibraryRow(int row) override;
  void SetFoundEmulatorItems(const std::vector<std::string>& items) override;
  void SelectEmulatorItem(int index) override;
  void SetDeviceRows(const std::vector<ui::DeviceRowView>& rows) override;
  void SelectDeviceRow(const std::string& key) override;
  void SetHintText(const std::string& text) override;
  int SelectedLibraryRow() override { return selectedRow; }
  std::string LibraryRowText(int row) override;
  std::string SelectedEmulatorText() override { return emulatorText; }
  std::string EmulatorFieldText() override { return emulatorField; }
  void AddTreeItem(const std::string& text, int parent) override;
  void ExpandTreeItem(int item) override { expanded.push_back(item); }
  int SelectedTreeItem() override { return selectedTreeItem; }
  intptr_t SendEditor(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void FocusEditor() override { editorFocused = true; }
  ui::Answer Ask(const std::string& text, const std::string& title,
                 ui::QuestionButtons buttons) override;
  void Notify(const std::string& text, const std::string& title) override;
  void SetScriptDialogFolder(const std::string& folder) override;
  std::string ChooseScriptFile(ui::FileDialogKind kind, const std::string& filterName,
                               const std::string& pattern,
                               const std::string& defaultExtension) override;
  void ShowLargeView(const std::string& pngBytes) override;
  void ShowAboutWindow(const std::string& text) override;
  void CloseWindow() override;

  // --- What the test reads (any thread) ---
  // The output log's lines, without their CR LF.
  std::vector<std::string> OutputLines() const;
  std::string Panel(int panel) const;
  std::string Picture() const;
  int PictureSets() const;
  // The picture of the large view; empty before it has been opened ("large view" event).
  std::string LargePicture() const;
  std::vector<std::string> LibraryRows() const;
  // The emulator box's found items, and the item selected last by SelectEmulatorItem (-1: none).
  std::vector<std::string> FoundEmulatorItems() const;
  int SelectedEmulatorItem() const;
  // The device list's rows as last written, and the key of the row selected last ("": none).
  std::vector<ui::DeviceRowView> DeviceRows() const;
  std::string SelectedDevice() const;
  // The questions, notices, dialogs, status texts and closes on the UI thread, in order, as
  // "ask 提示|是否保存当前脚本？", "notice 信息：|...", "open dialog", "save dialog",
  // "status 保存成功！" (panel 0 without its prefix), "about", "close".
  std::vector<std::string> Events() const;
  void ClearEvents();

  // The editor's whole text (UTF-8 converted to GBK) and its caret. Setting it is an edit
  // as the user makes one.
  std::string EditorText();
  void SetEditorText(const std::string& gbk);
  intptr_t Caret();

  // --- What the test sets up ---
  std::deque<ui::Answer> answers;       // next answers to questions
  std::deque<std::string> fileChoices;  // next dialog results ("" = cancelled)
  std::string emulatorText = "天天模拟器";  // the selected item's
  std::string emulatorField;               // the box's field
  int selectedRow = -1;
  int selectedTreeItem = -1;
  // Called as the window's editor box calls it: when the text leaves or comes back to its
  // save point.
  std::function<void()> onModifiedChanged;
  // Called after each write of the device list's rows (on the writer's thread).
  std::function<void()> onDeviceRowsSet;

  // --- Kept as they came (UI thread) ---
  editor::EditorCore editor;
  std::vector<EditorCall> editorCalls;
  std::vector<std::pair<std::string, int>> treeItems;
  std::vector<int> expanded;
  std::string hintText = "(earlier hint)";
  int hintWrites = 0;
  bool editorFocused = false;
  bool closed = false;
  std::string dialogFolder;
  std::vector<std::string> aboutTexts;
  struct Dialog {
    ui::FileDialogKind kind;
    std::string filterName, pattern, defaultExtension;
  };
  std::vector<Dialog> dialogs;

 private:
  void Event(std::string text);
  void WatchSavePoint();

  mutable std::mutex mutex_;
  std::string output_;
  std::string panels_[3] = {"软件提示：", "运行状态：", "当前脚本："};
  bool modified_ = false;
  std::string picture_;
  int pictureSets_ = 0;
  bool largeViewOpen_ = false;
  std::string largePicture_;
  std::vector<std::string> rows_;
  std::vector<std::string> foundItems_;
  int selectedEmulatorItem_ = -1;
  std::vector<ui::DeviceRowView> deviceRows_;
  std::string selectedDevice_;
  std::vector<std::string> events_;
};

}  // namespace lingqiao::testing
