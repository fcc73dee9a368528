#include "device/adb_client.h"

#include <cctype>
#include <utility>

#include "platform/console_command.h"
#include "platform/console_text.h"
#include "platform/path.h"
#include "platform/file_system.h"
#include "device/quoting.h"

namespace lingqiao {
namespace {

constexpr int kDefaultPauseMs = 100;
constexpr int kConnectAttempts = 10;
// A cold adb server takes seconds to come up on Windows.
constexpr uint64_t kServerStartLimitMs = 10000;
// With the version command done and no version line, the interpreter sits at its prompt.
constexpr uint64_t kPromptQuietMs = 2000;

bool EndsWithPrompt(const std::string& text) {
  return !text.empty() && text.back() == '>';
}

// The prompt the interpreter shows while its current folder is `folder` (which ends in a
// separator, as FolderOf gives it): the folder without that separator, then ">".
size_t CountPrompts(const std::string& text, const std::string& folder) {
  if (folder.empty()) return 0;
  const std::string bare = folder.substr(0, folder.size() - 1);
  // A root keeps its separator in the prompt: "/>" or "C:\>".
  const bool root = bare.empty() || bare.back() == ':';
  const std::string prompt = (root ? folder : bare) + ">";
  size_t count = 0;
  for (size_t pos = 0; (pos = text.find(prompt, pos)) != std::string::npos; pos += prompt.size())
    ++count;
  return count;
}

}  // namespace

AdbClient::AdbClient() : AdbClient(MakeRealClock()) {}

AdbClient::AdbClient(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), console_(std::make_unique<ConsoleCommand>(clock_)) {}

AdbClient::AdbClient(std::unique_ptr<Console> console, std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), console_(std::move(console)) {}

AdbClient::~AdbClient() {
  if (!pullFolder_.empty()) RemoveFolder(pullFolder_);
}

std::string AdbClient::DeviceHead(const std::string& program) const {
  return program + " -s " + QuoteForInterpreter(settings_.deviceAddress);
}

bool AdbClient::WriteFolderChange(std::string_view adbPath) {
  bool written = true;
  // Only a path with a drive has one to switch to.
  if (adbPath.size() >= 2 && adbPath[1] == ':' && std::isalpha(static_cast<unsigned char>(adbPath[0]))) {
    written = console_->Write(adbPath.substr(0, 2));
    clock_->Sleep(50);
  }
  written = console_->Write("cd " + FolderOf(adbPath)) && written;
  clock_->Sleep(50);
  return written;
}

bool AdbClient::EnterAdbFolder(std::string_view adbPath) {
  settings_.adbFileName = FileNameOf(adbPath);
  settings_.adbName = FileStemOf(adbPath);
  settings_.adbPath = std::string(adbPath);
  consoleAdbPath_ = std::string(adbPath);
  // A fresh interpreter is moved into the folder just below; nothing to replay.
  if (!console_->IsRunning() && console_->Restart()) ++consoleRestarts_;
  // What an earlier attempt left in the pipe must not be taken for this one's answer.
  console_->Read();
  return WriteFolderChange(adbPath);
}

bool AdbClient::EnsureConsole() {
  if (console_->IsRunning()) return true;
  // The interpreter has ended (killed, or an "exit" run through it). Left so, every later
  // operation would write nowhere while the runner counts each line as done.
  if (!console_->Restart()) return false;
  ++consoleRestarts_;
  if (consoleAdbPath_.empty()) return true;
  WriteFolderChange(consoleAdbPath_);
  // The new interpreter's greeting and the folder change's prompt come before the next
  // command is written, so that they are not taken for its answer.
  const std::string folder = FolderOf(consoleAdbPath_);
  const uint64_t start = clock_->TickCount();
  std::string output;
  while (clock_->TickCount() - start < kPromptQuietMs) {
    output += console_->Read();
    if (EndsWithPrompt(output) && CountPrompts(output, folder) >= 1) break;
    if (!console_->IsRunning()) return false;
    clock_->Sleep(10);
  }
  return console_->IsRunning();
}

void AdbClient::EndConsole() { console_->EndForGood(); }

int AdbClient::ConsoleRestarts() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return consoleRestarts_;
}

bool AdbClient::UseStartedServer(std::string_view adbPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The server is one for every adb program talking to its port; another client has started
  // it, so what is left for this one is to name adb as that client does.
  return EnterAdbFolder(adbPath);
}

