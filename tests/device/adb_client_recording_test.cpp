// The client's console lines and its reading of the answers, with a console that runs nothing.
#include <gtest/gtest.h>

#include "device/adb_client.h"
#include "device/adb_output.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/recording_console.h"

namespace lingqiao {
namespace {

using Lines = std::vector<std::string>;

// Bundles a counting clock, a recording console and a client that owns that console, so a test can
// drive the client and check both the lines it wrote and the pauses it took.
struct Client {
  std::shared_ptr<CountingClock> clock = std::make_shared<CountingClock>(false);
  // Taken from the unique_ptr before it moves into the client, so it is valid only while adb holds
  // the console; after adb.reset() it must not be used.
  RecordingConsole* console;  // owned by adb
  std::unique_ptr<AdbClient> adb;

  explicit Client(RecordingConsole::Answerer answer = {}) {
    auto c = std::make_unique<RecordingConsole>(std::move(answer));
    console = c.get();
    adb = std::make_unique<AdbClient>(std::move(c), clock);
    adb->SetDeviceAddress("127.0.0.1:6555");
  }
  // Names adb as StartServer would, without its lines.
  void Named(const std::string& adbPath) {
    // Every line gets a version answer, so StartServer succeeds; the answerer stays set until a
    // test replaces it, and the start lines are then cleared so a test sees only its own.
    console->SetAnswerer([](const std::string&) { return std::string("Android Debug Bridge version 1.0.41"); });
    adb->StartServer(adbPath);
    console->ClearLines();
  }
};

// Built from the platform's separator, so the expected folder lines match on Windows and
// elsewhere.
std::string Sep() { return std::string(1, PathSeparator()); }

// Only the line ending in " version" gets the version text. Lines go drive first, then cd to the
// folder with a trailing separator, then adb by the bare word "adb", even though the file is
// adb.exe.
TEST(AdbClientLines, StartServerWritesDriveFolderStartAndVersion) {
  Client c([](const std::string& line) {
    return line.ends_with(" version") ? "Android Debug Bridge version 1.0.41\r\n" : "";
  });
  const std::string path = "C:" + Sep() + "F" + Sep() + "adb.exe";
  EXPECT_TRUE(c.adb->StartServer(path));
  EXPECT_EQ(c.console->Lines(), (Lines{"C:", "cd C:" + Sep() + "F" + Sep(), "adb start-server", "adb version"}));
  EXPECT_EQ(c.adb->GetAdbFileName(), "adb.exe");
  EXPECT_EQ(c.adb->GetAdbPath(), path);
}

// A bare name gives no drive line and a "cd " with an empty folder; nothing answers with a
// version, so StartServer is false.
TEST(AdbClientLines, StartServerWithoutDriveOrFolder) {
  Client c;
  EXPECT_FALSE(c.adb->StartServer("adb"));
  EXPECT_EQ(c.console->Lines(), (Lines{"cd ", "adb start-server", "adb version"}));
}

// Only the drive and folder lines are written, with no start or version. Later device lines still
// name the program as "adb".
TEST(AdbClientLines, UseStartedServerNamesAdbAndStartsNothing) {
  Client c;
  const std::string path = "C:" + Sep() + "F" + Sep() + "adb.exe";
  EXPECT_TRUE(c.adb->UseStartedServer(path));
  EXPECT_EQ(c.console->Lines(), (Lines{"C:", "cd C:" + Sep() + "F" + Sep()}));
  EXPECT_EQ(c.adb->GetAdbFileName(), "adb.exe");
  EXPECT_EQ(c.adb->GetAdbPath(), path);
  c.console->ClearLines();
  c.adb->KeyEvent(3);
  EXPECT_EQ(c.console->Lines(), (Lines{"adb -s 127.0.0.1:6555 shell input keyevent 3"}));

  // A stopped console that cannot be restarted makes UseStartedServer fail.
  c.console->SetRunning(false);
  EXPECT_FALSE(c.adb->UseStartedServer(path));
}

// Named stores adb's folder, so on the next line the client restarts the stopped console once. It
// replays the drive and cd lines before the key event, which itself has no connect line.
TEST(AdbClientLines, AnEndedInterpreterIsStartedAgainInAdbsFolderBeforeTheNextLine) {
  Client c;
  const std::string path = "C:" + Sep() + "F" + Sep() + "adb.exe";
  c.Named(path);
  c.console->SetRestartable(true);
  c.console->SetRunning(false);
  c.adb->KeyEvent(3);
  EXPECT_EQ(c.console->Restarts(), 1);
  EXPECT_EQ(c.adb->ConsoleRestarts(), 1);
  EXPECT_EQ(c.console->Lines(),
            (Lines{"C:", "cd C:" + Sep() + "F" + Sep(), "adb -s 127.0.0.1:6555 shell input keyevent 3"}));

  // Before any server start there is no folder to go back to.
  Client fresh;
  // Never named, so after the restart nothing is replayed: only the command goes, and with no
  // answerer its result is empty.
  fresh.console->SetRestartable(true);
  fresh.console->SetRunning(false);
  EXPECT_EQ(fresh.adb->RunAdbCommand("adb devices"), "");
  EXPECT_EQ(fresh.console->Lines(), (Lines{"adb devices"}));

  // One that cannot be started again leaves every operation empty-handed, as before.
  Client gone;
  // Not restartable, so no line is written and the restart count stays at zero.
  gone.console->SetRunning(false);
  gone.adb->KeyEvent(3);
  EXPECT_EQ(gone.console->Lines(), Lines{});
  EXPECT_EQ(gone.adb->ConsoleRestarts(), 0);
}

// A console whose version line comes only with its n-th read, as after a cold server start.
struct LateVersionConsole : RecordingConsole {
  // Counts every Read since construction, including the reads made for the start-server line.
  int reads = 0;
  // The read that carries the version; -1 is never reached, since reads only climbs from 1.
  int versionAt;
  explicit LateVersionConsole(int at) : versionAt(at) {}
  // Appends the version text on exactly the versionAt-th read.
  std::string Read(int pause) override {
    std::string out = RecordingConsole::Read(pause);
    if (++reads == versionAt) out += "Android Debug Bridge version 1.0.41\r\n";
    return out;
  }
};

// Both clients share one clock, so the second wait is the difference from lateMs. A version on the
// 40th read is still accepted. With none at all, the wait is bounded at 10000 to 10400 ms of
// pauses.
TEST(AdbClientLines, StartServerReadsOnUntilTheVersionLineOrTheLimit) {
  auto clock = std::make_shared<CountingClock>(false);
  AdbClient late(std::make_unique<LateVersionConsole>(40), clock);
  EXPECT_TRUE(late.StartServer("/opt/x/adb"));
  const int64_t lateMs = clock->PausedMs();
  EXPECT_GT(lateMs, 300 + 1000) << "read on past the first look";

  AdbClient never(std::make_unique<LateVersionConsole>(-1), clock);
  EXPECT_FALSE(never.StartServer("/opt/x/adb"));
  EXPECT_GE(clock->PausedMs() - lateMs, 10000);
  EXPECT_LE(clock->PausedMs() - lateMs, 10000 + 400);
}

// Each line is echoed back with the error, a blank line and the folder prompt. With the prompt
// back but no version, StartServer gives up after under a second of pauses instead of the full
// limit.
TEST(AdbClientLines, StartServerStopsWhenThePromptIsBackWithoutTheVersion) {
  // adb missing: the interpreter answers each line with its error and its prompt.
  const std::string sep = Sep();
  const std::string folder = sep + "opt" + sep + "x";
  Client c([&](const std::string& line) {
    return line + "\r\n'adb' is not recognized\r\n\r\n" + folder + ">";
  });
  EXPECT_FALSE(c.adb->StartServer(folder + sep + "adb"));
  EXPECT_LT(c.clock->PausedMs(), 1000);
}

// The pending digits stand for late output; only the text that came after this line is returned,
// and the same text goes into out. A stopped, unrestartable console gives "".
TEST(AdbClientLines, RunAdbCommandReturnsTheNewTextWhole) {
  Client c([](const std::string& line) { return "answer to " + line; });
  c.console->AddPendingOutput("0123456789");  // late output of an earlier command
  std::string out;
  EXPECT_EQ(c.adb->RunAdbCommand("adb devices", std::nullopt, &out), "answer to adb devices");
  EXPECT_EQ(out, "answer to adb devices");
  c.console->SetRunning(false);
  EXPECT_EQ(c.adb->RunAdbCommand("adb devices"), "");
}

// Named replaced the constructor's answerer, so this one is set again after it. A plain
// "connected" makes Connect false, with error holding the raw answer, CRLF included. ConnectDevice
// then fails on "connected" and succeeds on "already": that is two lines, plus Connect's one, for
// three.
TEST(AdbClientLines, ConnectCountsOnlyAlready) {
  int calls = 0;
  Client c([&](const std::string&) {
    return ++calls == 1 ? "connected to 127.0.0.1:6555\r\n" : "already connected to 127.0.0.1:6555\r\n";
  });
  c.Named("adb");
  c.console->SetAnswerer([&](const std::string&) {
    return ++calls == 1 ? "connected to 127.0.0.1:6555\r\n" : "already connected to 127.0.0.1:6555\r\n";
  });
  calls = 0;
  std::string error;
  EXPECT_FALSE(c.adb->Connect(error));
  EXPECT_EQ(error, "connected to 127.0.0.1:6555\r\n");
  calls = 0;
  EXPECT_TRUE(c.adb->ConnectDevice());
  EXPECT_EQ(c.console->Lines().size(), 3u);
  EXPECT_EQ(c.console->Lines()[0], "adb connect 127.0.0.1:6555");
}

// Ten lines for ten attempts, each costing 200 ms of pauses: 10 × 200 = 2000 ms.
TEST(AdbClientLines, ConnectDeviceGivesUpAfterTenAttempts) {
  Client c([](const std::string&) { return std::string("failed to connect to '127.0.0.1:6555': Connection refused"); });
  c.Named("adb");
  c.console->SetAnswerer([](const std::string&) { return std::string("failed"); });
  const int64_t before = c.clock->PausedMs();
  EXPECT_FALSE(c.adb->ConnectDevice());
  EXPECT_EQ(c.console->Lines().size(), 10u);
  EXPECT_EQ(c.clock->PausedMs() - before, 10 * (100 + 100));
}

// Most device calls are preceded by a connect line; key, clear, uninstall and start are not.
// Inside quotes, & becomes ^& and a blank becomes ^" ^", e.g. "a b" → 'a^" ^"b'. The clear line
// names the program by its file name.
TEST(AdbClientLines, DeviceCommands) {
  Client c;
  c.Named("adb.exe");
  const std::string connect = "adb connect 127.0.0.1:6555";
  const std::string head = "adb -s 127.0.0.1:6555";
  const std::string headExe = "adb.exe -s 127.0.0.1:6555";
  struct Case {
    const char* name;
    std::function<void(AdbClient&)> call;
    Lines lines;
  } cases[] = {
      {"tap", [](AdbClient& a) { a.Tap("100", "200"); }, {connect, head + " shell input tap 100 200"}},
      {"tap, blank", [](AdbClient& a) { a.Tap("100", " 200"); }, {connect, head + " shell input tap 100  200"}},
      {"tap, hostile", [](AdbClient& a) { a.Tap("1&calc", "2"); }, {connect, head + " shell input tap '1^&calc' 2"}},
      {"swipe", [](AdbClient& a) { a.Swipe("1", "2", "3", "4", 100); },
       {connect, head + " shell input swipe 1 2 3 4 100"}},
      {"key", [](AdbClient& a) { a.KeyEvent(3); }, {head + " shell input keyevent 3"}},
      {"text", [](AdbClient& a) { a.InputText("hello%sworld"); }, {connect, head + " shell input text hello%sworld"}},
      {"text, blanks", [](AdbClient& a) { a.InputText("a b"); }, {connect, head + " shell input text 'a^\" ^\"b'"}},
      {"keyboard", [](AdbClient& a) { a.InputTextByAdbKeyboard("你好 world"); },
       {connect, head + " shell am broadcast -a ADB_INPUT_TEXT --es msg '你好^\" ^\"world'"}},
      {"keyboard, quote and ampersand", [](AdbClient& a) { a.InputTextByAdbKeyboard("a&b'c"); },
       {connect, head + " shell am broadcast -a ADB_INPUT_TEXT --es msg 'a^&b'\\''c'"}},
      {"keyboard, plain", [](AdbClient& a) { a.InputTextByAdbKeyboard("abc"); },
       {connect, head + " shell am broadcast -a ADB_INPUT_TEXT --es msg 'abc'"}},
      {"clear", [](AdbClient& a) { a.ClearAppData("com.a.b"); }, {headExe + " shell pm clear com.a.b"}},
      {"uninstall", [](AdbClient& a) { a.UninstallApp("com.a.b"); }, {head + " shell pm uninstall com.a.b"}},
      {"start", [](AdbClient& a) { a.StartActivity("com.a", "com.a.Main"); },
       {"adb -s 127.0.0.1:6555 shell am start -n com.a/com.a.Main"}},
  };
  // Lines are cleared before each case, so only that call's lines are compared, and the case's
  // name is shown on failure.
  for (const Case& k : cases) {
    c.console->ClearLines();
    k.call(*c.adb);
    EXPECT_EQ(c.console->Lines(), k.lines) << k.name;
  }
  std::string error;
  c.console->ClearLines();
  // The install goes without a connect line. The path's blank is escaped the same way, and the
  // line ends with an echoed marker the client waits for.
  c.adb->InstallApk("C:\\my apps\\a.apk", error);
  EXPECT_EQ(c.console->Lines(), (Lines{head + " install -r C:\\my^\" ^\"apps\\a.apk & echo lingqiao-install-1"}));
}

// An interpreter whose answer to an install comes one piece at each read, as a slow push lets
// it: its echo of the line, the push, the package manager's word, then the marker's line.
class PiecemealConsole : public Console {
 public:
  // Keeps the package manager's word to play back after each written line.
  explicit PiecemealConsole(std::string word) : word_(std::move(word)) {}
  bool Write(std::string_view line) override {
    // The text after the last blank, which for an install line is the marker, e.g.
    // "lingqiao-install-1".
    const std::string marker(line.substr(line.rfind(' ') + 1));
    // Five pieces: the prompt with the echoed line, the push, its byte count, the word, then the
    // marker with a blank line and a new prompt.
    pieces_ = {"C:\\adb>" + std::string(line) + "\r\n", "Performing Push Install\r\n",
               "/a.apk: 1 file pushed, 0 skipped. (2 bytes in 0.001s)\r\n", word_ + "\r\n",
               marker + "\r\n\r\nC:\\adb>"};
    return true;
  }
  // One piece per call, then "" once all are taken; reads counts every call, empty ones too.
  std::string Read(int) override {
    ++reads;
    if (pieces_.empty()) return {};
    std::string piece = pieces_.front();
    pieces_.erase(pieces_.begin());
    return piece;
  }
  bool IsRunning() override { return true; }
  int reads = 0;

