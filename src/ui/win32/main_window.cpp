/*
 * Builds the main window and forwards the controller's view calls to its controls. Create
 * registers the window class and the editor's class, makes the font and the shortcut table, then
 * creates a fixed-frame window whose WM_CREATE handler (OnCreate) builds the menu bar and the four
 * panels, sets the font on every child, creates the large view and connects each control's events
 * to the MainController. RunMessageLoop passes each message through PreTranslate: the shortcuts
 * first, then the window's own Tab order, then the system's dialog keys. The controller pointer is
 * stored before the window exists, because OnCreate already calls it.
 */
#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "ui/win32/about_window.h"
#include "ui/win32/dialogs.h"
#include "ui/device_list.h"
#include "ui/editor/editor_window_win32.h"
#include "ui/main_controller.h"
#include "ui/win32/main_resources.h"

namespace lingqiao::ui {
namespace {

// Registered in Create, then used to create the single main window of this class.
constexpr wchar_t kClassName[] = L"LingqiaoMainWindow";
// The client area holds the controls with a margin of 8 right of and below the frames, and
// the status bar below them; the frame around it is whatever the system's (or the skin's)
// borders, caption and menu bar take.
constexpr int kClientWidth = 840;
// With kStatusHeight the status bar takes client rows 608 to 628, below the output frame, which
// ends at 432 + 168 = 600.
constexpr int kClientHeight = 628;
constexpr int kStatusHeight = 20;
constexpr int kStatusPanelWidth = 300;

// Loads a square icon of `size` pixels from the running executable's resources; LoadImageW gives
// null when the resource or size cannot be loaded.
HICON LoadIconResource(int id, int size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// Builds the menu text of a shortcut, e.g. Ctrl+Shift+S. Keys from kKeyF5 - 4 to kKeyF5 + 7 are
// taken as F1 to F12: kKeyF5 + 2 gives "F" + (2 + 5) = "F7", kKeyF5 - 4 gives "F1". Any other key
// is written as the single character of its key code.
std::string ShortcutText(const Shortcut& shortcut) {
  std::string text;
  if (shortcut.ctrl) text += "Ctrl+";
  if (shortcut.shift) text += "Shift+";
  if (shortcut.key >= kKeyF5 - 4 && shortcut.key <= kKeyF5 + 7) {
    text += "F" + std::to_string(shortcut.key - kKeyF5 + 5);
  } else {
    text += static_cast<char>(shortcut.key);
  }
  return text;
}

// EnumChildWindows callback: LPARAM carries the HFONT, FALSE skips the redraw, and TRUE keeps the
// enumeration going. Nested children, such as the controls on the tab pages, are reached too.
BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

MainWindow::MainWindow() = default;

// The window goes first while its controls still exist. Only the button icons kept in icons_ are
// destroyed here.
MainWindow::~MainWindow() {
  if (handle() && IsWindow(handle())) DestroyWindow(handle());
  if (shortcuts_) DestroyAcceleratorTable(shortcuts_);
  for (HICON icon : icons_) DestroyIcon(icon);
  if (font_) DeleteObject(font_);
}

bool MainWindow::Create(MainController& controller, int show) {
  controller_ = &controller;
  // The common controls are initialised before any of them is created in OnCreate.
  INITCOMMONCONTROLSEX common = {sizeof common, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&common);
  if (!RegisterProgramClass(kClassName, Procedure, IDC_ARROW,
                            LoadIconResource(LINGQIAO_ICON_ABOUT, GetSystemMetrics(SM_CXICON)),
                            LoadIconResource(LINGQIAO_ICON_ABOUT, GetSystemMetrics(SM_CXSMICON))) ||
      !editor::RegisterEditorClass(GetModuleHandleW(nullptr))) {
    return false;
  }
  // A negative height asks for a character height of 12 pixels rather than a cell height.
  font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
  // Made before the window, so the table exists when the message loop starts translating.
  CreateShortcuts();
  // A fixed frame: caption, system menu and minimize; no sizing border, no maximize.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT outer = {0, 0, kClientWidth, kClientHeight};
  // TRUE counts a menu bar, which OnCreate adds, so the estimate includes its height.
  AdjustWindowRectEx(&outer, style, TRUE, 0);
  if (!Window::Create(nullptr, kClassName, Wide("墨茴灵桥"), style, 0,
                      {CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top}, 0)) {
    return false;
  }
  // The real frame can differ from AdjustWindowRectEx's estimate, for example when the menu bar
  // wraps or the skin draws other borders, so the client area is measured and corrected once the
  // window exists.
  FitClientArea();
  ShowWindow(handle(), show);
  UpdateWindow(handle());
  return true;
}

int MainWindow::RunMessageLoop() {
  MSG msg;
  // GetMessageW gives 0 on WM_QUIT (posted by OnDestroy) and -1 on error; either ends the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

bool MainWindow::TranslateShortcut(MSG& msg) const {
  // A matching key becomes a WM_COMMAND with id kMenuCommandBase + command and lParam 0, which
  // OnCommandMessage turns back into the Command.
  return shortcuts_ && handle() && TranslateAcceleratorW(handle(), shortcuts_, &msg);
}

// The dialog keys work in the main window too: Tab and Shift+Tab go from control to control
// in the window's own order (MoveFocus), unless the control takes Tab itself (the editor);
// the system's dialog keys do the rest (Enter presses a focused button, arrows go along the
// buttons).
bool MainWindow::PreTranslate(MSG& msg) const {
  // Shortcuts go first, so they still work while the editor, which wants all keys, has the focus.
  if (TranslateShortcut(msg)) return true;
  if (!handle()) return false;
  // IsChild covers any descendant, so controls on the tab pages count as well.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && IsChild(handle(), msg.hwnd)) {
    const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (!(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
      // GetKeyState is negative while the key is down, so Shift+Tab moves backwards.
      MoveFocus(GetKeyState(VK_SHIFT) < 0);
      return true;
    }
  }
  return IsDialogMessageW(handle(), &msg);
}

// The order of the controls for Tab, as the eye reads the window: the top row from left to
// right, the left panel (its tabs, then the controls of the page shown), the editor, the
// output panel (its tabs, then the page's box). Hidden and disabled controls are passed over.
void MainWindow::MoveFocus(bool backwards) const {
  const HWND order[] = {save_.handle(),        new_.handle(),        open_.handle(),       run_.handle(),
                        emulatorChoice_.handle(), reconnect_.handle(), deviceTabs_.handle(), refresh_.handle(),
                        largeView_.handle(),   commandTree_.handle(), scriptList_.handle(), editor_.handle(),
                        outputTabs_.handle(),  output_.handle(),      hint_.handle(),       deviceList_.handle(),
                        selectAllDevices_.handle(), refreshDevices_.handle()};
  const int count = static_cast<int>(std::size(order));
  // The control that holds the focus, or holds the window that does (a combo box's field).
  int at = backwards ? 0 : count - 1;
  // Walks up the parents so that a control's inner window, such as a combo box's edit field, is
  // found as its listed control.
  for (HWND w = GetFocus(); w && w != handle(); w = GetParent(w)) {
    const HWND* found = std::find(std::begin(order), std::end(order), w);
    if (found != std::end(order)) {
      at = static_cast<int>(found - std::begin(order));
      break;
    }
  }
  for (int step = 1; step <= count; ++step) {
    // The double modulo keeps the index in range when it goes below zero: with 18 entries, at = 0
    // and backwards at step 1 gives (-1 % 18 + 18) % 18 = 17.
    const HWND next = order[((at + (backwards ? -step : step)) % count + count) % count];
    // At most count steps are tried, the last of them coming back to the current control; when
    // nothing qualifies, the focus stays where it is.
    if (IsWindowVisible(next) && IsWindowEnabled(next)) {
      SetFocus(next);
      return;
    }
  }
}

// The frame's size is the system's (or the skin's) matter: the window is made as large as the
// client area needs, the status bar filling its bottom.
void MainWindow::FitClientArea() {
  RECT client, outer;
  GetClientRect(handle(), &client);
  GetWindowRect(handle(), &outer);
  // E.g. a wrapped menu bar leaves a client height of 608: dy = 20, and the outer window grows by
  // 20 pixels while its position and z-order stay.
  const int dx = kClientWidth - (client.right - client.left);
  const int dy = kClientHeight - (client.bottom - client.top);
  if (dx != 0 || dy != 0) {
    SetWindowPos(handle(), nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PlaceStatusBar();
}

void MainWindow::PlaceStatusBar() {
  // WM_SIZE can arrive before OnCreate has made the status bar; then there is nothing to place.
  if (!status_.handle()) return;
  RECT client;
  GetClientRect(handle(), &client);
  // Spans the whole client width and its bottom kStatusHeight rows, e.g. y = 628 - 20 = 608.
  SetWindowPos(status_.handle(), nullptr, 0, client.bottom - kStatusHeight, client.right, kStatusHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// WM_NEXTDLGCTL as a dialog answers it: the next or previous control (wp) or the one given.
LRESULT MainWindow::OnNextControl(WPARAM wp, LPARAM lp) {
  // As in a dialog, a nonzero LOWORD(lp) means wp is the window to focus; otherwise a nonzero wp
  // means the previous control.
  if (LOWORD(lp)) {
    SetFocus(reinterpret_cast<HWND>(wp));
  } else {
    MoveFocus(wp != 0);
  }
  return 0;
}

// As in a dialog, the control that had the focus when the window went inactive has it again
// when the window comes back.
LRESULT MainWindow::OnActivate(WPARAM wp, LPARAM lp) {
  // The focus is saved only when it is inside this window.
  if (LOWORD(wp) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(handle(), focus)) lastFocus_ = focus;
    return 0;
  }
  // A nonzero HIWORD(wp) means the window is minimized; then, like a stale or foreign lastFocus_,
  // activation falls to DefWindowProcW.
  if (!HIWORD(wp) && lastFocus_ && IsWindow(lastFocus_) && IsChild(handle(), lastFocus_)) {
    SetFocus(lastFocus_);
    return 0;
  }
  return DefWindowProcW(handle(), WM_ACTIVATE, wp, lp);
}

// --- The window procedure: one line per message, the work in the methods below. ---

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* window = static_cast<MainWindow*>(ObjectFor(hwnd, msg, lp));
  // Messages that ObjectFor maps to no object, such as ones arriving before the window is tied to
  // its object, get the default handling.
  if (!window) return DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT result = 0;
  Guarded([&] { result = window->Handle(msg, wp, lp); });
  return result;
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_COMMAND: return OnCommandMessage(wp, lp);
    case WM_NOTIFY: return OnNotifyMessage(wp, lp);
    case WM_CLOSE: return OnClose();
    case WM_SIZE: PlaceStatusBar(); return 0;
    case WM_ACTIVATE: return OnActivate(wp, lp);
    case WM_NEXTDLGCTL: return OnNextControl(wp, lp);
    case WM_DESTROY: return OnDestroy();
    default: return DefWindowProcW(handle(), msg, wp, lp);
  }
}

// Order matters: the menu bar is set before the controls, the font goes to all children built so
// far, the events are connected before the controller is told, and the large view exists before
// the controller's workers can send it captures.
LRESULT MainWindow::OnCreate() {
  SetMenu(handle(), CreateMenuBar());
  CreateTopRow();
  CreateDevicePanel();
  CreateEditorPanel();
  CreateOutputPanel();
  EnumChildWindows(handle(), SetFontOf, reinterpret_cast<LPARAM>(font_));
  // Before the controller's workers start, which show their captures in it too.
  largeViewWindow_.Create(handle());
  ConnectEvents();
  controller_->OnMainWindowCreated();
  return 0;
}

LRESULT MainWindow::OnCommandMessage(WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  // Controls get the message first through Reflect; when it reports the message handled, its
  // result is returned.
  if (Reflect(WM_COMMAND, wp, lp, &result)) return result;
  const int id = LOWORD(wp);
  // lParam is 0 only for menu items and shortcuts (a control puts its handle there), and the id
  // must lie in kMenuCommandBase up to kMenuCommandBase + kCommandCount - 1; e.g. 1003 runs
  // Command number 3.
  if (lp == 0 && id >= kMenuCommandBase && id < kMenuCommandBase + kCommandCount) {
    Run(static_cast<Command>(id - kMenuCommandBase));
  }
  return 0;
}

LRESULT MainWindow::OnNotifyMessage(WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  Reflect(WM_NOTIFY, wp, lp, &result);
  return result;
}

// The window is not destroyed here: the controller decides, and it may call CloseWindow.
LRESULT MainWindow::OnClose() {
  controller_->RequestClose();
  return 0;
}

LRESULT MainWindow::OnDestroy() {
  // Ends RunMessageLoop, whose GetMessageW then returns 0.
  PostQuitMessage(0);
  return 0;
}

void MainWindow::Run(Command command) { controller_->OnCommand(command); }

// --- Controls, placed as the layout gives them, relative to their parent's client area. ---

// Made from left to right, which is also the order Tab goes through them.
void MainWindow::CreateTopRow() {
  HWND w = handle();
  // Holds a reference to the member button, so the loop creates the buttons in place.
  struct IconButton {
    Button& button;
    const char* text;
    Place place;
    int id;
    int icon;
  };
  for (const IconButton& b : {IconButton{save_, "保存", {264, 5, 64, 32}, kSaveId, LINGQIAO_ICON_SAVE},
                              IconButton{new_, "新建", {336, 5, 72, 32}, kNewId, LINGQIAO_ICON_NEW},
                              IconButton{open_, "打开", {416, 6, 64, 32}, kOpenId, LINGQIAO_ICON_OPEN},
                              IconButton{run_, "运行", {496, 6, 72, 32}, kRunId, LINGQIAO_ICON_RUN}}) {
    // Kept in icons_ so that the destructor frees them; the button uses icons_.back() right after
    // it is pushed.
    icons_.push_back(LoadIconResource(b.icon, 24));
    b.button.Create(w, b.text, b.place, b.id, icons_.back());
  }
  emulatorChoice_.Create(w, {608, 8, 128, 20}, kEmulatorChoiceId);
  SetWindowTextW(emulatorChoice_.handle(), Wide("选择模拟器").c_str());
  // The fixed emulator rows come first; SetFoundEmulatorItems replaces only the items after them.
  for (const EmulatorRow& row : EmulatorRows()) emulatorChoice_.AddItem(row.text);
  emulatorChoice_.Select(0);
  reconnect_.Create(w, "重新连接", {744, 2, 80, 32}, kReconnectId);
}

void MainWindow::CreateDevicePanel() {
  leftFrame_.Create(handle(), "", {8, 8, 248, 416}, kLeftFrameId);
  // The tabs stand at the bottom, so the pages' controls keep the top of the client area.
  deviceTabs_.Create(leftFrame_.handle(), {8, 16, 224, 392}, kDeviceTabsId, TCS_BOTTOM);
  const int deviceInfo = deviceTabs_.AddPage("模拟器信息");
  const int library = deviceTabs_.AddPage("支持库");
  const int scripts = deviceTabs_.AddPage("脚本库");
  HWND tabs = deviceTabs_.handle();
  // commandTree_ and scriptList_ share one rectangle with the thumbnail; each sits on its own
  // page, so only the selected page's controls show.
  thumbnail_.Create(tabs, {8, 8, 180, 320}, kThumbnailId);
  refresh_.Create(tabs, "刷新", {8, 336, 80, 24}, kRefreshId);
  largeView_.Create(tabs, "查看大图", {136, 336, 72, 24}, kLargeViewId);
  commandTree_.Create(tabs, {8, 8, 208, 328}, kCommandTreeId);
  scriptList_.Create(tabs, {8, 8, 208, 328}, kScriptListId);
  scriptList_.AddColumn("本地脚本", 200);
  for (const Window* control : {static_cast<const Window*>(&thumbnail_), static_cast<const Window*>(&refresh_),
                                static_cast<const Window*>(&largeView_)}) {
    deviceTabs_.PutOnPage(deviceInfo, *control);
  }
  deviceTabs_.PutOnPage(library, commandTree_);
  deviceTabs_.PutOnPage(scripts, scriptList_);
  deviceTabs_.SelectPage(deviceInfo);
}

void MainWindow::CreateEditorPanel() {
  editorFrame_.Create(handle(), "脚本编辑区", {264, 40, 568, 383}, kEditorFrameId);
  editor_.Create(editorFrame_.handle(), {8, 25, 544, 351}, kEditorId);
  // Lies over the editor, hidden from the start; nothing uses it.
  hintTree_.Create(editorFrame_.handle(), {24, 48, 188, 158}, kHintTreeId, false);
  // HWND_TOP raises it above its sibling, the editor, in the z-order without moving or activating
  // anything.
  SetWindowPos(hintTree_.handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::CreateOutputPanel() {
  outputFrame_.Create(handle(), "", {8, 432, 824, 168}, kOutputFrameId);
  outputTabs_.Create(outputFrame_.handle(), {8, 8, 808, 152}, kOutputTabsId);
  const int outputPage = outputTabs_.AddPage("输出");
  const int hintPage = outputTabs_.AddPage("提示");
  output_.Create(outputTabs_.handle(), {0, 24, 800, 120}, kOutputId);
  hint_.Create(outputTabs_.handle(), {0, 24, 800, 120}, kHintId);
  outputTabs_.PutOnPage(outputPage, output_);
  outputTabs_.PutOnPage(hintPage, hint_);
  CreateDeviceListPage(outputTabs_.AddPage("群控"));
  outputTabs_.SelectPage(outputPage);
  // Below the output frame, along the bottom of the client area (PlaceStatusBar).
  status_.Create(handle(), {0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight}, kStatusId,
                 kStatusPanelCount, kStatusPanelWidth);
  for (const StatusPanel panel : {StatusPanel::kStatus, StatusPanel::kRunState, StatusPanel::kScript}) {
    SetStatusText(panel, std::string(StatusPanelPrefix(panel)));
  }
}

// The device list beside the output: wide enough for its columns, and the thumbnail stays in
// sight while a row is chosen.
void MainWindow::CreateDeviceListPage(int page) {
  HWND tabs = outputTabs_.handle();
  // 712 wide leaves x = 720 to 796 for the two buttons beside it.
  deviceList_.Create(tabs, {0, 24, 712, 120}, kDeviceListId);
  // Indexed by column number, so DeviceListColumns() must give at most four columns.
  const int widths[] = {230, 60, 250, 150};
  for (size_t column = 0; column < DeviceListColumns().size(); ++column) {
    deviceList_.AddColumn(DeviceListColumns()[column], widths[column]);
  }
  selectAllDevices_.Create(tabs, "全选", {720, 28, 76, 24}, kSelectAllDevicesId);
  refreshDevices_.Create(tabs, "刷新列表", {720, 58, 76, 24}, kRefreshDevicesId);
  for (const Window* control : {static_cast<const Window*>(&deviceList_), static_cast<const Window*>(&selectAllDevices_),
                                static_cast<const Window*>(&refreshDevices_)}) {
    outputTabs_.PutOnPage(page, *control);
  }
}

void MainWindow::ConnectEvents() {
  MainController& c = *controller_;
  const std::pair<Button*, Command> buttons[] = {
      {&reconnect_, Command::kReconnect}, {&save_, Command::kSaveScript},
      {&new_, Command::kNewScript},       {&open_, Command::kOpenScript},
      {&run_, Command::kRunScript},       {&refresh_, Command::kRefreshThumbnail},
      {&largeView_, Command::kShowLargeView}};
  for (const auto& [button, command] : buttons) {
    // The init-capture copies the Command into each lambda, since a structured binding cannot be
    // captured directly here.
    button->onClick = [this, command = command] { Run(command); };
  }
  // Every handler captures the controller by reference, so the controller must stay alive while
  // these controls can still raise events.
  thumbnail_.onMouseMove = [&c](int x, int y) { c.OnThumbnailMouseMove(x, y); };
  thumbnail_.onLeftButtonDown = [&c](int x, int y) { c.OnThumbnailButtonDown(x, y); };
  thumbnail_.onLeftButtonUp = [&c](int x, int y) { c.OnThumbnailButtonUp(x, y); };
  largeViewWindow_.onMouseMove = [&c](int x, int y, PictureSize shown) { c.OnLargeViewMouseMove(x, y, shown); };
  largeViewWindow_.onLeftButtonDown = [&c](int x, int y, PictureSize shown) { c.OnLargeViewButtonDown(x, y, shown); };
  largeViewWindow_.onLeftButtonUp = [&c](int x, int y, PictureSize shown, bool ctrl) {
    c.OnLargeViewButtonUp(x, y, shown, ctrl);
  };
  largeViewWindow_.onAreaCut = [&c](int x, int y, PictureSize shown) { c.OnLargeViewAreaCut(x, y, shown); };
  largeViewWindow_.onAltClick = [&c](int x, int y, PictureSize shown) { c.OnLargeViewAltClick(x, y, shown); };
  largeViewWindow_.onAltReleased = [&c] { c.OnLargeViewAltReleased(); };
  commandTree_.onSelectionChanged = [&c] { c.OnCommandTreeSelectionChanged(); };
  commandTree_.onDoubleClick = [&c] { c.OnCommandTreeDoubleClicked(); };
  scriptList_.onDoubleClick = [&c] { c.OpenLibraryScript(); };
  emulatorChoice_.onDropDown = [&c] { c.OnEmulatorListDropDown(); };
  editor_.onLeftButtonReleased = [&c] { c.ShowCallFormatForCaretLine(); };
  editor_.onModifiedChanged = [&c] { c.OnEditorModifiedChanged(); };
  deviceList_.onCheckChanged = [&c](const std::string& key, bool checked) { c.OnDeviceChecked(key, checked); };
  deviceList_.onSelected = [&c](const std::string& key) { c.OnDeviceSelected(key); };
  selectAllDevices_.onClick = [&c] { c.OnSelectAllDevices(); };
  refreshDevices_.onClick = [&c] { c.OnRefreshDevices(); };
}

HMENU MainWindow::CreateMenuBar() const {
  HMENU bar = CreateMenu();
  for (const MenuEntry& entry : MainMenuBar()) {
    HMENU popup = CreatePopupMenu();
    for (const MenuItem& item : entry.items) {
      std::string text = item.text;
      for (const Shortcut& shortcut : MainShortcuts()) {
        // Every shortcut bound to the item's command is appended after a tab, which menus show
        // right-aligned.
        if (shortcut.command == item.command) text += "\t" + ShortcutText(shortcut);
      }
      // The id kMenuCommandBase + command is the one OnCommandMessage decodes and the one
      // SetMenuChecked addresses.
      AppendMenuW(popup, MF_STRING, kMenuCommandBase + static_cast<int>(item.command), Wide(text).c_str());
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Wide(entry.text).c_str());
  }
  return bar;
}

void MainWindow::SetMenuChecked(Command command, bool checked) {
  CheckMenuItem(GetMenu(handle()), kMenuCommandBase + static_cast<int>(command),
                MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::CreateShortcuts() {
  std::vector<ACCEL> table;
  for (const Shortcut& shortcut : MainShortcuts()) {
    // FVIRTKEY makes the key a virtual-key code, the same code ShortcutText writes.
    BYTE flags = FVIRTKEY;
    if (shortcut.ctrl) flags |= FCONTROL;
    if (shortcut.shift) flags |= FSHIFT;
    table.push_back({flags, static_cast<WORD>(shortcut.key),
                     static_cast<WORD>(kMenuCommandBase + static_cast<int>(shortcut.command))});
  }
  // With no shortcuts, shortcuts_ stays null and TranslateShortcut always returns false.
  if (!table.empty()) shortcuts_ = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

// --- MainView ---

void MainWindow::AppendOutputText(const std::string& text) { output_.Append(text); }

void MainWindow::SetStatusText(StatusPanel panel, const std::string& text) {
  status_.SetPanelText(static_cast<int>(panel), text);
}

void MainWindow::SetThumbnailPicture(const std::string& pngBytes) {
  // The picture box is given the string's bytes as unsigned char, pointer and length, with no
  // other conversion.
  thumbnail_.SetPicture({reinterpret_cast<const unsigned char*>(pngBytes.data()), pngBytes.size()});
}

// Forwarded as it is; LargeView::SetPicture does nothing while the view is hidden.
void MainWindow::SetLargeViewPicture(const std::string& pngBytes) { largeViewWindow_.SetPicture(pngBytes); }

void MainWindow::ShowLargeView(const std::string& pngBytes) { largeViewWindow_.Open(pngBytes); }

void MainWindow::AddLibraryRow(const std::string& text) { scriptList_.AddRow(text); }

void MainWindow::RemoveLibraryRow(int row) { scriptList_.RemoveRow(row); }

void MainWindow::SetHintText(const std::string& text) { hint_.SetText(text); }

int MainWindow::SelectedLibraryRow() { return scriptList_.SelectedRow(); }

std::string MainWindow::LibraryRowText(int row) { return scriptList_.RowText(row); }

void MainWindow::SetFoundEmulatorItems(const std::vector<std::string>& items) {
  // The replacement starts at the index just after the fixed rows, so the fixed rows stay.
  emulatorChoice_.ReplaceItemsFrom(static_cast<int>(EmulatorRows().size()), items);
}

void MainWindow::SelectEmulatorItem(int index) { emulatorChoice_.Select(index); }

void MainWindow::SetDeviceRows(const std::vector<DeviceRowView>& rows) {
  std::vector<CheckListView::Row> listRows;
  // Each view row is copied field by field into the list's own row type.
  for (const DeviceRowView& row : rows) listRows.push_back({row.key, row.texts, row.checked, row.tip});
  deviceList_.SetRows(listRows);
}

void MainWindow::SelectDeviceRow(const std::string& key) { deviceList_.SelectKey(key); }

std::string MainWindow::SelectedEmulatorText() { return emulatorChoice_.SelectedItemText(); }

std::string MainWindow::EmulatorFieldText() { return emulatorChoice_.FieldText(); }

void MainWindow::AddTreeItem(const std::string& text, int parent) {
  // Item numbers are the order of AddTreeItem calls: the first item is 0, and an item added with
  // parent 0 goes under it. A parent out of range, such as -1, puts the item at the root.
  HTREEITEM parentItem = parent >= 0 && parent < static_cast<int>(treeItems_.size()) ? treeItems_[parent] : nullptr;
  treeItems_.push_back(commandTree_.AddItem(parentItem, text));
}

void MainWindow::ExpandTreeItem(int item) {
  if (item >= 0 && item < static_cast<int>(treeItems_.size())) commandTree_.Expand(treeItems_[item]);
}

int MainWindow::SelectedTreeItem() {
  HTREEITEM selected = commandTree_.Selected();
  // A linear search through the items; the result is -1 when nothing is selected or the selected
  // item was not added through AddTreeItem.
  for (size_t i = 0; selected && i < treeItems_.size(); ++i) {
    if (treeItems_[i] == selected) return static_cast<int>(i);
  }
  return -1;
}

intptr_t MainWindow::SendEditor(unsigned message, uintptr_t wParam, intptr_t lParam) {
  return editor_.Send(message, wParam, lParam);
}

void MainWindow::FocusEditor() { SetFocus(editor_.handle()); }

Answer MainWindow::Ask(const std::string& text, const std::string& title, QuestionButtons buttons) {
  return AskQuestion(text, title, buttons);
}

void MainWindow::Notify(const std::string& text, const std::string& title) { ShowNotice(text, title); }

void MainWindow::SetScriptDialogFolder(const std::string& folder) { dialogFolder_ = Wide(folder); }

std::string MainWindow::ChooseScriptFile(FileDialogKind kind, const std::string& filterName,
                                         const std::string& pattern, const std::string& defaultExtension) {
  // dialogFolder_ is empty until SetScriptDialogFolder has set it.
  return ChooseFile(handle(), kind, {Wide(filterName), Wide(pattern), Wide(defaultExtension), dialogFolder_});
}

void MainWindow::ShowAboutWindow(const std::string& text) { RunAboutWindow(handle(), text, font_); }

// Destroying the window posts the quit message in OnDestroy, which ends the message loop.
void MainWindow::CloseWindow() { DestroyWindow(handle()); }

}  // namespace lingqiao::ui
