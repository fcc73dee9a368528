// The main window's behaviour, apart from any window system: start-up and the emulator
// connection, the reporting routines, script files and the library, the thumbnail's
// coordinate picking, the editor's hints and the command tree, the menus and the run command.
// It talks to the window through MainView (main_view.h) and to the device through the one
// AdbClient of the program.
//
// The window calls the handlers below on its UI thread. Start-up, reconnect, the thumbnail
// refresh and a script run go on worker threads that the controller starts and never waits
// for; they keep the state they share alive themselves, so the controller may go first. The
// view must outlive them (the Windows program ends its process after ShutdownCleanup).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/emulator_discovery.h"
#include "engine/colour_pattern.h"
#include "engine/startup.h"
#include "ui/main_view.h"
#include "ui/thumbnail_points.h"

namespace lingqiao {
class AdbClient;
}

namespace lingqiao::ui {

// Steps of the creation handler that only the Windows program has.
struct WindowHooks {
  std::function<void()> applySkin;         // step 1: ApplySkin
  std::function<void()> startUpdateCheck;  // step 4: starts CheckForUpdate on its own thread
};

// The program's folders: the program's own, where "Wexil" and "Orvane" lie.
struct ProgramPaths {
  std::string programFolder;  // without a trailing separator
  std::string adbPath;        // the adb the start-up thread starts
  // When adbPath is missing, the start-up looks for adb on PATH and in the Android SDK and
  // says which one it starts.
  bool lookForAdb = false;
};
// The real program's: the folder of the program file, and adb in its "Orvane" folder (or,
// where that is missing, on PATH or in the Android SDK).
ProgramPaths DefaultProgramPaths();

// The search for running emulators the emulator box lists.
using EmulatorFinder = std::function<std::vector<FoundEmulator>()>;
// The real one: FindEmulators with the makers' rules of today.
EmulatorFinder DefaultEmulatorFinder();

// A new adb client with a console of its own, for one device of the device list.
using DeviceClientFactory = std::function<std::shared_ptr<AdbClient>()>;
// The real one: an AdbClient with its own interpreter.
DeviceClientFactory DefaultDeviceClientFactory();

class MainController {
 public:
  MainController(MainView& view, std::shared_ptr<AdbClient> adb, ProgramPaths paths,
                 WindowHooks hooks = {});
  ~MainController();
  MainController(const MainController&) = delete;
  MainController& operator=(const MainController&) = delete;

  // --- Start and end ---
  // The creation handler: skin, ConfigureEditor, the start-up (on a worker), the update check,
  // the script dialog's folder.
  void OnMainWindowCreated();
  // The close request of the window: asks to save an unsaved, non-empty script first; calls
  // the view's CloseWindow when the window may close. True when it closed.
  bool RequestClose();
  // Releases the current script path and the program's AdbClient. Runs once; later calls do
  // nothing.
  void ShutdownCleanup();

  // --- Commands of buttons, menu items and keys ---
  void OnCommand(Command command);

  // --- Start-up and connection ---
  // The start-up on the calling thread: the library list, then the adb steps. The creation
  // handler runs the same steps on a worker.
  void RunStartup();
  // On the calling thread: sets the address, connects, reports.
  void ConnectToEmulator(const std::string& address);
  // The reconnect button: maps the chosen emulator to its address and connects on a worker;
  // a press while a reconnect is going starts nothing. The chosen emulator is the selected
  // item (a table row or a found emulator), or the text typed into the box's field where that
  // differs from it.
  void OnReconnectClicked();
  // The search for running emulators, which the start-up runs after its connection and each
  // drop-down of the emulator box runs again. Without one (the default) nothing is searched.
  // Set it before OnMainWindowCreated, or while no worker runs.
  void SetEmulatorSearch(EmulatorFinder finder);
  // How a connection learns whether its emulator is still starting or offline (also what a
  // device command asks before it goes to an emulator adb had to connect again); without one
  // (the default) adb's server on the environment's port is asked. Set it before
  // OnMainWindowCreated, or while no worker runs.
  void SetReadinessProbe(ReadinessProbe probe);
  // The emulator box drops down: the emulators are searched on a worker and the box's found
  // items replaced; a drop-down while a search goes starts nothing.
  void OnEmulatorListDropDown();
  // The refresh button: the capture on a worker; a press while one is going starts nothing.
  void OnRefreshClicked();
  // On the calling thread: captures the screen and shows it.
  void RefreshThumbnail();
  // Starts the worker that keeps the script library list in step with the script folder:
  // files made there join the list, files deleted or renamed leave it, each name once. Once;
  // the creation handler starts it. ShutdownCleanup and the destructor end it.
  void StartLibraryWatch();

