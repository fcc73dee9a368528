#include "ui/win32/controls.h"

#include <algorithm>

#include "ui/editor/editor_window_win32.h"
#include "ui/editor/sci_messages.h"

namespace lingqiao::ui {
namespace {

// A group box paints only its frame and caption; as the parent of other controls it must also
// fill the rest of itself, or whatever was on the screen shows through.
LRESULT CALLBACK FillingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wp), &client, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// After each message the editor has handled, looks whether its text has left or come back to
// its save point (SCI_GETMODIFY), as Scintilla's SCN_SAVEPOINTLEFT and SCN_SAVEPOINTREACHED
// tell, and lets the box's owner know.
LRESULT CALLBACK SavePointProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
  const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, SavePointProc, id);
  } else if (msg != sci::kGetModify) {
    reinterpret_cast<EditorBox*>(data)->CheckSavePoint(DefSubclassProc(hwnd, sci::kGetModify, 0, 0) != 0);
  }
  return result;
}

}  // namespace

bool Button::Create(HWND parent, std::string_view text, const Place& place, int id, HICON icon) {
  if (!Window::Create(parent, L"Button", Wide(text), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, place, id)) {
    return false;
  }
  if (icon) SendMessageW(handle(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  return true;
}

void Button::OnCommand(WORD code) {
  if (code == BN_CLICKED && onClick) onClick();
}

bool ComboBox::Create(HWND parent, const Place& place, int id) {
  // The height given is the closed box's; the list drops below it.
  return Window::Create(parent, L"ComboBox", L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 0,
                        {place.x, place.y, place.width, place.height + 120}, id);
}

void ComboBox::AddItem(std::string_view text) const {
  SendMessageW(handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

void ComboBox::Select(int index) const { SendMessageW(handle(), CB_SETCURSEL, index, 0); }

std::string ComboBox::SelectedItemText() const {
  const LRESULT index = SendMessageW(handle(), CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return {};
  return ItemText(static_cast<int>(index));
}

std::string ComboBox::FieldText() const {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(handle())) + 1, L'\0');
  GetWindowTextW(handle(), text.data(), static_cast<int>(text.size()));
  text.resize(wcslen(text.c_str()));
  return Narrow(text);
}

void ComboBox::ReplaceItemsFrom(int first, const std::vector<std::string>& items) const {
  const LRESULT selected = SendMessageW(handle(), CB_GETCURSEL, 0, 0);
  const std::string selectedText = selected != CB_ERR && selected >= first ? ItemText(static_cast<int>(selected)) : "";
  for (LRESULT count = SendMessageW(handle(), CB_GETCOUNT, 0, 0); count > first; --count) {
    SendMessageW(handle(), CB_DELETESTRING, count - 1, 0);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    AddItem(items[i]);
    if (!selectedText.empty() && items[i] == selectedText) Select(first + static_cast<int>(i));
  }
  FitDroppedWidth();
}

void ComboBox::FitDroppedWidth() const {
  HDC dc = GetDC(handle());
  if (!dc) return;
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(handle(), WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (LRESULT i = 0, count = SendMessageW(handle(), CB_GETCOUNT, 0, 0); i < count; ++i) {
    const std::wstring text = Wide(ItemText(static_cast<int>(i)));
    SIZE size{};
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size)) widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(handle(), dc);
  // Room for the list's margins and its scroll bar; never narrower than the box itself.
  const LONG wanted = widest + 8 + GetSystemMetrics(SM_CXVSCROLL);
  RECT box{};
  GetWindowRect(handle(), &box);
  SendMessageW(handle(), CB_SETDROPPEDWIDTH, std::max(wanted, box.right - box.left), 0);
}

void ComboBox::OnCommand(WORD code) {
  if (code == CBN_DROPDOWN && onDropDown) onDropDown();
}

std::string ComboBox::ItemText(int index) const {
  const LRESULT length = SendMessageW(handle(), CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcslen(text.c_str()));
  return Narrow(text);
}

bool GroupBox::Create(HWND parent, std::string_view caption, const Place& place, int id) {
  // WS_EX_CONTROLPARENT: the system's dialog keys reach the controls it holds.
  if (!Window::Create(parent, L"Button", Wide(caption), WS_VISIBLE | BS_GROUPBOX | WS_CLIPSIBLINGS,
                      WS_EX_CONTROLPARENT, place, id)) {
    return false;
  }
  SetWindowSubclass(handle(), FillingProc, 2, 0);
  HoldControls();
  return true;
}

bool TabControl::Create(HWND parent, const Place& place, int id, DWORD style) {
  // A tab stop: its arrow keys switch the pages. WS_EX_CONTROLPARENT: the system's dialog keys
  // reach the controls of the page shown.
  if (!Window::Create(parent, WC_TABCONTROLW, L"", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | style,
                      WS_EX_CONTROLPARENT, place, id)) {
    return false;
  }
  HoldControls();
  return true;
}

int TabControl::AddPage(std::string_view title) {
  const int index = static_cast<int>(pages_.size());
  std::wstring text = Wide(title);
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessageW(handle(), TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
  pages_.emplace_back();
  return index;
}

void TabControl::PutOnPage(int page, const Window& control) {
  pages_.at(static_cast<size_t>(page)).push_back(control.handle());
  ShowSelectedPage();
}

void TabControl::SelectPage(int page) {
  SendMessageW(handle(), TCM_SETCURSEL, page, 0);
  ShowSelectedPage();
}

int TabControl::SelectedPage() const { return static_cast<int>(SendMessageW(handle(), TCM_GETCURSEL, 0, 0)); }

std::string TabControl::PageTitle(int page) const {
  wchar_t text[128] = {};
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 128;
  SendMessageW(handle(), TCM_GETITEMW, page, reinterpret_cast<LPARAM>(&item));
  return Narrow(text);
}

LRESULT TabControl::OnNotify(const NMHDR& header) {
  if (header.code == TCN_SELCHANGE) ShowSelectedPage();
  return 0;
}

void TabControl::ShowSelectedPage() const {
  const int selected = SelectedPage();
  for (size_t page = 0; page < pages_.size(); ++page) {
    for (HWND control : pages_[page]) {
      ShowWindow(control, static_cast<int>(page) == selected ? SW_SHOWNA : SW_HIDE);
    }
  }
}

bool LogBox::Create(HWND parent, const Place& place, int id) {
  return Window::Create(parent, L"Edit", L"",
                        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                            ES_WANTRETURN,
                        WS_EX_CLIENTEDGE, place, id);
}

void LogBox::Append(std::string_view text) const {
  const std::wstring wide = Wide(text);
  const LRESULT length = SendMessageW(handle(), WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(handle(), EM_SETSEL, length, length);
  SendMessageW(handle(), EM_SCROLLCARET, 0, 0);
  SendMessageW(handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
}

void LogBox::SetText(std::string_view text) const {
  SendMessageW(handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

bool StatusBar::Create(HWND parent, const Place& place, int id, int panels, int panelWidth) {
  // Placed where the layout puts it rather than where the bar would put itself.
  if (!Window::Create(parent, STATUSCLASSNAMEW, L"", WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                      0, place, id)) {
    return false;
  }
  std::vector<int> edges;
  for (int i = 1; i <= panels; ++i) edges.push_back(i * panelWidth);
  SendMessageW(handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  return true;
}

void StatusBar::SetPanelText(int panel, std::string_view text) const {
  SendMessageW(handle(), SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

bool TreeView::Create(HWND parent, const Place& place, int id, bool visible) {
  return Window::Create(parent, WC_TREEVIEWW, L"",
                        (visible ? WS_VISIBLE : 0) | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                            TVS_SHOWSELALWAYS,
                        WS_EX_CLIENTEDGE, place, id);
}

HTREEITEM TreeView::AddItem(HTREEITEM parent, std::string_view text) const {
  std::wstring wide = Wide(text);
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = wide.data();
  return reinterpret_cast<HTREEITEM>(SendMessageW(handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void TreeView::Expand(HTREEITEM item) const {
  SendMessageW(handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

HTREEITEM TreeView::Selected() const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM TreeView::ParentOf(HTREEITEM item) const {
  if (!item) return nullptr;
  return reinterpret_cast<HTREEITEM>(SendMessageW(handle(), TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

std::string TreeView::ItemText(HTREEITEM item) const {
  if (!item) return {};
  wchar_t text[256] = {};
  TVITEMW query = {};
  query.mask = TVIF_TEXT;
  query.hItem = item;
  query.pszText = text;
  query.cchTextMax = 256;
  SendMessageW(handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
  return Narrow(text);
}

LRESULT TreeView::OnNotify(const NMHDR& header) {
  if (header.code == TVN_SELCHANGEDW && onSelectionChanged) onSelectionChanged();
  if (header.code == NM_DBLCLK && onDoubleClick) onDoubleClick();
  return 0;
}

bool ListView::Create(HWND parent, const Place& place, int id) {
  if (!Window::Create(parent, WC_LISTVIEWW, L"", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                      WS_EX_CLIENTEDGE, place, id)) {
    return false;
  }
  SendMessageW(handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  return true;
}

void ListView::AddColumn(std::string_view title, int width) const {
  std::wstring text = Wide(title);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = width;
  column.pszText = text.data();
  const LRESULT count = SendMessageW(reinterpret_cast<HWND>(SendMessageW(handle(), LVM_GETHEADER, 0, 0)),
                                     HDM_GETITEMCOUNT, 0, 0);
  SendMessageW(handle(), LVM_INSERTCOLUMNW, count < 0 ? 0 : count, reinterpret_cast<LPARAM>(&column));
}

void ListView::AddRow(std::string_view text) const {
  std::wstring wide = Wide(text);
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = RowCount();
  item.pszText = wide.data();
  SendMessageW(handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void ListView::RemoveRow(int row) const { SendMessageW(handle(), LVM_DELETEITEM, row, 0); }

int ListView::RowCount() const { return static_cast<int>(SendMessageW(handle(), LVM_GETITEMCOUNT, 0, 0)); }

int ListView::SelectedRow() const {
  return static_cast<int>(SendMessageW(handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string ListView::RowText(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  wchar_t buffer[MAX_PATH + 1] = {};
  LVITEMW item = {};
  item.iSubItem = 0;
  item.pszText = buffer;
  item.cchTextMax = MAX_PATH + 1;
  SendMessageW(handle(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Narrow(buffer);
}

LRESULT ListView::OnNotify(const NMHDR& header) {
  if (header.code == NM_DBLCLK && onDoubleClick) onDoubleClick();
  return 0;
}

namespace {

constexpr UINT kUncheckedImage = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kCheckedImage = INDEXTOSTATEIMAGEMASK(2);

std::string CellText(HWND list, int row, int column) {
  wchar_t buffer[512] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Narrow(buffer);
}

}  // namespace

bool CheckListView::Create(HWND parent, const Place& place, int id) {
  if (!ListView::Create(parent, place, id)) return false;
  const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT;
  SendMessageW(handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  return true;
}

bool CheckListView::Checked(int row) const {
  return (SendMessageW(handle(), LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kCheckedImage;
}

void CheckListView::SetText(int row, int column, const std::string& text) const {
  if (CellText(handle(), row, column) == text) return;
  std::wstring wide = Wide(text);
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(handle(), LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void CheckListView::SetState(int row, UINT state, UINT mask) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ownWrite_ = {row, state};
  }
  LVITEMW item = {};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  std::lock_guard<std::mutex> lock(mutex_);
  ownWrite_ = {};
}

void CheckListView::SetRows(const std::vector<Row>& rows) {
  const int had = RowCount();
  const int count = static_cast<int>(rows.size());
  for (int i = 0; i < count; ++i) {
    const Row& row = rows[static_cast<size_t>(i)];
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (keys_.size() <= static_cast<size_t>(i)) {
        keys_.resize(static_cast<size_t>(i) + 1);
        tips_.resize(static_cast<size_t>(i) + 1);
      }
      keys_[static_cast<size_t>(i)] = row.key;
      tips_[static_cast<size_t>(i)] = row.tip;
    }
    if (i >= had) {
      LVITEMW item = {};
      item.iItem = i;
      SendMessageW(handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (size_t column = 0; column < row.texts.size(); ++column) SetText(i, static_cast<int>(column), row.texts[column]);
    if (Checked(i) != row.checked) {
      SetState(i, row.checked ? kCheckedImage : kUncheckedImage, LVIS_STATEIMAGEMASK);
    }
  }
  for (int i = had - 1; i >= count; --i) SendMessageW(handle(), LVM_DELETEITEM, i, 0);
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.resize(rows.size());
  tips_.resize(rows.size());
}

void CheckListView::SelectKey(const std::string& key) {
  int row = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < keys_.size() && !key.empty(); ++i) {
      if (keys_[i] == key) row = static_cast<int>(i);
    }
  }
  if (row < 0) {
    // Taking a selection away is never reported: nothing to do.
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    SendMessageW(handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    return;
  }
  SetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageW(handle(), LVM_ENSUREVISIBLE, row, FALSE);
}

std::string CheckListView::KeyOf(int row) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return row >= 0 && static_cast<size_t>(row) < keys_.size() ? keys_[static_cast<size_t>(row)] : std::string();
}

LRESULT CheckListView::OnNotify(const NMHDR& header) {
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (change.iItem < 0 || !(change.uChanged & LVIF_STATE)) return 0;
    const std::string key = KeyOf(change.iItem);
    OwnWrite own;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ownWrite_.row == change.iItem) own = ownWrite_;
    }
    // A row gets its first state image when it is added: no check box changed then.
    const UINT before = change.uOldState & LVIS_STATEIMAGEMASK;
    const UINT after = change.uNewState & LVIS_STATEIMAGEMASK;
    if (before && after && before != after && own.state != after && onCheckChanged && !key.empty()) {
      onCheckChanged(key, after == kCheckedImage);
    }
    const bool selected = !(change.uOldState & LVIS_SELECTED) && (change.uNewState & LVIS_SELECTED);
    if (selected && !(own.state & LVIS_SELECTED) && onSelected && !key.empty()) onSelected(key);
    return 0;
  }
  if (header.code == LVN_GETINFOTIPW) {
    auto& tip = const_cast<NMLVGETINFOTIPW&>(reinterpret_cast<const NMLVGETINFOTIPW&>(header));
    std::wstring text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tip.iItem >= 0 && static_cast<size_t>(tip.iItem) < tips_.size()) text = Wide(tips_[static_cast<size_t>(tip.iItem)]);
    }
    if (tip.pszText && tip.cchTextMax > 0) {
      const size_t length = std::min(text.size(), static_cast<size_t>(tip.cchTextMax - 1));
      std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), tip.pszText);
      tip.pszText[length] = L'\0';
    }
    return 0;
  }
  return ListView::OnNotify(header);
}

bool EditorBox::Create(HWND parent, const Place& place, int id) {
  if (!Window::Create(parent, editor::kEditorClassName, L"", WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, place, id)) {
    return false;
  }
  SetWindowSubclass(handle(), SavePointProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void EditorBox::CheckSavePoint(bool modified) {
  if (modified == modified_) return;
  modified_ = modified;
  if (onModifiedChanged) Guarded(onModifiedChanged);
}

LRESULT EditorBox::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendMessageW(handle(), message, wParam, lParam);
}

LRESULT EditorBox::OnNotify(const NMHDR& header) {
  if (header.code == editor::kNotifyLeftButtonReleased && onLeftButtonReleased) onLeftButtonReleased();
  return 0;
}

bool Label::Create(HWND parent, std::string_view text, const Place& place, int id) {
  return Window::Create(parent, L"Static", Wide(text), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, place, id);
}

bool IconPicture::Create(HWND parent, HICON icon, const Place& place, int id) {
  if (!Window::Create(parent, L"Static", L"", WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE, 0, place, id)) return false;
  SendMessageW(handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  SetWindowPos(handle(), nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

}  // namespace lingqiao::ui
