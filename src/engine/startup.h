// The adb steps of the program's start, shared by the main window and lingqiao-run: two
// attempts at most to start the adb server, then the connection to an emulator.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

class AdbClient;
class Reporter;

// The address the start-up connects to: the first emulator of the table (天天模拟器).
inline constexpr std::string_view kDefaultEmulatorAddress = "127.0.0.1:6555";

// adb's file name on this platform: "adb.exe" on Windows, "adb" elsewhere.
std::string_view AdbProgramFileName();
// The adb kept beside the program: its folder + the separator + "Orvane" + the separator +
// AdbProgramFileName().
std::string DefaultAdbPath();

// Where else an adb may be when the one beside the program is missing: the folders of PATH,
// then the Android SDK's platform-tools in its default place (%LOCALAPPDATA%\Android\Sdk on
// Windows, ~/Android/Sdk elsewhere).
struct AdbLookup {
  std::string pathVariable;  // the PATH text
  char pathListSeparator = ':';
  std::string sdkFolder;     // platform-tools, without a trailing separator; empty: none
  std::function<bool(const std::string&)> isFile;
};
// The lookup of this system, from its environment.
AdbLookup SystemAdbLookup();

struct AdbChoice {
  enum class Where { kBesideProgram, kOnPath, kInSdk, kNowhere };
  Where where = Where::kNowhere;
  std::string path;  // the adb to start; the one beside the program when there is none
};
AdbChoice ChooseAdb(std::string_view besideProgram, const AdbLookup& lookup);

// The adb to start, said in one output line when it is not the one beside the program
// ("未找到 … 改用 …"), or, when there is none anywhere, where to put adb and the DLL it needs
// (the attempts that follow then fail as they always have).
std::string LocateAdb(Reporter& reporter, std::string_view besideProgram,
                      const AdbLookup& lookup = SystemAdbLookup());
std::string AdbChoiceLine(const AdbChoice& choice, std::string_view besideProgram);

// adb prints "adb server version (36) doesn't match this client (41); killing..." when the
// server on its port belongs to another adb: another program (an emulator's own adb) keeps
// starting its server, and each adb kills the other's.
struct AdbVersionClash {
  int server = 0;
  int client = 0;
};
std::optional<AdbVersionClash> FindAdbVersionClash(std::string_view output);
// The one line that names the cause and the way out.
std::string AdbVersionClashLine(const AdbVersionClash& clash);

// Starts the adb server through the client while `attempts` (failed starts so far) allows:
// each attempt reports "正在开启ADB服务", a failure "ADB开启失败" and counts one more; the
// second failure ends the attempts without a further word. True after
// "开启ADB服务成功，开始连接". The counter belongs to the caller (one per client), so a
// later call after two failures does nothing and returns false.
bool StartAdb(AdbClient& adb, Reporter& reporter, std::string_view adbPath, int& attempts);

// One adb server start for all the clients of one adb program, each client with its own
// console and device: the server and its port are one for all of them, and starts that
// overlap race for that port. The first client to come starts the server with StartAdb (two
// attempts at most); the others wait for that, then only take adb's names and folder
// (AdbClient::UseStartedServer), so that their connections and runs can go side by side.
// Every client's reporter gets the lines of that one start, as if it had started it itself.
class SharedAdbStart {
 public:
  explicit SharedAdbStart(std::string adbPath) : adbPath_(std::move(adbPath)) {}
  SharedAdbStart(const SharedAdbStart&) = delete;
  SharedAdbStart& operator=(const SharedAdbStart&) = delete;

  // True when the server runs and `adb` may use it.
  bool Start(AdbClient& adb, Reporter& reporter);

 private:
  const std::string adbPath_;
  std::mutex mutex_;  // held for the length of the one real start
  bool tried_ = false;
  bool started_ = false;
  std::vector<std::string> lines_;  // what the real start reported
  int attempts_ = 0;
};

