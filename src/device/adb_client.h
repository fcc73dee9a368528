// The system's one way to the Android Debug Bridge: it turns each request into an adb
// command line, writes it into its hidden interpreter, waits a fixed pause and takes what
// has arrived. One lock keeps the operations of one client from overlapping; several
// clients (one per emulator) work side by side.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"

namespace lingqiao {

// Whether a device command went to its device: not when the connection made just before it
// found the device gone, or not ready in time; `problem` then says why (GBK).
struct CommandSent {
  bool sent = true;
  std::string problem;
};

class AdbClient {
 public:
  // The real interpreter and the real clock.
  AdbClient();
  // A given console and clock (recording console, counting clock).
  AdbClient(std::unique_ptr<Console> console, std::shared_ptr<Clock> clock);
  // A real interpreter whose pauses go through `clock`.
  explicit AdbClient(std::shared_ptr<Clock> clock);
  ~AdbClient();
  AdbClient(const AdbClient&) = delete;
  AdbClient& operator=(const AdbClient&) = delete;

  // Server and connection.
  bool StartServer(std::string_view adbPath);
  // For a client of an adb whose server another client has started already: takes adb's
  // names and moves the console into adb's folder as StartServer does, and starts nothing.
  // True when the lines reached the interpreter.
  bool UseStartedServer(std::string_view adbPath);
  bool ConnectDevice();
  bool Connect(std::string& errorText);
  // The current device's state as adb's server knows it: "device", "unauthorized" (the
  // device has not allowed this computer's key), "offline", or empty when adb gave no answer.
  std::string GetDeviceState();
  std::string GetAdbFileName() const;
  std::string GetAdbPath() const;
  void SetDeviceAddress(std::string_view address);
  std::string GetDeviceAddress() const;
  std::string RunAdbCommand(std::string_view commandLine, std::optional<int> pauseMs = std::nullopt,
                            std::string* output = nullptr);
  // How many command lines so far the interpreter could not take as written (longer than it
  // reads, or holding a NUL) and so never ran; the caller that wrote them tells its user.
  int RefusedLines() const { return refusedLines_.load(); }
  // What adb printed when it found its server to be of another version and killed it (the
  // server start's or a command's whole output), once; empty when that has not happened
  // since the last call.
  std::string TakeVersionClashOutput();
  // Called, under the client's lock, after the connect that comes before a device command,
  // with whether adb found the connection there already ("already connected") and, when it
  // did not, what adb answered: after a drop adb either connects the emulator again or keeps
  // it, offline until it answers, or the emulator is gone. The caller may wait there until
  // the emulator is ready; what it gives back decides whether the command is sent. A key
  // event, which connects nothing, asks it too, as if adb had found the connection there.
  // Empty: nothing is called, and every command is sent.
  using ConnectionHandler = std::function<CommandSent(bool wasThere, const std::string& adbAnswer)>;
  void SetConnectionHandler(ConnectionHandler handler);

  // Device commands. Those that connect first are not sent where the connection handler says
  // so, and say why.
  CommandSent Tap(std::string_view x, std::string_view y);
  CommandSent Swipe(std::string_view x1, std::string_view y1, std::string_view x2, std::string_view y2,
                    int durationMs);
  CommandSent KeyEvent(int keyCode);
  CommandSent InputText(std::string_view text);
  CommandSent InputTextByAdbKeyboard(std::string_view text);
  // Waits for adb's whole answer (the push and the package manager take seconds), while the
  // interpreter runs and `stop` (when given) is not raised, ten minutes at most. True when adb
  // said "Success"; otherwise `errorText` holds what adb said (ReadInstallAnswer), empty when
  // its answer did not come.
  bool InstallApk(std::string_view path, std::string& errorText, const std::atomic<bool>* stop = nullptr);
  bool ClearAppData(std::string_view package);
  bool UninstallApp(std::string_view package);
  bool StartActivity(std::string_view package, std::string_view activity);

  // Screen.
  std::string CaptureScreen(std::optional<int> timeoutMs = std::nullopt);
  std::string DumpUi(std::optional<int> timeoutMs = std::nullopt);
  // False when the text is not on the screen, or the tap was not sent (`tap` then says why).
  bool TapText(std::string_view text, CommandSent* tap = nullptr);

  // Ends the interpreter at once, with every program it is running (a hung adb), and starts it
  // no more: the operations still under way come out of it failing. Takes no lock, so that a
  // program ending under a worker still inside an operation can call it.
  void EndConsole();

  // How often this client has started its interpreter again after it had ended.
  int ConsoleRestarts() const;
  // The folder of this client's pulled files (with a trailing separator), made on first use
  // and removed with the client; empty before. Does not wait for an operation under way, so
  // that a program ending without its client can still remove the folder.
  std::string PullFolder() const;
  Clock& GetClock() { return *clock_; }

 private:
  struct Settings {
    std::string adbPath;
    std::string adbFileName;
    std::string adbName;
    std::string deviceAddress;
  };

  std::string DeviceHead(const std::string& program) const;  // program + " -s " + address
  // Sets adb's names from the path and writes the drive and folder change into the console.
  bool EnterAdbFolder(std::string_view adbPath);
  bool WriteFolderChange(std::string_view adbPath);
  // Starts the interpreter again when it has ended, back in the folder StartServer left it
  // in; false when it is not running and cannot be started.
  bool EnsureConsole();
  // Connect without the error text.
  bool Connect();
  // Connect before a device command, then the connection handler.
  CommandSent ConnectForCommand();
  // The connection handler, when there is one and it is not running already.
  CommandSent AskConnectionHandler(bool wasThere, const std::string& adbAnswer);
  void NoteVersionClash(const std::string& output);
  std::string EnsurePullFolder();
  // Deletes the local copy, asks for the device file, and waits until the copy is whole.
  std::string FetchDeviceFile(const std::string& makeLine, const std::string& remotePath,
                              const std::string& localName, std::optional<int> timeoutMs,
                              bool (*isWhole)(std::string_view));
  // A local name no earlier pull may still write to: `localName` itself, or with "-N" before
  // its extension while a copy under the plain name may still come late.
  std::string FreshLocalName(const std::string& localName) const;
  // Deletes the late copies that have come; forgets a name once its copy came whole.
  void SweepLateCopies();

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<Console> console_;
  Settings settings_;
  std::string consoleAdbPath_;  // the adb whose folder the interpreter was moved into
  int consoleRestarts_ = 0;
  int installs_ = 0;  // numbers the marker after each install
  std::atomic<int> refusedLines_{0};
  std::string versionClashOutput_;
  ConnectionHandler connectionHandler_;
  bool inConnectionHandler_ = false;
  mutable std::mutex pullFolderMutex_;  // pullFolder_ only
  std::string pullFolder_;
  // Local names of fetches that timed out: their pulls may still be running and write there.
  struct LateCopy {
    std::string name;
    bool (*isWhole)(std::string_view);
  };
  std::vector<LateCopy> lateCopies_;
};

}  // namespace lingqiao
