// The run command: the window's worker over one run session, and the stop.
#include "ui/main_controller.h"

#include <chrono>
#include <utility>

#include "device/adb_client.h"
#include "engine/run_session.h"
#include "platform/path.h"
#include "ui/main_controller_shared.h"

namespace lingqiao::ui {

namespace {

// The status while a run goes and the run button is pressed again; it goes with the run.
const std::string kRunningStatus = "脚本正在运行";

}  // namespace

void MainController::RunScriptCommand() {
  if (!shared_->adb) return;
  if (shared_->running.exchange(true)) {
    shared_->reporter.ShowBusyStatus(kRunningStatus);
    return;
  }
  shared_->stop = false;
  // The run goes over the text as it is now; later edits do not change it.
  std::string text = EditorText();
  // Picture files are looked for beside the script as it is saved now.
  RunSteps steps;
  steps.context.stop = &shared_->stop;
  steps.context.scriptFolder = FolderOf(currentScriptPath_);
  steps.context.programFolder = shared_->paths.programFolder;
  if (FastMode()) steps.pacing = Pacing::kCommandDone;
  RunSession session(*shared_->adb, shared_->reporter, std::move(steps));
  session.Begin();
  // A connection asked for before the run comes first: the run goes to that emulator.
  const std::string underWay = ConnectionUnderWay(*shared_);
  if (!underWay.empty()) AppendOutput("正在连接模拟器 " + underWay + "，连接结束后开始运行");
  const bool started = StartWorker([adb = shared_->adb, text = std::move(text),
                                    session = std::move(session)](Shared& shared) mutable {
    {
      BusyFlag busy(shared.running);
      std::unique_lock<std::mutex> lock(shared.deviceMutex);
      // A stop that comes meanwhile is not waited on for more than a moment.
      while (!ConnectionUnderWay(shared).empty() && !shared.stop) {
        shared.connectionEnded.wait_for(lock, std::chrono::milliseconds(100));
      }
      shared.reporter.ShowBusyStatus(kRunningStatus);
      const RunOutcome outcome = session.Run(text, shared.connected);
      // An emulator that went away is no longer connected: the next run says so at once.
      if (outcome.end == RunOutcome::End::kFailed && outcome.failure.kind == LineFailure::Kind::kDeviceGone) {
        shared.connected = false;
        shared.reporter.ShowStatus("连接失败：" + adb->GetDeviceAddress());
      }
    }
    // Once a new run may start, the status that one was going goes.
    shared.reporter.EndBusyStatus(kRunningStatus);
  });
  if (!started) shared_->running = false;
}

void MainController::StopScriptCommand() {
  if (shared_->running) shared_->stop = true;
  if (shared_->connecting) shared_->connectStop = true;
  shared_->connectionEnded.notify_all();
}

bool MainController::IsRunning() const { return shared_->running; }

}  // namespace lingqiao::ui