  // --- Device list (群控): the emulators connected and found, with check boxes ---
  // How a checked device gets a client of its own to connect (and run) through; without one
  // (the default) a check connects nothing. Set it before OnMainWindowCreated.
  void SetDeviceClientFactory(DeviceClientFactory factory);
  // A row's check box changed (a click, or an automation tool): the checked set is saved beside
  // the program; a checked row that is not ready is connected on a worker through its own
  // client, waiting for a starting emulator; an offline one says in the status panel why it
  // does not run. Unchecking ends that wait.
  void OnDeviceChecked(const std::string& address, bool checked);
  // A row was selected: the window's client connects to that device as 重新连接 does, so the
  // thumbnail, the large view and their clicks are that device's. Its own device's row
  // changes nothing.
  void OnDeviceSelected(const std::string& address);
  // 全选: every row checked; every row unchecked when all were.
  void OnSelectAllDevices();
  // 刷新列表: the emulator search and each row's state on a worker; a press while one goes
  // starts nothing. Without a search, only the rows' states.
  void OnRefreshDevices();
  // The checked rows' addresses, in the list's order (any thread).
  std::vector<std::string> CheckedDevices() const;

  // --- Reporting routines (any thread) ---
  void AppendOutput(const std::string& line);
  void ShowStatus(const std::string& text);
  void ShowRunState(const std::string& text);

  // --- Script files ---
  bool IsScriptSaved();
  void NewScript();
  void OpenScript();
  // True when the text was written to its file.
  bool SaveScript();
  // A double-click on the library list.
  void OpenLibraryScript();
  std::string CurrentScriptPath() const;
  // The editor's text has left or come back to its saved state: the file panel follows.
  void OnEditorModifiedChanged();

  // --- Thumbnail (client coordinates of the picture box) ---
  void OnThumbnailMouseMove(int x, int y);
  void OnThumbnailButtonDown(int x, int y);
  void OnThumbnailButtonUp(int x, int y);

  // --- Large view (client coordinates of its picture, which it shows at the size `shown`) ---
  // The button 查看大图: the view with the last capture; without one, a hint.
  void OnLargeViewClicked();
  void OnLargeViewMouseMove(int x, int y, PictureSize shown);
  void OnLargeViewButtonDown(int x, int y, PictureSize shown);
  // A click writes 屏幕点击, a drag 屏幕滑动, at the device's own pixels; a drag with Ctrl held
  // cuts the rectangle out of the capture into a new 图片N.png beside the script (in the
  // script folder for an unsaved one) and writes 点击屏幕图片 for it.
  void OnLargeViewButtonUp(int x, int y, PictureSize shown, bool ctrl);
  // A drag with Ctrl and Shift held: cuts the template as a Ctrl-drag does and writes its
  // 点击屏幕图片 line with an area, the cut's frame widened by kPickedAreaMargin (within the
  // screen), so that the line looks only around where the picture was.
  void OnLargeViewAreaCut(int x, int y, PictureSize shown);
  // A click with Alt held adds the colour under the pointer to the colour pattern being picked
  // (the first click its first point, the others at their offsets from it); releasing Alt
  // writes the pattern's 点击屏幕颜色 line. A release with no click since does nothing.
  void OnLargeViewAltClick(int x, int y, PictureSize shown);
  void OnLargeViewAltReleased();

  // --- Editor, command tree and hints ---
  void ConfigureEditor();
  // The editor's left-button-released event.
  void ShowCallFormatForCaretLine();
  void OnCommandTreeSelectionChanged();
  void OnCommandTreeDoubleClicked();
  void ShowHint(const std::string& text);
  // Marks a line of the editor (from 1) as the one the check before a run found a fault on:
  // its background turns light red and the caret goes there. Any earlier mark goes; a line
  // below 1 only takes the mark away.
  void MarkErrorLine(int lineNumber);

  // --- Run ---
  // START line and a run on a worker; while a run is going, only the status "脚本正在运行",
  // which the run's end takes away again. Without a connected emulator the run fails at its
  // first line. The run-state panel ends with how the run ended.
  void RunScriptCommand();
  // Ends the run under way before its next line (or inside a wait).
  void StopScriptCommand();
  bool IsRunning() const;

  // --- Menu notices ---
  void ShowSettingsNotice();
  // 快速模式: each adb line of a run waits until its command has ended instead of the fixed
  // pauses. Off by default; remembered beside the program ("fast_mode=1" in lingqiao.ini).
  void ToggleFastMode();
  bool FastMode() const;
  void ShowHelpNotice();
  void ShowAbout();