 private:
  std::string word_;
  std::vector<std::string> pieces_;
};

// At least five reads shows the client read on until the marker came. Success leaves error
// untouched; failure puts the word there.
TEST(AdbClientLines, InstallWaitsForTheWholeAnswer) {
  for (const char* word : {"Success", "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"}) {
    SCOPED_TRACE(word);
    auto console = std::make_unique<PiecemealConsole>(word);
    PiecemealConsole* piecemeal = console.get();
    AdbClient adb(std::move(console), std::make_shared<CountingClock>(false));
    adb.SetDeviceAddress("127.0.0.1:6555");
    std::string error = "untouched";
    const bool installed = adb.InstallApk("/a.apk", error);
    EXPECT_EQ(installed, std::string(word) == "Success");
    EXPECT_EQ(error, installed ? "untouched" : word);
    EXPECT_GE(piecemeal->reads, 5);
  }
}

// What adb says when it did not install, and the word alone on a line: "Success" inside a
// path or a longer word is no success.
TEST(ReadInstallAnswer, OnlyTheWordSuccessOnItsOwnLineInstalls) {
  // Blank lines are dropped, the others trimmed and joined with " | ", as the offline case shows.
  // Success leaves the text empty, "Success" inside a path does not count, and an empty answer is
  // a failure with no text.
  const struct {
    const char* answer;
    bool installed;
    const char* text;
  } cases[] = {
      {"Performing Push Install\r\n/a.apk: 1 file pushed, 0 skipped. 20.4 MB/s (70000 bytes in 0.003s)\r\nSuccess\r\n",
       true, ""},
      {"Performing Push Install\r\n/a.apk: 1 file pushed, 0 skipped. (2 bytes in 0.001s)\r\n"
       "Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed to parse /data/app/vmdl1.tmp/base.apk]\r\n",
       false, "Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed to parse /data/app/vmdl1.tmp/base.apk]"},
      {"error: device '127.0.0.1:1' not found\r\n", false, "error: device '127.0.0.1:1' not found"},
      {"adb: error: failed to get feature set: device offline\r\n\r\n  extra  \r\n", false,
       "adb: error: failed to get feature set: device offline | extra"},
      {"Performing Push Install\r\nD:\\Success\\a.apk: 1 file pushed\r\nFailure [X]\r\n", false, "Failure [X]"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const InstallAnswer read = ReadInstallAnswer(c.answer);
    EXPECT_EQ(read.installed, c.installed);
    EXPECT_EQ(read.text, c.text);
  }
}

// The answer of a command line ending in "& echo MARKER": after the interpreter's echo, before
// the marker's own line; nothing while that line has not come.
TEST(OutputBeforeMarker, TakesTheAnswerBetweenTheEchoAndTheMarker) {
  const std::string echo = "C:\\adb>adb install -r a.apk & echo m-1\r\n";
  // The text runs from after the echoed line up to the marker's own line.
  EXPECT_EQ(OutputBeforeMarker(echo + "Success\r\nm-1\r\n\r\nC:\\adb>", "m-1"), "Success\r\n");
  // Late output before the echo is dropped.
  EXPECT_EQ(OutputBeforeMarker("late\r\n" + echo + "Success\r\nm-1\r\n", "m-1"), "Success\r\n");
  EXPECT_EQ(OutputBeforeMarker("Success\r\nm-1\r\n", "m-1"), "Success\r\n");  // no echo (Wine)
  // No marker line yet gives nullopt.
  EXPECT_EQ(OutputBeforeMarker(echo + "Success\r\n", "m-1"), std::nullopt);
  EXPECT_EQ(OutputBeforeMarker(echo + "Success\r\nm-1", "m-1"), std::nullopt);  // its line not ended yet
  // A longer marker that merely starts with "m-1" is not the marker.
  EXPECT_EQ(OutputBeforeMarker(echo + "Success\r\nm-10\r\n", "m-1"), std::nullopt);
}

// Checks how install, clear, uninstall and start read their answers.
TEST(AdbClientLines, SuccessWordsAndCleaning) {
  std::string answer;
  Client c;
  c.Named("adb");
  c.console->SetAnswerer([&](const std::string&) { return answer; });
  // adb's answer comes before the marker the install line echoes after it.
  auto withMarker = [&](const std::string& line) {
    // Puts the line's last word, its marker, after adb's answer, as the interpreter's echo would.
    return answer + line.substr(line.rfind(' ') + 1) + "\r\n";
  };
  c.console->SetAnswerer(withMarker);
  std::string error = "untouched";
  answer = "Performing Push Install\r\nFailure [INSTALL_FAILED_INVALID_APK]\r\n";
  EXPECT_FALSE(c.adb->InstallApk("a.apk", error));
  EXPECT_EQ(error, "Failure [INSTALL_FAILED_INVALID_APK]");
  answer = "Success\r\n";
  error = "untouched";
  EXPECT_TRUE(c.adb->InstallApk("a.apk", error));
  EXPECT_EQ(error, "untouched");
  // No marker: adb's answer never came; the wait ends, on the clock, without it.
  c.console->SetAnswerer([&](const std::string&) { return std::string("Success\r\n"); });
  const int64_t before = c.clock->PausedMs();
  // With no marker the install waits out its limit, at least 600000 ms of pauses, and leaves error
  // empty.
  EXPECT_FALSE(c.adb->InstallApk("a.apk", error));
  EXPECT_EQ(error, "");
  EXPECT_GE(c.clock->PausedMs() - before, 600000);
  c.console->SetAnswerer([&](const std::string&) { return answer; });
  // answer is still "Success\r\n" here, so clear and uninstall succeed.
  EXPECT_TRUE(c.adb->ClearAppData("p"));
  EXPECT_TRUE(c.adb->UninstallApp("p"));
  answer = "Failure [not installed for 0]\r\n";
  EXPECT_FALSE(c.adb->UninstallApp("p"));
  answer = "Starting: Intent { cmp=p/.A }\r\n";
  // The first line of an answer is taken as the echo, so "Starting:" counts only from the second
  // line on.
  EXPECT_FALSE(c.adb->StartActivity("p", ".A")) << "Starting on the first (echo) line only";
  answer = "echo\r\nStarting: Intent { cmp=p/.A }\r\n";
  EXPECT_TRUE(c.adb->StartActivity("p", ".A"));
}

// The capture tests compare this whole byte string; a copy cut short of it is refused.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels" + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

TEST(AdbClientScreen, CaptureTakesOnlyAWholeFileAndRemovesIt) {
  std::string content = kPng;
  Client c;
  c.Named("adb");
  c.console->SetAnswerer([&](const std::string& line) {
    const size_t pull = line.find(" pull /sdcard/jt.png ");
    // 21 is the length of " pull /sdcard/jt.png ", so the rest of the line is the local path.
    if (pull != std::string::npos) WriteWholeFile(line.substr(pull + 21), content);
    return std::string();
  });
  EXPECT_EQ(c.adb->CaptureScreen(), kPng);
  const std::string folder = c.adb->PullFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.find(TempFolder()), 0u);
  EXPECT_FALSE(FileExists(folder + "jt.png"));
  const Lines lines = c.console->Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "adb -s 127.0.0.1:6555 shell screencap -p /sdcard/jt.png");
  EXPECT_EQ(lines[1], "adb -s 127.0.0.1:6555 pull /sdcard/jt.png " + folder + "jt.png");

