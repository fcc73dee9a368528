#include "engine/startup.h"

#include <charconv>

#include "device/adb_client.h"
#include "device/adb_output.h"
#include "device/emulator_discovery.h"
#include "device/emulator_probe.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "engine/reporter.h"

namespace lingqiao {

std::string DefaultAdbPath() {
  return JoinPath(JoinPath(ProgramFolder(), "Orvane"), AdbProgramFileName());
}

AdbChoice ChooseAdb(std::string_view besideProgram, const AdbLookup& lookup) {
  const std::string beside(besideProgram);
  if (lookup.isFile(beside)) return {AdbChoice::Where::kBesideProgram, beside};
  const std::string_view name = AdbProgramFileName();
  std::string_view folders = lookup.pathVariable;
  while (!folders.empty()) {
    const size_t end = std::min(folders.find(lookup.pathListSeparator), folders.size());
    std::string folder(folders.substr(0, end));
    folders.remove_prefix(std::min(end + 1, folders.size()));
    // Windows keeps quotes around folders with a list separator in them.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    // An empty entry means the current folder, which is no place to take a program from.
    if (folder.empty()) continue;
    const std::string candidate = JoinPath(folder, name);
    if (lookup.isFile(candidate)) return {AdbChoice::Where::kOnPath, candidate};
  }
  if (!lookup.sdkFolder.empty()) {
    const std::string candidate = JoinPath(lookup.sdkFolder, name);
    if (lookup.isFile(candidate)) return {AdbChoice::Where::kInSdk, candidate};
  }
  return {AdbChoice::Where::kNowhere, beside};
}

std::string AdbChoiceLine(const AdbChoice& choice, std::string_view besideProgram) {
  const std::string beside(besideProgram);
  switch (choice.where) {
    case AdbChoice::Where::kBesideProgram:
      return {};
    case AdbChoice::Where::kOnPath:
      return "未找到 " + beside + "，改用 PATH 中的 ADB：" + choice.path;
    case AdbChoice::Where::kInSdk:
      return "未找到 " + beside + "，改用 Android SDK 中的 ADB：" + choice.path;
    case AdbChoice::Where::kNowhere:
      break;
  }
  const std::string folder = FolderOf(beside);
  const bool windows = AdbProgramFileName() == "adb.exe";
  return "未找到ADB程序：请把 " + std::string(AdbProgramFileName()) +
         (windows ? "（连同 AdbWinApi.dll，均在 Google 的 Android SDK Platform-Tools 里）" : "") + "放进 " +
         (folder.empty() ? beside : folder) + "，或把 adb 所在的文件夹加入 PATH";
}

std::string LocateAdb(Reporter& reporter, std::string_view besideProgram, const AdbLookup& lookup) {
  const AdbChoice choice = ChooseAdb(besideProgram, lookup);
  const std::string line = AdbChoiceLine(choice, besideProgram);
  if (!line.empty()) reporter.AppendOutput(line);
  return choice.path;
}

std::optional<AdbVersionClash> FindAdbVersionClash(std::string_view output) {
  // adb 1.0.36 to 1.0.41 all print it so: "adb server version (36) doesn't match this
  // client (41); killing...".
  constexpr std::string_view kServer = "adb server version (";
  constexpr std::string_view kClient = ") doesn't match this client (";
  const size_t at = output.find(kServer);
  if (at == std::string_view::npos) return std::nullopt;
  const char* first = output.data() + at + kServer.size();
  const char* last = output.data() + output.size();
  AdbVersionClash clash;
  auto [afterServer, ec1] = std::from_chars(first, last, clash.server);
  if (ec1 != std::errc() || std::string_view(afterServer, last - afterServer).substr(0, kClient.size()) != kClient)
    return std::nullopt;
  auto [afterClient, ec2] = std::from_chars(afterServer + kClient.size(), last, clash.client);
  if (ec2 != std::errc() || afterClient == last || *afterClient != ')') return std::nullopt;
  return clash;
}

std::string AdbVersionClashLine(const AdbVersionClash& clash) {
  return "ADB服务的版本（" + std::to_string(clash.server) + "）与本程序所用的ADB（" +
         std::to_string(clash.client) +
         "）不同，ADB服务已被重启：另一个程序（常是模拟器自带的ADB）在用另一版本的ADB。"
         "请各处使用同一个ADB（把同一个 adb 复制到那个程序的 adb 处），或关闭那个程序";
}

namespace {

// One line about a clash the client saw since the last look.
void TellAboutVersionClash(AdbClient& adb, Reporter& reporter) {
  if (const auto clash = FindAdbVersionClash(adb.TakeVersionClashOutput())) {
    reporter.AppendOutput(AdbVersionClashLine(*clash));
  }
}

}  // namespace

bool StartAdb(AdbClient& adb, Reporter& reporter, std::string_view adbPath, int& attempts) {
  while (attempts <= 1) {
    reporter.AppendOutput("正在开启ADB服务");
    const bool started = adb.StartServer(adbPath);
    TellAboutVersionClash(adb, reporter);
    if (started) {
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
  void ShowStatus(const std::string& text) override { inner_.ShowStatus(text); }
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

bool IsGone(DeviceReadiness readiness) {
  return readiness == DeviceReadiness::kGone || readiness == DeviceReadiness::kRefused;
}

DeviceReadiness ReadinessFromAnswers(std::string_view devices, const std::string& serial,
                                     std::string_view getpropExchange) {
  std::string state;
  bool listed = false;
  for (const AdbDeviceEntry& entry : ParseAdbDevices(devices)) {
    if (entry.serial != serial) continue;
    listed = true;
    state = entry.state;
  }
  if (!listed) return DeviceReadiness::kGone;
  // "connecting" and "authorizing" come before "offline" in newer servers.
  if (state == "offline" || state == "connecting" || state == "authorizing") return DeviceReadiness::kOffline;
  if (state != "device") return DeviceReadiness::kUnknown;
  // The server's OKAY to the transport, its OKAY to the shell, then the shell's raw output.
  constexpr std::string_view kBothOkay = "OKAYOKAY";
  if (getpropExchange.substr(0, kBothOkay.size()) != kBothOkay) return DeviceReadiness::kUnknown;
  std::string_view value = getpropExchange.substr(kBothOkay.size());
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
  return value == "1" ? DeviceReadiness::kReady : DeviceReadiness::kBooting;
}

std::string DeviceGoneText(const std::string& serial, DeviceReadiness readiness, std::string_view adbSaid) {
  std::string text = "模拟器 " + serial + " 已断开：" +
                     (readiness == DeviceReadiness::kRefused
                          ? "adb 的设备列表中它为 offline，而它的端口上已没有程序在监听（连接被拒绝）"
                          : "adb 的设备列表中已没有它");
  if (!adbSaid.empty()) text += "；adb：" + std::string(adbSaid);
  return text;
}

namespace {

// adb's server answers from memory; the device's shell in a few milliseconds.
constexpr int kServerConnectMs = 300, kServerAnswerMs = 2000;
// Windows tries a refused connection again for up to two seconds before it says so.
constexpr int kRefusalMs = 3000;

// adb's server keeps a TCP emulator it lost for a minute, offline, while it tries to connect
// again: where nothing listens at the emulator's port any more, it is gone, not starting.
DeviceReadiness OfflineOrRefused(const std::string& serial) {
  const int port = LocalPortOfSerial(serial);
  if (port > 0 && LocalPortState(port, kRefusalMs) == PortState::kRefused) return DeviceReadiness::kRefused;
  return DeviceReadiness::kOffline;
}

// adb's server's device list, asked directly.
bool AskDeviceList(int serverPort, std::string& devices) {
  const auto whole = [](std::string_view answer) {
    std::string text;
    return answer.substr(0, 4) == "FAIL" || ReadAdbHostAnswer(answer, text);
  };
  const std::vector<std::string> listed = ExchangeWithLocalPorts(
      {PortRequest{serverPort, AdbHostRequest("host:devices"), whole, {}}}, kServerConnectMs, kServerAnswerMs);
  return !listed.empty() && ReadAdbHostAnswer(listed[0], devices);
}

}  // namespace

ReadinessProbe AdbServerOfflineProbe(int serverPort) {
  return [serverPort](const std::string& serial) {
    std::string devices;
    if (!AskDeviceList(serverPort, devices)) return DeviceReadiness::kUnknown;
    const DeviceReadiness listed = ReadinessFromAnswers(devices, serial, {});
    if (listed == DeviceReadiness::kOffline) return OfflineOrRefused(serial);
    return listed == DeviceReadiness::kGone ? DeviceReadiness::kGone : DeviceReadiness::kUnknown;
  };
}

ReadinessProbe AdbServerReadinessProbe(int serverPort) {
  return [serverPort](const std::string& serial) {
    std::string devices;
    if (!AskDeviceList(serverPort, devices)) return DeviceReadiness::kUnknown;
    if (ReadinessFromAnswers(devices, serial, "OKAYOKAY1") != DeviceReadiness::kReady) {
      const DeviceReadiness listed = ReadinessFromAnswers(devices, serial, {});
      return listed == DeviceReadiness::kOffline ? OfflineOrRefused(serial) : listed;
    }
    // The shell request follows the transport's OKAY; the shell's output ends when the server
    // closes the connection.
    const std::vector<std::string> shell = ExchangeWithLocalPorts(
        {PortRequest{serverPort, AdbHostRequest("host:transport:" + serial), [](std::string_view) { return false; },
                     AdbHostRequest("shell:getprop sys.boot_completed")}},
        kServerConnectMs, kServerAnswerMs);
    return ReadinessFromAnswers(devices, serial, shell.empty() ? std::string_view() : shell[0]);
  };
}

ReadyWait DefaultReadyWait(std::function<bool()> stopped) {
  ReadyWait wait;
  wait.probe = AdbServerReadinessProbe(DefaultAdbServerPort());
  wait.offlineProbe = AdbServerOfflineProbe(DefaultAdbServerPort());
  wait.stopped = std::move(stopped);
  return wait;
}

ReadyWaitResult WaitUntilReady(AdbClient& adb, Reporter& reporter, const ReadyWait& wait, std::string_view adbSaid) {
  using End = ReadyWaitResult::End;
  if (!wait.probe) return {};
  const std::string serial = adb.GetDeviceAddress();
  DeviceReadiness readiness = wait.probe(serial);
  // Gone is gone at once: the minute adb's server keeps a lost emulator offline would only
  // end in "ready" when the server gives up on it.
  if (IsGone(readiness)) return {End::kGone, DeviceGoneText(serial, readiness, adbSaid)};
  if (readiness != DeviceReadiness::kOffline && readiness != DeviceReadiness::kBooting) return {};
  reporter.AppendOutput(readiness == DeviceReadiness::kOffline ? "模拟器尚未就绪（offline），等待…"
                                                               : "模拟器正在启动，等待…");
  Clock& clock = adb.GetClock();
  const uint64_t start = clock.TickCount();
  const std::string seconds = std::to_string((wait.limitMs + 999) / 1000);
  for (;;) {
    if (wait.stopped && wait.stopped()) {
      reporter.AppendOutput("已停止等待模拟器");
      return {End::kStopped, "已停止等待模拟器"};
    }
    if (clock.TickCount() - start >= static_cast<uint64_t>(wait.limitMs)) {
      const std::string state = readiness == DeviceReadiness::kOffline ? "仍为 offline" : "sys.boot_completed 不为 1";
      reporter.AppendOutput("模拟器在 " + seconds + " 秒内未就绪（" + state + "），不再等待");
      return {End::kTimedOut, "模拟器 " + serial + " 在 " + seconds + " 秒内未就绪（" + state + "）"};
    }
    clock.Sleep(wait.pollMs);
    readiness = wait.probe(serial);
    if (IsGone(readiness)) {
      reporter.AppendOutput(readiness == DeviceReadiness::kRefused
                                ? "模拟器已断开（它的端口上已没有程序在监听），不再等待"
                                : "模拟器已断开（adb 的设备列表中已没有它），不再等待");
      return {End::kGone, DeviceGoneText(serial, readiness, adbSaid)};
    }
    // adb's server not answering leaves nothing to wait for.
    if (readiness == DeviceReadiness::kReady || readiness == DeviceReadiness::kUnknown) break;
  }
  reporter.AppendOutput("模拟器已就绪");
  return {};
}

bool ConnectToEmulator(AdbClient& adb, Reporter& reporter, std::string_view address, const ReadyWait& wait) {
  // A handler left by an earlier connection must not wait inside this one's attempts.
  adb.SetConnectionHandler(nullptr);
  adb.SetDeviceAddress(address);
  bool connected = adb.ConnectDevice();
  ReadyWaitResult ready;
  // An emulator that has not answered adb's handshake yet keeps adb's connect waiting beyond
  // the attempts; adb's server knows it as offline, and it is waited for as a starting one.
  // One that adb keeps offline though nothing listens at its port any more is gone.
  if (!connected && wait.probe) {
    const DeviceReadiness readiness = wait.probe(adb.GetDeviceAddress());
    if (readiness == DeviceReadiness::kOffline) {
      ready = WaitUntilReady(adb, reporter, wait);
      connected = ready.Ready();
    } else if (readiness == DeviceReadiness::kRefused) {
      ready = {ReadyWaitResult::End::kGone, DeviceGoneText(adb.GetDeviceAddress(), readiness, {})};
    }
  } else if (connected) {
    ready = WaitUntilReady(adb, reporter, wait);
    connected = ready.Ready();
  }
  TellAboutVersionClash(adb, reporter);
  // adb says "already connected" to a device that has not allowed this computer as well;
  // every line would then count as done while nothing reaches the device.
  const bool unauthorized = connected && adb.GetDeviceState() == "unauthorized";
  connected = connected && !unauthorized;
  if (connected) {
    adb.SetConnectionHandler([&adb, &reporter, wait](bool wasThere, const std::string& adbAnswer) -> CommandSent {
      // A connection adb made anew may be to an emulator that starts again, or adb could not
      // make it; one it kept may be offline for now, or kept though the emulator is gone.
      if (wasThere && !(wait.offlineProbe && wait.offlineProbe(adb.GetDeviceAddress()) != DeviceReadiness::kUnknown)) {
        return {};
      }
      const ReadyWaitResult result = WaitUntilReady(adb, reporter, wait, AdbConnectComplaint(adbAnswer));
      if (result.Ready()) return {};
      return {false, result.problem};
    });
    reporter.AppendOutput("连接成功！");
    reporter.RefreshThumbnail(adb);
    reporter.ShowStatus("连接成功：" + adb.GetDeviceAddress());
    return true;
  }
  reporter.AppendOutput("连接模拟器端口：" + adb.GetDeviceAddress() + " 失败");
  if (ready.end == ReadyWaitResult::End::kGone) reporter.AppendOutput(ready.problem);
  if (unauthorized) {
    reporter.AppendOutput("模拟器未允许本机调试（unauthorized）：请在模拟器上允许USB调试，然后重新连接");
  }
  return false;
}

bool StartupAdbSteps(AdbClient& adb, Reporter& reporter, std::string_view adbPath,
                     int& attempts, std::string_view address, const ReadyWait& wait) {
  if (!StartAdb(adb, reporter, adbPath, attempts)) return false;
  return ConnectToEmulator(adb, reporter, address, wait);
}

}  // namespace lingqiao
