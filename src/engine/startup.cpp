#include "engine/startup.h"

#include "device/adb_client.h"
#include "device/file_system.h"
#include "engine/reporter.h"

namespace lingqiao {

std::string DefaultAdbPath() {
  const char sep = PathSeparator();
  return ProgramFolder() + sep + "Orvane" + sep + std::string(AdbProgramFileName());
}

bool StartAdb(AdbClient& adb, Reporter& reporter, std::string_view adbPath, int& attempts) {
  while (attempts <= 1) {
    reporter.AppendOutput("正在开启ADB服务");
    if (adb.StartServer(adbPath)) {
      reporter.AppendOutput("开启ADB服务成功，开始连接");
      return true;
    }
    reporter.AppendOutput("ADB开启失败");
    ++attempts;
  }
  return false;
}

namespace {

// Passes the output lines on and keeps them, for the clients that come after.
class KeepingReporter : public Reporter {
 public:
  KeepingReporter(Reporter& inner, std::vector<std::string>& kept) : inner_(inner), kept_(kept) {}
  void AppendOutput(const std::string& line) override {
    kept_.push_back(line);
    inner_.AppendOutput(line);
  }
  void ShowHint(const std::string& text) override { inner_.ShowHint(text); }
  void ShowRunState(const std::string& text) override { inner_.ShowRunState(text); }
  void RefreshThumbnail(AdbClient& adb) override { inner_.RefreshThumbnail(adb); }

 private:
  Reporter& inner_;
  std::vector<std::string>& kept_;
};

}  // namespace

bool SharedAdbStart::Start(AdbClient& adb, Reporter& reporter) {
  std::vector<std::string> lines;
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tried_) {
      tried_ = true;
      KeepingReporter keeping(reporter, lines_);
      started_ = StartAdb(adb, keeping, adbPath_, attempts_);
      return started_;
    }
    lines = lines_;
    started = started_;
  }
  // Outside the lock: the clients that come after take up adb side by side.
  if (lines.empty()) return false;
  const std::string last = lines.back();
  lines.pop_back();
  for (const std::string& line : lines) reporter.AppendOutput(line);
  if (started && !adb.UseStartedServer(adbPath_)) {
    // This client's own interpreter is not there to reach adb through.
    reporter.AppendOutput("ADB开启失败");
    return false;
  }
  reporter.AppendOutput(last);
  return started;
}

bool ConnectToEmulator(AdbClient& adb, Reporter& reporter, std::string_view address) {
  adb.SetDeviceAddress(address);
  bool connected = adb.ConnectDevice();
  // adb says "already connected" to a device that has not allowed this computer as well;
  // every line would then count as done while nothing reaches the device.
  const bool unauthorized = connected && adb.GetDeviceState() == "unauthorized";
  connected = connected && !unauthorized;
  if (connected) {
    reporter.AppendOutput("连接成功！");
    reporter.RefreshThumbnail(adb);
    reporter.ShowHint("连接成功：" + adb.GetDeviceAddress());
    return true;
  }
  reporter.AppendOutput("连接模拟器端口：" + adb.GetDeviceAddress() + " 失败");
  if (unauthorized) {
    reporter.AppendOutput("模拟器未允许本机调试（unauthorized）：请在模拟器上允许USB调试，然后重新连接");
  }
  return false;
}

bool StartupAdbSteps(AdbClient& adb, Reporter& reporter, std::string_view adbPath,
                     int& attempts, std::string_view address) {
  if (!StartAdb(adb, reporter, adbPath, attempts)) return false;
  return ConnectToEmulator(adb, reporter, address);
}

}  // namespace lingqiao
