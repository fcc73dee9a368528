// One small wrapper per kind of control the program's windows hold, over the common base.
// Texts come in as the system's own (code page 936) and are shown through the W functions.
// Every method is one SendMessage (or a few) on the control, so a worker thread may call the
// ones that write: the system carries each out on the thread that made the control.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win32/window_base.h"

namespace lingqiao::ui {

class Button : public Window {
 public:
  // A push button; with an icon, the icon stands left of the text.
  bool Create(HWND parent, std::string_view text, const Place& place, int id, HICON icon = nullptr);
  std::function<void()> onClick;

 protected:
  void OnCommand(WORD code) override;
};

// A drop-down list with an editable field.
class ComboBox : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id);
  void AddItem(std::string_view text) const;
  void Select(int index) const;
  // The text of the selected list item; empty with no selection. The field is not read.
  std::string SelectedItemText() const;
  // The text of the editable field.
  std::string FieldText() const;
  // Puts `items` in place of the list's items from `first` on. A replaced item that was
  // selected and is among the new ones stays selected.
  void ReplaceItemsFrom(int first, const std::vector<std::string>& items) const;
  // The list is about to drop down (CBN_DROPDOWN).
  std::function<void()> onDropDown;

 protected:
  void OnCommand(WORD code) override;

 private:
  std::string ItemText(int index) const;
  // Lets the dropped list be as wide as its widest item, so an address is never cut off.
  void FitDroppedWidth() const;
};

// A frame around controls; what they send it reaches their own objects.
class GroupBox : public Window {
 public:
  bool Create(HWND parent, std::string_view caption, const Place& place, int id);
};

// Tabs over pages. The pages' controls are the tab control's own children, placed in its
// client area; only those of the selected page are shown.
class TabControl : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id, DWORD style = 0);
  // Adds a page and answers its index.
  int AddPage(std::string_view title);
  // Puts a control (already a child of this one) on a page.
  void PutOnPage(int page, const Window& control);
  void SelectPage(int page);
  int SelectedPage() const;
  std::string PageTitle(int page) const;

 protected:
  LRESULT OnNotify(const NMHDR& header) override;

 private:
  void ShowSelectedPage() const;
  std::vector<std::vector<HWND>> pages_;
};

// A multi-line, read-only edit box with a vertical scroll bar.
class LogBox : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id);
  // The text put at the end (the caret moved there first and scrolled into view).
  void Append(std::string_view text) const;
  void SetText(std::string_view text) const;
};

// A status bar of panels, each `panelWidth` wide.
class StatusBar : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id, int panels, int panelWidth);
  void SetPanelText(int panel, std::string_view text) const;
};

class TreeView : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id, bool visible = true);
  HTREEITEM AddItem(HTREEITEM parent, std::string_view text) const;
  void Expand(HTREEITEM item) const;
  HTREEITEM Selected() const;
  HTREEITEM ParentOf(HTREEITEM item) const;
  std::string ItemText(HTREEITEM item) const;
  std::function<void()> onSelectionChanged;
  std::function<void()> onDoubleClick;

 protected:
  LRESULT OnNotify(const NMHDR& header) override;
};

// A list view in report view.
class ListView : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id);
  void AddColumn(std::string_view title, int width) const;
  void AddRow(std::string_view text) const;
  void RemoveRow(int row) const;
  int RowCount() const;
  // The selected row, -1 with none.
  int SelectedRow() const;
  // The first column's text of a row; empty for a row that does not exist.
  std::string RowText(int row) const;
  std::function<void()> onDoubleClick;

 protected:
  LRESULT OnNotify(const NMHDR& header) override;
};

// A list view in report view with a check box before each row, several columns and a tooltip
// for each row; the caller names its rows by keys of its own. SetRows and SelectKey may be
// called from any thread (each of their writes is one message the control's thread carries
// out); a check box or selection they change is not reported as the user's. A change the
// user makes (a click, the space bar, or an automation tool's LVM_SETITEMSTATE) is.
class CheckListView : public ListView {
 public:
  struct Row {
    std::string key;
    std::vector<std::string> texts;  // one for each column
    bool checked = false;
    std::string tip;
  };
  bool Create(HWND parent, const Place& place, int id);
  // The rows in this order: each row's texts, check box and tooltip set where they differ;
  // rows are added or removed at the end.
  void SetRows(const std::vector<Row>& rows);
  // Selects the row with this key and scrolls it into view; no row for an empty key or one no
  // row has.
  void SelectKey(const std::string& key);
  bool Checked(int row) const;
  std::function<void(const std::string& key, bool checked)> onCheckChanged;
  std::function<void(const std::string& key)> onSelected;

 protected:
  LRESULT OnNotify(const NMHDR& header) override;

 private:
  // The change of the control's state that a write of ours is making, while it makes it.
  struct OwnWrite {
    int row = -1;
    UINT state = 0;  // LVIS_SELECTED, or the check box's state image
  };
  void SetState(int row, UINT state, UINT mask);
  std::string KeyOf(int row) const;
  void SetText(int row, int column, const std::string& text) const;

  mutable std::mutex mutex_;  // what follows: the writer's thread and the control's share them
  std::vector<std::string> keys_;
  std::vector<std::string> tips_;
  OwnWrite ownWrite_;
};

// The script editor control (its class registered by the editor's library).
class EditorBox : public Window {
 public:
  bool Create(HWND parent, const Place& place, int id);
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
  std::function<void()> onLeftButtonReleased;
  // The text has left its save point, or come back to it (SCI_GETMODIFY changed).
  std::function<void()> onModifiedChanged;
  // For the box's watch over the editor's messages: the save point's state after one.
  void CheckSavePoint(bool modified);

 protected:
  LRESULT OnNotify(const NMHDR& header) override;

 private:
  bool modified_ = false;
};

class Label : public Window {
 public:
  bool Create(HWND parent, std::string_view text, const Place& place, int id);
};

// An icon shown at its own size, without a border.
class IconPicture : public Window {
 public:
  bool Create(HWND parent, HICON icon, const Place& place, int id);
};

}  // namespace lingqiao::ui