  // A copy still partial at the time-out gives nothing.
  content = kPng.substr(0, kPng.size() - 3);
  const int64_t before = c.clock->PausedMs();
  EXPECT_EQ(c.adb->CaptureScreen(), "");
  EXPECT_GT(c.clock->PausedMs() - before, 3000 + 300);
  EXPECT_LE(c.clock->PausedMs() - before, 3000 + 300 + 200);
}

TEST(AdbClientScreen, ACopyComingAfterItsTimeOutIsNeverTakenForALaterScreen) {
  const std::string older = kPng;
  // Swaps "pixels" for "PIXELS" after the 8-byte head, so the two screens differ.
  const std::string newer = std::string(kPng).replace(8, 6, "PIXELS");
  Client c;
  c.Named("adb");
  std::vector<std::string> locals;  // each pull's local path, in order
  std::vector<int> comes;           // per pull: 0 never, 1 at once, 2 during the next pull
  c.console->SetAnswerer([&](const std::string& line) {
    const size_t pull = line.find(" pull /sdcard/jt.png ");
    if (pull == std::string::npos) return std::string();
    locals.push_back(line.substr(pull + 21));
    const size_t n = locals.size() - 1;
    if (comes.at(n) == 1) WriteWholeFile(locals[n], newer);
    // An earlier slow pull ends just after this one, as a serial interpreter runs them.
    if (n > 0 && comes[n - 1] == 2) WriteWholeFile(locals[n - 1], older);
    return std::string();
  });
  // First capture: jt.png never comes in time. Second: jt-1.png comes and the late jt.png lands.
  // Then jt.png and jt-1.png never come, and jt-2.png comes.
  comes = {2, 1, 0, 0, 1, 1};
  EXPECT_EQ(c.adb->CaptureScreen(), "");
  EXPECT_EQ(c.adb->CaptureScreen(), newer);
  const std::string folder = c.adb->PullFolder();
  ASSERT_EQ(locals, (Lines{folder + "jt.png", folder + "jt-1.png"}));
  EXPECT_TRUE(FileExists(folder + "jt.png")) << "the late copy came";

  // Two pulls that never end: each next fetch takes a name of its own.
  EXPECT_EQ(c.adb->CaptureScreen(), "");
  // The third capture reused jt.png, so the late copy there was removed first.
  EXPECT_FALSE(FileExists(folder + "jt.png")) << "a late copy that came is cleared";
  EXPECT_EQ(c.adb->CaptureScreen(), "");
  EXPECT_EQ(c.adb->CaptureScreen(), newer);
  EXPECT_EQ(locals[2], folder + "jt.png") << "a name whose copy came whole is free again";
  EXPECT_EQ(locals[3], folder + "jt-1.png");
  EXPECT_EQ(locals[4], folder + "jt-2.png");
  // Ending the client removes its leftover pulled files.
  c.adb.reset();
  EXPECT_FALSE(FileExists(folder + "jt-2.png"));
}

// No answerer writes a file, so the capture times out after more than 3000 ms and the dump gives
// "". Each client has its own pull folder, and ending one leaves no ui.xml behind.
TEST(AdbClientScreen, NoDeviceTimesOutAndTwoClientsKeepApart) {
  Client a, b;
  a.Named("adb");
  b.Named("adb");
  const int64_t before = a.clock->PausedMs();
  EXPECT_EQ(a.adb->CaptureScreen(), "");
  EXPECT_GT(a.clock->PausedMs() - before, 3000);
  EXPECT_EQ(a.adb->DumpUi(500), "");
  EXPECT_NE(a.adb->PullFolder(), b.adb->PullFolder());
  const std::string folder = a.adb->PullFolder();
  a.adb.reset();
  EXPECT_FALSE(FileExists(folder + "ui.xml"));
}

TEST(AdbClientScreen, TapTextTapsTheCentreOfTheNode) {
  const std::string dump =
      "<?xml version='1.0' ?><hierarchy><node text=\"\xE8\xAE\xBE\xE7\xBD\xAE\" bounds=\"[0,0][101,51]\" />"
      "</hierarchy>";
  Client c;
  c.Named("adb");
  c.console->SetAnswerer([&](const std::string& line) {
    const size_t pull = line.find(" pull /sdcard/ui.xml ");
    if (pull != std::string::npos) WriteWholeFile(line.substr(pull + 21), dump);
    // Connect lines get "already connected", so the client's connect succeeds.
    return std::string(line.find("connect") != std::string::npos ? "already connected" : "");
  });
  EXPECT_TRUE(c.adb->TapText("设置"));
  Lines lines = c.console->Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "adb -s 127.0.0.1:6555 shell uiautomator dump /sdcard/ui.xml");
  // Centre of [0,0][101,51], halves rounded up: 101/2 gives 51, 51/2 gives 26.
  EXPECT_EQ(lines[3], "adb -s 127.0.0.1:6555 shell input tap 51 26");
  c.console->ClearLines();
  EXPECT_FALSE(c.adb->TapText("浏览器"));
  // When TapText returns false, only the dump and pull lines are written.
  EXPECT_EQ(c.console->Lines().size(), 2u) << "no tap";
}

}  // namespace
}  // namespace lingqiao