bool AdbClient::StartServer(std::string_view adbPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string folder = FolderOf(adbPath);
  EnterAdbFolder(adbPath);
  console_->Write(settings_.adbName + " start-server");
  clock_->Sleep(kDefaultPauseMs);
  console_->Write(settings_.adbName + " version");
  clock_->Sleep(kDefaultPauseMs);
  // Read on until the version line is there, or the interpreter has finished the version
  // command without it: then the prompt of the adb folder has come back after the folder
  // change, the server start and the version (or, where the folder change failed, the
  // interpreter has sat quiet at some prompt for a while).
  const uint64_t start = clock_->TickCount();
  std::string output;
  uint64_t quietSince = start;
  for (;;) {
    const std::string more = console_->Read();
    const uint64_t now = clock_->TickCount();
    if (!more.empty()) quietSince = now;
    output += more;
    if (output.find("Android Debug Bridge version") != std::string::npos) {
      NoteVersionClash(output);
      return true;
    }
    if (!console_->IsRunning()) return false;
    if (EndsWithPrompt(output) &&
        (CountPrompts(output, folder) >= 3 || now - quietSince >= kPromptQuietMs))
      return false;
    if (now - start >= kServerStartLimitMs) return false;
    clock_->Sleep(50);
  }
}

std::string AdbClient::RunAdbCommand(std::string_view commandLine, std::optional<int> pauseMs,
                                     std::string* output) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  EnsureConsole();
  // Late output of earlier commands is dropped here; the answer is all that comes after.
  console_->Read();
  // The interpreter would cut such a line short or wait for its end for ever; the console
  // refuses it, and the count lets the caller fail the script line that made it.
  if (!FitsConsoleLine(commandLine)) ++refusedLines_;
  // An interpreter that ended just now has not run the line: once more, in a new one.
  if (!console_->Write(commandLine) && !console_->IsRunning() && EnsureConsole())
    console_->Write(commandLine);
  const int pause = pauseMs.value_or(kDefaultPauseMs);
  clock_->Sleep(pause);
  std::string result = console_->Read(pause);
  NoteVersionClash(result);
  if (output) *output = result;
  return result;
}

bool AdbClient::Connect(std::string& errorText) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string out = RunAdbCommand(settings_.adbName + " connect " +
                                         QuoteForInterpreter(settings_.deviceAddress));
  // adb says "connected to" the first time and "already connected to" from then on; only the
  // second proves the connection was there before this command.
  if (out.find("already") != std::string::npos) return true;
  errorText = out;
  return false;
}

void AdbClient::NoteVersionClash(const std::string& output) {
  if (output.find("doesn't match this client") != std::string::npos) versionClashOutput_ = output;
}

std::string AdbClient::TakeVersionClashOutput() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return std::exchange(versionClashOutput_, std::string());
}

void AdbClient::SetConnectionHandler(ConnectionHandler handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  connectionHandler_ = std::move(handler);
}

CommandSent AdbClient::ConnectForCommand() {
  std::string answer;
  const bool wasThere = Connect(answer);
  return AskConnectionHandler(wasThere, answer);
}

CommandSent AdbClient::AskConnectionHandler(bool wasThere, const std::string& answer) {
  if (!connectionHandler_ || inConnectionHandler_) return {};
  // The handler may run device commands of its own; they must not call it again.
  struct Inside {
    bool& flag;
    explicit Inside(bool& f) : flag(f) { flag = true; }
    ~Inside() { flag = false; }
  } inside(inConnectionHandler_);
  return connectionHandler_(wasThere, answer);
}

bool AdbClient::Connect() {
  std::string ignored;
  return Connect(ignored);
}

bool AdbClient::ConnectDevice() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
    clock_->Sleep(kDefaultPauseMs);
    if (Connect()) return true;
  }
  return false;
}

std::string AdbClient::GetDeviceState() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string out = RunAdbCommand(DeviceHead(settings_.adbName) + " get-state");
  // adb answers at once from its server; the pause is only a first look.
  for (const uint64_t start = clock_->TickCount();
       !EndsWithPrompt(out) && clock_->TickCount() - start < kPromptQuietMs && console_->IsRunning();) {
    clock_->Sleep(20);
    out += console_->Read();
  }
  // The first line is the interpreter's echo of the command.
  const std::string answer = RemoveLine(out, 1);
  for (const char* state : {"unauthorized", "offline", "device"}) {
    if (answer.find(state) != std::string::npos) return state;
  }
  return {};
}

std::string AdbClient::GetAdbFileName() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return settings_.adbFileName;
}

std::string AdbClient::GetAdbPath() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return settings_.adbPath;
}

void AdbClient::SetDeviceAddress(std::string_view address) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  settings_.deviceAddress = std::string(address);
}

std::string AdbClient::GetDeviceAddress() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return settings_.deviceAddress;
}

std::string AdbClient::PullFolder() const {
  std::lock_guard<std::mutex> lock(pullFolderMutex_);
  return pullFolder_;
}

std::string AdbClient::EnsurePullFolder() {
  std::lock_guard<std::mutex> lock(pullFolderMutex_);
  if (pullFolder_.empty()) pullFolder_ = MakeUniqueFolder(TempFolder(), "lingqiao-");
  return pullFolder_.empty() ? TempFolder() : pullFolder_;
}

}  // namespace lingqiao