// How far an emulator is on its way to being usable, as adb's server sees it.
enum class DeviceReadiness {
  kReady,    // online and sys.boot_completed is 1
  kOffline,  // adb knows it, but it has not answered adb's handshake (yet)
  kBooting,  // online, still starting: sys.boot_completed is not 1
  kUnknown,  // adb's server did not answer: nothing to wait for
  kGone,     // not in adb's list: no emulator there to wait for
  kRefused,  // offline in adb's list, and nothing listens at its port of this PC any more
};
// Gone or refused: the emulator is not there, and waiting would not bring it back.
bool IsGone(DeviceReadiness readiness);
using ReadinessProbe = std::function<DeviceReadiness(const std::string& serial)>;
// Asks adb's server on 127.0.0.1:`serverPort` directly (its device list, then getprop
// through its transport), so that the console's loose exchange is not in the way; for an
// offline emulator of this PC, whether its port still takes connections.
ReadinessProbe AdbServerReadinessProbe(int serverPort);
// Only the device list (and the port of an offline one): kOffline, kGone, kRefused or
// kUnknown (online, or no answer), never a shell on the device; cheap enough for every tap.
ReadinessProbe AdbServerOfflineProbe(int serverPort);
// From the server's answers: "host:devices" text, and the bytes of the
// "host:transport:SERIAL" + "shell:getprop sys.boot_completed" exchange (empty when not asked).
// An offline device is kOffline here: whether its port refuses is the probe's to ask.
DeviceReadiness ReadinessFromAnswers(std::string_view devices, const std::string& serial,
                                     std::string_view getpropExchange);
// The text that says an emulator is gone: its serial, what adb's list shows of it, and what
// adb said when it was to be connected (`adbSaid`, its own words; empty: nothing to add).
std::string DeviceGoneText(const std::string& serial, DeviceReadiness readiness, std::string_view adbSaid);

// Waiting for an emulator that is offline or still starting, after a connection.
struct ReadyWait {
  ReadinessProbe probe;   // none: no waiting at all
  // Asked before each tap, swipe and text input whose connection adb found there already
  // (a dropped emulator that adb's server keeps, offline); none: not asked.
  ReadinessProbe offlineProbe;
  int limitMs = 60000;
  int pollMs = 500;
  std::function<bool()> stopped;  // true ends the wait early; none: nothing ends it
};
// The wait of the start-up and of the reconnect button: adb's server on the port the
// environment names.
ReadyWait DefaultReadyWait(std::function<bool()> stopped = nullptr);

// How a wait for an emulator ended.
struct ReadyWaitResult {
  enum class End { kReady, kGone, kTimedOut, kStopped };
  End end = End::kReady;
  // Not ready: why, naming the emulator (GBK).
  std::string problem;
  bool Ready() const { return end == End::kReady; }
};

// Waits, through the client's clock, while the probe says offline or starting: one line when
// the wait starts ("模拟器正在启动，等待…") and one when it ends. Ready when there was nothing to
// wait for or the emulator got ready. An emulator gone (not in adb's list, or nothing
// listening at its port) ends it at once, without waiting; `adbSaid` is what adb answered the
// connect before the wait, for the text that says so.
ReadyWaitResult WaitUntilReady(AdbClient& adb, Reporter& reporter, const ReadyWait& wait,
                               std::string_view adbSaid = {});

// Sets the address, connects (the client makes its own repeated attempts), waits while the
// emulator is offline or starting, and reports "连接成功！", the thumbnail and "连接成功：" +
// address as the status; or "连接模拟器端口：" + address + " 失败" (and, for an emulator adb
// still lists though nothing listens at its port, a line that says so). A connection that
// drops later and is made again by a device command waits the same way, and that command is
// not sent when the emulator is gone or does not get ready.
bool ConnectToEmulator(AdbClient& adb, Reporter& reporter, std::string_view address,
                       const ReadyWait& wait = DefaultReadyWait());

// The start-up thread's adb steps: StartAdb, and after a successful start the connection to
// `address`.
bool StartupAdbSteps(AdbClient& adb, Reporter& reporter, std::string_view adbPath,
                     int& attempts, std::string_view address = kDefaultEmulatorAddress,
                     const ReadyWait& wait = DefaultReadyWait());

}  // namespace lingqiao