  // Waits until every worker thread the controller started has ended, the library's watch
  // aside (it ends with the controller). The window never calls it (its UI thread does not
  // wait on workers); the tests and the headless tools do.
  void WaitForWorkers();

  // What the workers share with the controller (main_controller_shared.h).
  struct Shared;

 private:
  // Starts a detached worker over the shared state; false when no thread could be had.
  bool StartWorker(std::function<void(Shared&)> body);
  // The start-up's steps: the library list, then the adb steps and the connection.
  static void StartupSteps(Shared& shared, AdbClient& adb);
  // Brings the library list in step with the script folder's files (any worker thread).
  static void FollowScriptFolder(Shared& shared);
  // Ends the library's watch and waits for its worker.
  void EndLibraryWatch();
  static void Connect(Shared& shared, AdbClient& adb, const std::string& address);
  // Runs the search, keeps its result for the reconnect button and puts it into the box.
  static std::vector<FoundEmulator> SearchEmulators(Shared& shared);
  // After the start-up's connection: the first emulator found where that failed, else a line
  // naming those found, or saying that none was.
  static void ReportFoundAtStartup(Shared& shared, AdbClient& adb);
  // Connects the window's client to `address` on a worker, as 重新连接 does.
  void ReconnectTo(const std::string& address);
  // The device list: the remembered checked rows, shown before any worker starts.
  void ShowRememberedDevices();
  // The rows after a search (`found`; none: the rows as they are), then each row's state.
  static void FollowFoundDevices(Shared& shared, const std::vector<FoundEmulator>* found);
  // After each connection of the window's client: its device's row, state and selection.
  static void NoteWindowConnection(Shared& shared, AdbClient& adb, bool connected);
  // Writes the list's rows and selection into the window, again while they change meanwhile.
  static void PublishDevices(Shared& shared);
  // Connects a checked device through its own client, with the wait for a starting one.
  static void ConnectCheckedDevice(Shared& shared, const std::string& address);
  // What follows checks changed by the user: the set saved, connections started or ended.
  void FollowChecks(const std::vector<std::string>& checked, const std::vector<std::string>& unchecked);
  // Lets go of the device clients (their interpreters end with their last holder).
  void EndDeviceClients();
  std::string ScriptFolder() const;
  void FillCommandTree();
  std::string EditorText();
  void SetEditorText(const std::string& gbk);
  void InsertEditorText(const std::string& gbk);
  // The caret's line (GBK): whole, with its line end, or only what stands before the caret.
  std::string CaretLineText(bool beforeCaretOnly);
  void LoadScriptFile(const std::string& path);
  // Status panel 2: "当前脚本：" + the file's name ("新脚本" without one), "*" while the text
  // has changed since it was loaded or saved.
  void ShowFileState();
  // The editor's text as it now is counts as saved.
  void MarkEditorSaved();
  void NoteSavedInLibrary(const std::string& path);
  std::string DevicePointText(int x, int y) const;
  // Cuts the rectangle between two device pixels out of the last capture into a new file and
  // writes the line that taps it, with an area around it when `withArea`.
  void CutTemplate(DevicePoint from, DevicePoint to, bool withArea = false);

  std::shared_ptr<Shared> shared_;
  WindowHooks hooks_;
  std::string currentScriptPath_;  // the open script file; UI thread only
  int pressX_ = 0;                 // where the thumbnail was pressed; UI thread only
  int pressY_ = 0;
  int largePressX_ = 0;            // the large view's press: UI thread only
  int largePressY_ = 0;
  ColourPattern pickedColours_;    // the colour pattern Alt-clicks are picking; UI thread only
  std::pair<int, int> pickedOrigin_;  // its first point's device pixel
  bool cleanedUp_ = false;
};

// How far the area a Ctrl+Shift-drag writes reaches beyond the cut, in device pixels.
inline constexpr int kPickedAreaMargin = 40;

// The emulator table: the box's first rows, in order, and the address each connects to.
struct EmulatorRow {
  const char* text;
  const char* address;
};
const std::vector<EmulatorRow>& EmulatorRows();

// The address the reconnect button connects to for the text of the chosen emulator: the
// table's address for its three emulators, any other text (the empty one too) unchanged.
std::string EmulatorAddress(const std::string& itemText);

// The box's item of a found emulator: its brand, a blank and its address; the address alone
// when no brand is known.
std::string FoundEmulatorItemText(const FoundEmulator& emulator);

// The script folder: the program's folder with "Wexil" appended.
std::string ScriptFolderOf(const ProgramPaths& paths);

// The texts of the menus' notices and of the about window.
std::string SettingsNoticeText();
std::string HelpNoticeText();
std::string AboutText();

}  // namespace lingqiao::ui
