// What the device shows: screenshots and UI dumps come back as pulled files, which are
// watched for in this client's own folder until they are whole.
#include "device/adb_client.h"

#include <algorithm>

#include "device/adb_output.h"
#include "platform/file_system.h"
#include "device/quoting.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

constexpr int kDefaultTimeoutMs = 3000;
constexpr int kPollMs = 100;
constexpr char kDeviceShot[] = "/sdcard/jt.png";
constexpr char kDeviceDump[] = "/sdcard/ui.xml";
// Late copies tracked at most; an older one still to come goes with the folder.
constexpr size_t kMostLateCopies = 64;

}  // namespace

std::string AdbClient::FetchDeviceFile(const std::string& makeLine, const std::string& remotePath,
                                       const std::string& localName, std::optional<int> timeoutMs,
                                       bool (*isWhole)(std::string_view)) {
  SweepLateCopies();
  const std::string name = FreshLocalName(localName);
  const std::string local = EnsurePullFolder() + name;
  RunAdbCommand(makeLine);
  DeleteFileAt(local);
  clock_->Sleep(kPollMs);
  RunAdbCommand(DeviceHead(settings_.adbFileName) + " pull " + remotePath + " " +
                QuoteForInterpreter(local));
  const uint64_t start = clock_->TickCount();
  const uint64_t limit = static_cast<uint64_t>(timeoutMs.value_or(kDefaultTimeoutMs));
  // adb writes the copy as it receives it: a file that exists may still be partial, so it is
  // taken only once it is whole, and given up when it is not by the time-out.
  for (;;) {
    if (clock_->TickCount() - start > limit) {
      // The pull goes on in the interpreter, and its copy may come while the next fetch waits
      // for its own: under the same name it would be taken for the newer screen.
      lateCopies_.push_back({name, isWhole});
      if (lateCopies_.size() > kMostLateCopies) lateCopies_.erase(lateCopies_.begin());
      return {};
    }
    if (FileExists(local)) {
      std::string bytes = ReadWholeFile(local);
      if (isWhole(bytes)) {
        DeleteFileAt(local);
        return bytes;
      }
    }
    clock_->Sleep(kPollMs);
  }
}

std::string AdbClient::FreshLocalName(const std::string& localName) const {
  const auto late = [this](const std::string& name) {
    return std::any_of(lateCopies_.begin(), lateCopies_.end(),
                       [&](const LateCopy& copy) { return copy.name == name; });
  };
  if (!late(localName)) return localName;
  const size_t dot = localName.rfind('.');
  const std::string stem = localName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : localName.substr(dot);
  for (int n = 1;; ++n) {
    std::string name = stem + "-" + std::to_string(n) + extension;
    if (!late(name)) return name;
  }
}

void AdbClient::SweepLateCopies() {
  if (lateCopies_.empty()) return;
  const std::string folder = EnsurePullFolder();
  // A copy found whole has had its pull finish, so nothing writes under its name again; one
  // not there yet or still partial is deleted as far as it can be and looked for next time.
  std::erase_if(lateCopies_, [&](const LateCopy& copy) {
    const std::string path = folder + copy.name;
    if (!FileExists(path)) return false;
    const bool whole = copy.isWhole(ReadWholeFile(path));
    return DeleteFileAt(path) && whole;
  });
}

std::string AdbClient::CaptureScreen(std::optional<int> timeoutMs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return FetchDeviceFile(DeviceHead(settings_.adbName) + " shell screencap -p " + kDeviceShot,
                         kDeviceShot, "jt.png", timeoutMs, IsWholePng);
}

std::string AdbClient::DumpUi(std::optional<int> timeoutMs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return FetchDeviceFile(DeviceHead(settings_.adbName) + " shell uiautomator dump " + kDeviceDump,
                         kDeviceDump, "ui.xml", timeoutMs, IsWholeUiDump);
}

bool AdbClient::TapText(std::string_view text, CommandSent* tap) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  TapPoint p{};
  if (!FindTextCentre(DumpUi(), text, p)) return false;
  CommandSent sent = Tap(std::to_string(p.x), std::to_string(p.y));
  const bool tapped = sent.sent;
  if (tap != nullptr) *tap = std::move(sent);
  return tapped;
}

}  // namespace lingqiao
