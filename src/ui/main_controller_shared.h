// What the controller shares with its worker threads. The workers hold it by shared_ptr, so
// it lives as long as the last of them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/reporter.h"
#include "engine/script_line.h"
#include "ui/device_list_shared.h"
#include "ui/main_controller.h"
#include "ui/main_view.h"
#include "platform/script_files.h"
#include "ui/script_library.h"
#include "ui/settings.h"
#include "ui/thumbnail_points.h"

namespace lingqiao::ui {

// The engine's reports, written into the window's controls with the panels' prefixes; the
// thumbnail also keeps the picture it shows, for the coordinate picking and the templates cut
// from it in the large view, which shows each capture too.
class ViewReporter : public Reporter {
 public:
  explicit ViewReporter(MainView& view) : view_(view) {}
  void AppendOutput(const std::string& line) override;
  void ShowStatus(const std::string& text) override;
  void ShowRunState(const std::string& text) override;
  void RefreshThumbnail(AdbClient& adb) override;
  PictureSize LastPictureSize() const;
  // The bytes of the last capture, as the thumbnail and the large view show them.
  std::string LastPicture() const;
  // A status that holds only while some work goes: EndBusyStatus puts back the status it
  // covered, unless another status has come since.
  void ShowBusyStatus(const std::string& text);
  void EndBusyStatus(const std::string& text);

 private:
  MainView& view_;
  std::mutex statusMutex_;
  std::string lastStatus_;
  std::string statusBeforeBusy_;
  mutable std::mutex pictureMutex_;
  std::string pictureBytes_;
};

// Clears a busy flag when the work it marks ends, however it ends.
class BusyFlag {
 public:
  explicit BusyFlag(std::atomic<bool>& flag) : flag_(flag) {}
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

struct MainController::Shared {
  Shared(MainView& v, std::shared_ptr<AdbClient> a, ProgramPaths p)
      : view(v), reporter(v), adb(std::move(a)), paths(std::move(p)), settings(SettingsFileIn(paths.programFolder)) {
    settings.Load();
  }

  MainView& view;
  ViewReporter reporter;
  std::shared_ptr<AdbClient> adb;  // UI thread; each worker takes its own copy at its start
  const ProgramPaths paths;
  // lingqiao.ini beside the program, read once at the start.
  Settings settings;

  // One device operation at a time on the one client: the start-up's adb steps, a
  // connection, a thumbnail refresh, a whole run. Held by the thread doing it.
  std::mutex deviceMutex;
  int startAttempts = 0;  // the start attempt counter; under deviceMutex

  // The last connection's outcome: a run without a device fails at its first line.
  std::atomic<bool> connected{false};
  std::atomic<bool> running{false};
  std::atomic<bool> refreshing{false};
  std::atomic<bool> searching{false};
  // The emulator search and what it found last, for the reconnect button's mapping.
  std::mutex emulatorsMutex;
  EmulatorFinder findEmulators;
  std::vector<FoundEmulator> found;
  ReadinessProbe readinessProbe;  // none: adb's server's answers
  // The emulator the reconnect button asked for, from the press to the end of its connection;
  // and the one a connection is being made to (the start-up's too). Empty: none.
  std::string reconnectTo;
  std::string connectingTo;
  // Told, under deviceMutex, when a connection has ended: a run asked for meanwhile waits
  // for it.
  std::condition_variable_any connectionEnded;
  StopFlag stop{false};
  // 停止 while a connection waits for a starting emulator (the start-up's, the reconnect
  // button's) ends that wait, run or no run.
  std::atomic<bool> connecting{false};
  StopFlag connectStop{false};

  // The library list's rows. Held by the worker that reads the script folder and changes the
  // list after it (start-up, the watch), never by the UI thread, which the list's changes wait
  // for.
  std::mutex libraryMutex;
  ScriptLibrary library;
  // The watch on the script folder: made once on the UI thread, woken from it after a save.
  std::shared_ptr<FolderWatch> libraryWatch;

  // The device list (群控): its rows, and the clients of the devices it connected.
  DeviceListShared devices;

  std::mutex workersMutex;
  std::condition_variable workersDone;
  int workers = 0;
  int watchers = 0;  // the library's watch, which runs until it is stopped
};

}  // namespace lingqiao::ui
