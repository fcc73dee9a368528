// What the main window's controller needs of the window: a small view interface over the
// controls. The Win32 window implements it with its controls; the tests implement it with a
// recording view. Every text crossing it is GBK (code page 936); the window converts to and
// from UTF-16 at each control. The editor is reached only through Scintilla messages, whose
// texts are UTF-8 (the controller converts).
//
// Threads: the methods marked "any thread" are called from worker threads too (start-up,
// reconnect, refresh, run); each call must be one complete write carried out for the window's
// thread (a synchronous message does). Every other method is called on the UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingqiao::ui {

// The answer to a question box. Closing a Yes/No box counts as No; closing a Yes/No/Cancel
// box counts as Cancel.
enum class Answer { kYes, kNo, kCancel };

enum class QuestionButtons { kYesNo, kYesNoCancel };

enum class FileDialogKind { kOpen, kSave };

// The commands that buttons, menu items and keys give the controller (MainController::OnCommand).
enum class Command {
  kOpenScript,        // button "打开", menu "打开脚本", Ctrl+O
  kNewScript,         // button "新建", menu "新建脚本", Ctrl+N
  kSaveScript,        // button "保存", menu "保存脚本", Ctrl+S
  kRunScript,         // button "运行", menu "运行脚本", F5
  kStopScript,        // menu "停止脚本", Shift+F5
  kSettings,          // menu "系统设置"
  kHelp,              // menu "使用帮助"
  kAbout,             // menu "关于"
  kFeedback,          // menu "反馈"
  kReconnect,         // button "重新连接"
  kRefreshThumbnail,  // button "刷新"
  kShowLargeView,     // button "查看大图"
};

// One item of a drop-down menu.
struct MenuItem {
  std::string text;  // GBK
  Command command;
};

// One top-level entry of the menu bar with its drop-down, in order.
struct MenuEntry {
  std::string text;  // GBK
  std::vector<MenuItem> items;
};

// A keyboard shortcut of the main window. `key` is the platform's virtual-key number: the
// upper-case letter's code for letters, kKeyF5 for F5.
struct Shortcut {
  int key;
  bool ctrl;
  bool shift;
  Command command;
};
inline constexpr int kKeyF5 = 0x74;

// The main window's menu bar, in order, and its shortcuts (defined with the controller).
const std::vector<MenuEntry>& MainMenuBar();
const std::vector<Shortcut>& MainShortcuts();

// One row of the device list as the window shows it.
struct DeviceRowView {
  std::string key;                 // the device's address, by which the list's events name the row
  std::vector<std::string> texts;  // one for each column, in order (GBK)
  bool checked = false;
  std::string tip;                 // the row's tooltip
};

class MainView {
 public:
  virtual ~MainView() = default;

  // --- Reporting controls (any thread) ---

  // Appends `text` (which carries its own CR LF) at the end of the output log and scrolls it
  // to the end (EM_SETSEL at the end, EM_SCROLLCARET, EM_REPLACESEL).
  virtual void AppendOutputText(const std::string& text) = 0;
  // Replaces the whole text of status-bar panel `panel` (0 status, 1 run state, 2 the current
  // file). The text already holds the panel's prefix.
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  // Shows the bytes of a PNG file in the thumbnail, stretched to its client area; empty
  // bytes, or bytes that are not a picture, leave the box without a picture.
  virtual void SetThumbnailPicture(const std::string& pngBytes) = 0;
  // Shows the bytes of a PNG file in the large view while it is open; while it is closed,
  // nothing happens.
  virtual void SetLargeViewPicture(const std::string& pngBytes) = 0;
  // Appends a row with this text to the script library list.
  virtual void AddLibraryRow(const std::string& text) = 0;
  // Removes a row of the script library list (counted from 0); the rows after it move up.
  virtual void RemoveLibraryRow(int row) = 0;
  // Replaces the items of the emulator box that follow the emulator table's rows with these
  // (the emulators found); a found item that was selected and is still there stays selected.
  virtual void SetFoundEmulatorItems(const std::vector<std::string>& items) = 0;
  // Selects the item of the emulator box at `index` (the table's rows first, then the found
  // items); the field shows its text.
  virtual void SelectEmulatorItem(int index) = 0;
  // Makes the device list (群控) show these rows, in this order: texts, check boxes, tooltips.
  // A check box or selection changed by this call or by SelectDeviceRow is not reported back
  // as the user's.
  virtual void SetDeviceRows(const std::vector<DeviceRowView>& rows) = 0;
  // Selects the device list's row with this key and scrolls it into view; with an empty key,
  // or one no row has, no row is selected.
  virtual void SelectDeviceRow(const std::string& key) = 0;

