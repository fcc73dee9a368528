// The operations that act on the current device: input, apps, properties, files.
// Arguments are quoted so that each reaches adb, and the device's shell, as the one word
// intended; plain words stay as they are.
#include "device/adb_client.h"
#include "device/adb_output.h"
#include "device/quoting.h"
#include "platform/console_text.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// A large APK on a slow machine takes minutes; a device that never answers must not hold the
// run for ever.
constexpr uint64_t kInstallLimitMs = 10 * 60 * 1000;
constexpr int kAnswerPollMs = 50;

}  // namespace

CommandSent AdbClient::Tap(std::string_view x, std::string_view y) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CommandSent connected = ConnectForCommand();
  if (!connected.sent) return connected;
  RunAdbCommand(DeviceHead(settings_.adbName) + " shell input tap " + QuoteCoordinate(x) + " " +
                QuoteCoordinate(y));
  return {};
}

CommandSent AdbClient::Swipe(std::string_view x1, std::string_view y1, std::string_view x2,
                             std::string_view y2, int durationMs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CommandSent connected = ConnectForCommand();
  if (!connected.sent) return connected;
  RunAdbCommand(DeviceHead(settings_.adbName) + " shell input swipe " + QuoteCoordinate(x1) + " " +
                QuoteCoordinate(y1) + " " + QuoteCoordinate(x2) + " " + QuoteCoordinate(y2) + " " +
                std::to_string(durationMs));
  return {};
}

CommandSent AdbClient::KeyEvent(int keyCode) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // No connect comes first here; the handler still learns whether the emulator is there.
  CommandSent there = AskConnectionHandler(true, {});
  if (!there.sent) return there;
  RunAdbCommand(DeviceHead(settings_.adbName) + " shell input keyevent " + std::to_string(keyCode));
  return {};
}

CommandSent AdbClient::InputText(std::string_view text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CommandSent connected = ConnectForCommand();
  if (!connected.sent) return connected;
  RunAdbCommand(DeviceHead(settings_.adbName) + " shell input text " + QuoteDeviceWord(text));
  return {};
}

CommandSent AdbClient::InputTextByAdbKeyboard(std::string_view text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CommandSent connected = ConnectForCommand();
  if (!connected.sent) return connected;
  // The single quotes of the line are the device's; only a quote inside the text needs more.
  // Named by its address like every other device line: without it adb refuses the line when
  // two devices are connected, and with one emulator and a phone it picks either.
  RunAdbCommand(DeviceHead(settings_.adbName) + " shell am broadcast -a ADB_INPUT_TEXT --es msg " +
                QuoteForInterpreter("'" + EscapeInsideSingleQuotes(text) + "'"));
  return {};
}

bool AdbClient::InstallApk(std::string_view path, std::string& errorText, const std::atomic<bool>* stop) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The path is the PC's: adb pushes the file and quotes the device's copy itself. adb answers
  // once the push and the package manager are done, long after the pause; the marker echoed
  // after the command tells when its answer is whole.
  const std::string marker = "lingqiao-install-" + std::to_string(++installs_);
  std::string output = RunAdbCommand(DeviceHead(settings_.adbName) + " install -r " + QuoteForInterpreter(path) +
                                     " & echo " + marker);
  std::optional<std::string> answer = OutputBeforeMarker(output, marker);
  for (const uint64_t start = clock_->TickCount();
       !answer && console_->IsRunning() && !(stop != nullptr && stop->load()) &&
       clock_->TickCount() - start < kInstallLimitMs;
       answer = OutputBeforeMarker(output, marker)) {
    clock_->Sleep(kAnswerPollMs);
    output += console_->Read();
  }
  if (!answer) {
    errorText.clear();
    return false;
  }
  const InstallAnswer read = ReadInstallAnswer(NativeToGbk(*answer));
  if (read.installed) return true;
  errorText = read.text;
  return false;
}

bool AdbClient::ClearAppData(std::string_view package) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return Contains(RunAdbCommand(DeviceHead(settings_.adbFileName) + " shell pm clear " +
                                QuoteDeviceWord(package)),
                  "Success");
}

bool AdbClient::UninstallApp(std::string_view package) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return Contains(RunAdbCommand(DeviceHead(settings_.adbName) + " shell pm uninstall " +
                                QuoteDeviceWord(package)),
                  "Success");
}

bool AdbClient::StartActivity(std::string_view package, std::string_view activity) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string component = std::string(package) + "/" + std::string(activity);
  const std::string out = RunAdbCommand(DeviceHead("adb") + " shell am start -n " +
                                        QuoteDeviceWord(component));
  return Contains(RemoveLine(out, 1), "Starting");
}

}  // namespace lingqiao
