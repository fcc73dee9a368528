// An adb client for the fuzz targets: the recording console, the clock that does not wait,
// adb's names as after a server start, and the emulator at 127.0.0.1:6555. The device
// answers connections with "already connected" and, when given a UI dump, puts it where the
// client's pull of "/sdcard/ui.xml" would.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "device/adb_client.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/recording_console.h"
#include "engine/startup.h"

namespace lingqiao::fuzz {

class FuzzClient {
 public:
  FuzzClient() {
    auto owned = std::make_unique<RecordingConsole>([](const std::string& line) -> std::string {
      if (line.size() >= 8 && line.compare(line.size() - 8, 8, " version") == 0)
        return "Android Debug Bridge version 1.0.41\r\n";
      return {};
    });
    console_ = owned.get();
    adb_ = std::make_unique<AdbClient>(std::move(owned), std::make_shared<CountingClock>(false));
    adb_->StartServer(DefaultAdbPath());
    adb_->SetDeviceAddress("127.0.0.1:6555");
    console_->SetAnswerer([this](const std::string& line) { return Answer(line); });
  }

  AdbClient& adb() { return *adb_; }
  RecordingConsole& console() { return *console_; }
  // The dump that the next pull of the UI dump finds (none: the pull finds nothing).
  void SetUiDump(std::string dump) { dump_ = std::move(dump); }
  // Sets `stop` once `lines` more console lines have been written: a wait for a text that never
  // comes would otherwise poll through up to 2^31 ms of the clock that does not wait.
  void StopAfter(std::atomic<bool>* stop, int lines) {
    stop_ = stop;
    linesLeft_ = lines;
  }

 private:
  std::string Answer(const std::string& line) {
    if (stop_ != nullptr && --linesLeft_ <= 0) *stop_ = true;
    if (line.find(" connect ") != std::string::npos) return "already connected to 127.0.0.1:6555\r\n";
    if (line.find(" pull /sdcard/ui.xml ") != std::string::npos && !dump_.empty())
      WriteWholeFile(adb_->PullFolder() + "ui.xml", dump_);
    return {};
  }

  RecordingConsole* console_;
  std::unique_ptr<AdbClient> adb_;
  std::string dump_;
  std::atomic<bool>* stop_ = nullptr;
  int linesLeft_ = 0;
};

}  // namespace lingqiao::fuzz
