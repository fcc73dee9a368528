// The main window "墨茴灵桥" with its controls, menu bar and shortcuts: the Win32 side of
// MainView. It decides nothing itself; every event goes to the MainController.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/win32/controls.h"
#include "ui/main_view.h"
#include "ui/win32/large_view.h"
#include "ui/win32/picture_box.h"
#include "ui/win32/window_base.h"

namespace lingqiao::ui {

class MainController;

// The ids of the window's controls (a control's id is unique in the whole window).
enum MainControlId : int {
  kEmulatorChoiceId = 101,  // 组合框_模拟器选择
  kReconnectId,             // 按钮_重新连接
  kSaveId,                  // 按钮_保存脚本
  kNewId,                   // 按钮_新建
  kOpenId,                  // 按钮_打开脚本
  kRunId,                   // 按钮_运行脚本
  kLeftFrameId,             // 分组框2
  kDeviceTabsId,            // 选择夹1
  kThumbnailId,             // 图片框_缩略图
  kRefreshId,               // 按钮_刷新缩略图
  kLargeViewId,             // 按钮_ (查看大图)
  kCommandTreeId,           // 树型框1
  kScriptListId,            // 超级列表框_脚本列表
  kEditorFrameId,           // 分组框1
  kEditorId,                // 梦代码编辑框_脚本
  kHintTreeId,              // 提示列表框
  kOutputFrameId,           // 分组框3
  kOutputTabsId,            // 选择夹_输出
  kOutputId,                // 编辑框_输出
  kHintId,                  // 编辑框_提示
  kStatusId,                // 状态条_状态
  kDeviceListId,            // the device list (群控), a page of 选择夹_输出
  kSelectAllDevicesId,      // its button 全选
  kRefreshDevicesId,        // its button 刷新列表
};

// Menu items carry kMenuCommandBase + their Command's number.
inline constexpr int kMenuCommandBase = 1000;

class MainWindow : public Window, public MainView {
 public:
  MainWindow();
  ~MainWindow() override;

  // Creates the window (its creation handler builds the controls and then calls the
  // controller's OnMainWindowCreated) and shows it. UI thread.
  bool Create(MainController& controller, int show = SW_SHOWNORMAL);
  // Runs the thread's message loop, the shortcuts included, until the window has been
  // destroyed.
  int RunMessageLoop();
  // Turns a key message of the window's shortcuts into its command; true when it was one.
  bool TranslateShortcut(MSG& msg) const;
  // What the message loop does with a message before dispatching it: the shortcuts, then the
  // dialog keys (Tab, Shift+Tab, Enter on a button). True when the message was handled.
  bool PreTranslate(MSG& msg) const;

  // MainView.
  void AppendOutputText(const std::string& text) override;
  void SetStatusText(int panel, const std::string& text) override;
  void SetThumbnailPicture(const std::string& pngBytes) override;
  void SetLargeViewPicture(const std::string& pngBytes) override;
  void AddLibraryRow(const std::string& text) override;
  void RemoveLibraryRow(int row) override;
  void SetFoundEmulatorItems(const std::vector<std::string>& items) override;
  void SelectEmulatorItem(int index) override;
  void SetDeviceRows(const std::vector<DeviceRowView>& rows) override;
  void SelectDeviceRow(const std::string& key) override;
  void SetHintText(const std::string& text) override;
  int SelectedLibraryRow() override;
  std::string LibraryRowText(int row) override;
  std::string SelectedEmulatorText() override;
  std::string EmulatorFieldText() override;
  void AddTreeItem(const std::string& text, int parent) override;
  void ExpandTreeItem(int item) override;
  int SelectedTreeItem() override;
  intptr_t SendEditor(unsigned message, uintptr_t wParam, intptr_t lParam) override;
  void FocusEditor() override;
  Answer Ask(const std::string& text, const std::string& title, QuestionButtons buttons) override;
  void Notify(const std::string& text, const std::string& title) override;
  void SetScriptDialogFolder(const std::string& folder) override;
  std::string ChooseScriptFile(FileDialogKind kind, const std::string& filterName, const std::string& pattern,
                               const std::string& defaultExtension) override;
  void ShowLargeView(const std::string& pngBytes) override;
  void ShowAboutWindow(const std::string& text) override;
  void CloseWindow() override;

  // The picture box, for looking at what it shows.
  const PictureBox& Thumbnail() const { return thumbnail_; }
  // The large view, made hidden with the window.
  const LargeView& LargeViewWindow() const { return largeViewWindow_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnCreate();
  LRESULT OnCommandMessage(WPARAM wp, LPARAM lp);
  LRESULT OnNotifyMessage(WPARAM wp, LPARAM lp);
  LRESULT OnClose();
  LRESULT OnDestroy();
  LRESULT OnActivate(WPARAM wp, LPARAM lp);
  LRESULT OnNextControl(WPARAM wp, LPARAM lp);
  void MoveFocus(bool backwards) const;
  void FitClientArea();
  void PlaceStatusBar();

  void CreateTopRow();
  void CreateDevicePanel();
  void CreateEditorPanel();
  void CreateOutputPanel();
  void CreateDeviceListPage(int page);
  void ConnectEvents();
  HMENU CreateMenuBar() const;
  void CreateShortcuts();
  void Run(Command command);

  MainController* controller_ = nullptr;
  HFONT font_ = nullptr;
  HACCEL shortcuts_ = nullptr;
  std::vector<HICON> icons_;
  std::wstring dialogFolder_;
  HWND lastFocus_ = nullptr;

  ComboBox emulatorChoice_;
  Button reconnect_, save_, new_, open_, run_;
  GroupBox leftFrame_, editorFrame_, outputFrame_;
  TabControl deviceTabs_, outputTabs_;
  PictureBox thumbnail_;
  Button refresh_, largeView_;
  TreeView commandTree_, hintTree_;
  std::vector<HTREEITEM> treeItems_;
  ListView scriptList_;
  EditorBox editor_;
  LogBox output_, hint_;
  CheckListView deviceList_;
  Button selectAllDevices_, refreshDevices_;
  StatusBar status_;
  LargeView largeViewWindow_;
};

}  // namespace lingqiao::ui