  // --- Hint box, lists, tree, combo (UI thread) ---

  // Replaces the whole content of the hint box.
  virtual void SetHintText(const std::string& text) = 0;
  // The selected row of the library list, counted from 0 in the order the rows were added;
  // -1 when none.
  virtual int SelectedLibraryRow() = 0;
  // The text of a library row; empty for a row that does not exist.
  virtual std::string LibraryRowText(int row) = 0;
  // The text of the list item at the current selection of the emulator box; empty when no
  // item is selected. The box's editable field is not read.
  virtual std::string SelectedEmulatorText() = 0;
  // The text of the box's editable field, as typed or as the selection put it there.
  virtual std::string EmulatorFieldText() = 0;
  // Adds an item to the command tree under the item `parent` (an index given by an earlier
  // call; -1 for a top-level item). Items are indexed from 0 in the order added.
  virtual void AddTreeItem(const std::string& text, int parent) = 0;
  // Shows the children of a tree item.
  virtual void ExpandTreeItem(int item) = 0;
  // The index of the tree's selected item; -1 when none.
  virtual int SelectedTreeItem() = 0;

  // --- Script editor (UI thread) ---

  // Sends a Scintilla message (the numbers of editor/sci_messages.h) to the script editor
  // and gives its answer; pointers in wParam/lParam are this process's own buffers, as with
  // SendMessage to the editor's window.
  virtual intptr_t SendEditor(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) = 0;
  // Gives the script editor the keyboard focus.
  virtual void FocusEditor() = 0;

  // --- Boxes and dialogs (UI thread; each returns when the user has answered) ---

  // A question box: no owner window, no icon, modal for the whole task.
  virtual Answer Ask(const std::string& text, const std::string& title,
                     QuestionButtons buttons) = 0;
  // A notice box with one OK button: no owner window, no icon, modal for the whole task.
  virtual void Notify(const std::string& text, const std::string& title) = 0;
  // The folder the script file dialog starts in.
  virtual void SetScriptDialogFolder(const std::string& folder) = 0;
  // Shows the script file dialog with one filter entry (`filterName`, `pattern`) and the
  // extension added to a name typed without one; the chosen file's full path, or empty
  // when the user cancelled.
  virtual std::string ChooseScriptFile(FileDialogKind kind, const std::string& filterName,
                                       const std::string& pattern,
                                       const std::string& defaultExtension) = 0;
  // Opens the about window (caption "关于软件") as a modal window with `text` in its label;
  // returns when it has been closed.
  virtual void ShowAboutWindow(const std::string& text) = 0;

  // --- The large view (UI thread) ---

  // Opens the large view, or brings it to the front, showing the bytes of a PNG file at the
  // size FitLargeView (large_view.h) gives for the screen's work area. Its mouse goes to the
  // controller's OnLargeView handlers.
  virtual void ShowLargeView(const std::string& pngBytes) = 0;

  // --- The window ---

  // Closes and destroys the main window, which ends the message loop. The window's close
  // request (WM_CLOSE) goes to MainController::RequestClose, which calls this when it allows.
  virtual void CloseWindow() = 0;
};

}  // namespace lingqiao::ui
