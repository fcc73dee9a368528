// The console and the client through the platform's real interpreter (cmd under Wine, our
// console host here) with the fake adb at the far end. Windows children start about as slowly
// as a pause lasts, so the assertions there are on what the fake was called with, not on
// answers that a pause may or may not have caught.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <string_view>
#include <utility>

#include "device/adb_client.h"
#include "platform/console_command.h"
#include "platform/file_system.h"
#include "fake_adb_fixture.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

using Args = std::vector<std::string>;

std::string Gbk(const std::filesystem::path& p) { return Utf8ToGbk(PathToUtf8(p)); }

// Reads until `want` has arrived or a few seconds have passed.
std::string ReadUntil(Console& console, const std::string& want, int limitMs = 8000) {
  std::string out;
  for (int waited = 0; waited < limitMs && out.find(want) == std::string::npos; waited += 20) {
    out += console.Read();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return out;
}

// A line that runs the fake adb from wherever the console is.
std::string FakeLine(const std::string& args) { return Gbk(FakeAdbFixture::AdbProgram()) + " " + args; }

TEST(ConsoleCommandReal, LateOutputComesWithTheNextRead) {
  FakeAdbFixture fake;
  fake.WriteRules({{.args = {"late"}, .stdoutText = "LATE-ANSWER\n", .delayMs = 1500}});
  ConsoleCommand console;
  ASSERT_TRUE(console.IsRunning());
  ASSERT_TRUE(console.Write(FakeLine("late")));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(console.Read().find("LATE-ANSWER"), std::string::npos);
  EXPECT_NE(ReadUntil(console, "LATE-ANSWER").find("LATE-ANSWER"), std::string::npos);
}

TEST(ConsoleCommandReal, PiecesOf256BytesEachAfterAPauseAndAZeroByteCutsItsPiece) {
  FakeAdbFixture fake;
  fake.WriteRules({{.args = {"big"}, .stdoutText = std::string(1000, 'a') + "END\n"},
                   {.args = {"zero"}, .stdoutText = std::string("abc\0def\n", 8)}});
  auto clock = std::make_shared<CountingClock>(false);
  ConsoleCommand console(clock);
  ASSERT_TRUE(console.Write(FakeLine("big")));
  // Wait until all of it is in the pipe, without taking it out: the fake logs its call as it
  // starts (which a loaded machine may delay by seconds), then writes its answer at once.
  for (int i = 0; i < 1000 && fake.ReadCalls().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string all = console.Read(10);
  EXPECT_NE(all.find(std::string(1000, 'a') + "END"), std::string::npos);
  EXPECT_EQ(clock->Pauses(), static_cast<int64_t>((all.size() + 255) / 256));
  EXPECT_EQ(clock->PausedMs(), 10 * clock->Pauses());

  ASSERT_TRUE(console.Write(FakeLine("zero")));
  const std::string cut = ReadUntil(console, "abc", 8000);
  EXPECT_NE(cut.find("abc"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ((cut + console.Read()).find("def"), std::string::npos);
}

// A megabyte's line would block the writer while the interpreter echoes it into an output
// nobody reads yet, and a NUL would cut it short; neither is sent, and the console goes on.
TEST(ConsoleCommandReal, ALineTheInterpreterCannotTakeIsNotSentAndNothingBlocks) {
  ConsoleCommand console;
  ASSERT_TRUE(console.IsRunning());
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(console.Write("echo " + std::string(1000000, 'x')));
  EXPECT_FALSE(console.Write("echo " + std::string(8187, 'x')));  // 8,192 characters
  EXPECT_FALSE(console.Write(std::string("echo a\0b", 8)));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
  ASSERT_TRUE(console.Write("echo after"));
  const std::string out = ReadUntil(console, "after\r\n");
  EXPECT_NE(out.find("after"), std::string::npos);
  EXPECT_EQ(out.find("xxxx"), std::string::npos);
}

TEST(ConsoleCommandReal, ExitEndsTheInterpreterForGood) {
  ConsoleCommand console;
  ASSERT_TRUE(console.Write("exit"));
  for (int i = 0; i < 400 && console.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(console.IsRunning());
  EXPECT_FALSE(console.Write("echo x"));
  EXPECT_EQ(console.Read(), "");

  // Until it is started afresh, by the client that owns it. (The interpreter may echo the
  // line itself: the word must come once more than its echo.)
  auto answered = [&](const std::string& word) {
    const std::string out = ReadUntil(console, word + "\r\n", 3000) + ReadUntil(console, "\x01", 300);
    auto count = [&](const std::string& part) {
      int n = 0;
      for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
      return n;
    };
    return count(word) > count("echo " + word);
  };
  ASSERT_TRUE(console.Restart());
  EXPECT_TRUE(console.IsRunning());
  ASSERT_TRUE(console.Write("echo again"));
  EXPECT_TRUE(answered("again"));
  // A running one is ended and replaced.
  ASSERT_TRUE(console.Restart());
  ASSERT_TRUE(console.Write("echo third"));
  EXPECT_TRUE(answered("third"));
}

// What the interpreter runs ends with it: an adb still at work when the console is ended (a
// hung one) never acts afterwards. A program that left it on purpose, as adb's server does
// (a session of its own; on Windows a starter that has ended), lives on. The fake adb "pulls"
// a file three seconds after it starts: the file tells whether it was still running then.
TEST(ConsoleCommandReal, WhatItRunsEndsWithItWhereADaemonLivesOn) {
  FakeAdbFixture fake;
  const auto source = fake.Folder() / "source";
  WriteWholeFile(Gbk(source), "late");
  fake.WriteRules({{.args = {"pull", "late", "**"}, .delayMs = 3000, .pullFrom = PathToUtf8(source)}});
  const auto fromHung = fake.Folder() / "from-hung";
  const auto fromDaemon = fake.Folder() / "from-daemon";
#ifdef _WIN32
  const std::string detached = "cmd /c start \"\" /b ";
#else
  const std::string detached = "setsid -f ";
#endif
  for (const bool endedForGood : {false, true}) {
    SCOPED_TRACE(endedForGood ? "ended for good" : "destroyed");
    fake.ClearCalls();
    std::filesystem::remove(fromHung);
    std::filesystem::remove(fromDaemon);
    {
      ConsoleCommand console;
      // One line: Wine's interpreter drops a line written while it is busy.
      ASSERT_TRUE(console.Write(detached + FakeLine("pull late " + Gbk(fromDaemon)) + " & " +
                                FakeLine("pull late " + Gbk(fromHung))));
      for (int i = 0; i < 1000 && fake.ReadCalls().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(fake.ReadCalls().size(), 2u);
      if (endedForGood) {
        console.EndForGood();
        EXPECT_FALSE(console.IsRunning());
        EXPECT_FALSE(console.Restart());
        EXPECT_FALSE(console.Write("echo x"));
      }
    }
    for (int i = 0; i < 1000 && !std::filesystem::exists(fromDaemon); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(fromDaemon));
    // Both started within moments of each other; the hung one would have written by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_FALSE(std::filesystem::exists(fromHung));
  }
}

TEST(RunCommandOnceReal, ReturnsAllOutputOrNothing) {
  FakeAdbFixture fake;
  std::string big;
  for (int i = 0; i < 300; ++i) big += "line" + std::to_string(i) + "\n";
  fake.WriteRules({{.args = {"big"}, .stdoutText = big}, {.args = {"silent"}, .stdoutText = ""}});
  const std::string out = RunCommandOnce(FakeLine("big"));
  EXPECT_GT(out.size(), 1023u);
  EXPECT_NE(out.find("line0"), std::string::npos);
  EXPECT_LT(out.find("line0"), out.find("line299"));
  EXPECT_EQ(RunCommandOnce(FakeLine("silent")), "");
}

// Wine's cmd reads a pipe a buffer at a time and keeps only the first line of what it read,
// so a line that arrives while it is still busy with the one before is lost; Windows' own cmd
// queues it. Under Wine the client's console hands a line over only once the interpreter
// shows the prompt for it, as that queue would, and keeps what came meanwhile for the client's
// next read; the client's pauses are stretched as well, for the answers it reads back.
// The interpreter prints a prompt before it reads each line, so the prompt seen just after a
// line went may be the one printed before that line was read: the n-th line goes once the
// n-th prompt since the start has come, not on any prompt at the end of the output.
#ifdef _WIN32
constexpr int kStretch = 6;

class QueuedConsole : public Console {
 public:
  explicit QueuedConsole(std::shared_ptr<Clock> clock) : inner_(std::move(clock)) {}
  bool Write(std::string_view line) override {
    for (int waited = 0; waited < kReadyLimitMs && !Ready() && inner_.IsRunning(); waited += 20) {
      Collect();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Collect();
    if (!inner_.Write(line)) return false;
    ++written_;
    return true;
  }
  std::string Read(int pauseMs) override {
    Collect(pauseMs);
    return std::exchange(unread_, std::string());
  }
  bool IsRunning() override { return inner_.IsRunning(); }
  bool Restart() override {
    output_.clear();
    unread_.clear();
    written_ = 0;
    return inner_.Restart();
  }

 private:
  static constexpr int kReadyLimitMs = 20000;
  bool Ready() const { return Prompts() > written_; }
  // Prompts are lines that begin with a drive's folder and a '>' ("C:\users>", then the line
  // read, if any); what the fake adb prints has no such line.
  size_t Prompts() const {
    size_t n = 0;
    const std::string_view out(output_);
    for (size_t at = 0; at < out.size();) {
      const size_t next = out.find('\n', at);
      const std::string_view line = out.substr(at, next == std::string_view::npos ? next : next - at);
      if (line.size() >= 4 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':' &&
          line[2] == '\\' && line.find('>') != std::string_view::npos)
        ++n;
      if (next == std::string_view::npos) break;
      at = next + 1;
    }
    return n;
  }
  void Collect(int pauseMs = 0) {
    const std::string got = inner_.Read(pauseMs);
    output_ += got;
    unread_ += got;
  }
  ConsoleCommand inner_;
  std::string output_;  // all the interpreter printed since it started
  std::string unread_;
  size_t written_ = 0;
};

std::unique_ptr<Console> ClientConsole(std::shared_ptr<Clock> clock) {
  return std::make_unique<QueuedConsole>(std::move(clock));
}
#else
constexpr int kStretch = 1;

std::unique_ptr<Console> ClientConsole(std::shared_ptr<Clock> clock) {
  return std::make_unique<ConsoleCommand>(std::move(clock));
}
#endif

class StretchedClock : public RealClock {
 public:
  void Sleep(int ms) override { RealClock::Sleep(ms * kStretch); }
};

// A client started on the fake adb, as the program starts on the real one.
struct FakeClient {
  FakeAdbFixture fake;
  std::string folder = PathToUtf8(FakeAdbFixture::AdbFolder());
  std::unique_ptr<AdbClient> adb;

  explicit FakeClient(const std::vector<FakeAdbRule>& rules = {}) {
    fake.WriteRules(rules);
    // After the fixture: the console keeps the environment it started with.
    auto clock = std::make_shared<StretchedClock>();
    adb = std::make_unique<AdbClient>(ClientConsole(clock), clock);
    adb->SetDeviceAddress("127.0.0.1:6555");
  }
  // The calls' arguments without the folder, which must be the fake's.
  std::vector<Args> Calls() const {
    std::vector<Args> calls;
    for (Args call : fake.ReadCalls()) {
      EXPECT_EQ(std::filesystem::path(call.at(0)), std::filesystem::path(folder));
      call.erase(call.begin());
      calls.push_back(call);
    }
    return calls;
  }
  // Waits until the fake has been called `n` times in all.
  std::vector<Args> CallsWhenThere(size_t n) const {
    for (int i = 0; i < 400 && fake.ReadCalls().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Calls();
  }
};

TEST(AdbClientReal, StartServerAndConnect) {
  FakeClient c;
  EXPECT_TRUE(c.adb->StartServer(Gbk(FakeAdbFixture::AdbProgram())));
  EXPECT_EQ(c.CallsWhenThere(2), (std::vector<Args>{{"start-server"}, {"version"}}));
  c.fake.ClearCalls();
  c.adb->ConnectDevice();
  const auto calls = c.CallsWhenThere(2);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Args{"connect", "127.0.0.1:6555"}));
}

TEST(AdbClientReal, ArgumentsArriveAsTheWordsIntended) {
  FakeClient c;
  ASSERT_TRUE(c.adb->StartServer(Gbk(FakeAdbFixture::AdbProgram())));
  c.CallsWhenThere(2);
  c.fake.ClearCalls();
  const std::string nasty = "a b&c|d<e>f^g(h)\"i'j%PATH%k%s!";
  const std::string apk = Gbk(c.fake.Folder() / "my & apps (1)" / "a b.apk");
  c.adb->InputText(nasty);
  c.adb->InputTextByAdbKeyboard("你好 it's");
  c.adb->Tap("100", " 200");
  c.adb->ClearAppData("com.x&y");
  std::string error;
  c.adb->InstallApk(apk, error);
  const auto calls = c.CallsWhenThere(8);
  const std::string addr = "127.0.0.1:6555";
  const std::vector<Args> want = {
      {"connect", addr},
      {"-s", addr, "shell", "input", "text", "'a b&c|d<e>f^g(h)\"i'\\''j%PATH%k%s!'"},
      {"connect", addr},
      {"-s", addr, "shell", "am", "broadcast", "-a", "ADB_INPUT_TEXT", "--es", "msg", "'\xE4\xBD\xA0\xE5\xA5\xBD it'\\''s'"},
      {"connect", addr},
      {"-s", addr, "shell", "input", "tap", "100", "200"},
      {"-s", addr, "shell", "pm", "clear", "'com.x&y'"},
      {"-s", addr, "install", "-r", PathToUtf8(c.fake.Folder() / "my & apps (1)" / "a b.apk")},
  };
  EXPECT_EQ(calls, want);
}

// adb answers an install only when the push and the package manager are done, long after the
// pause: through the real interpreter the client waits for the whole answer and reads it.
TEST(AdbClientReal, InstallWaitsForAdbsWholeAnswer) {
  const Args install = {"-s", "127.0.0.1:6555", "install", "-r", "**"};
  FakeClient c({{.args = install, .stdoutText = "Performing Push Install\nx.apk: 1 file pushed, 0 skipped.\nSuccess\n",
                 .delayMs = 1500, .maxUses = 1},
                {.args = install, .stdoutText = "Performing Push Install\nFailure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n",
                 .delayMs = 1500}});
  ASSERT_TRUE(c.adb->StartServer(Gbk(FakeAdbFixture::AdbProgram())));
  const std::string apk = Gbk(c.fake.Folder() / "x.apk");
  std::string error = "untouched";
  EXPECT_TRUE(c.adb->InstallApk(apk, error));
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(c.adb->InstallApk(apk, error));
  EXPECT_EQ(error, "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]");
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, 'p') +
                         std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

TEST(AdbClientReal, CaptureWaitsForTheWholeCopy) {
  FakeClient c;
  const auto source = c.fake.Folder() / "screen.png";
  WriteWholeFile(Gbk(source), kPng);
  c.fake.WriteRules({{.args = {"-s", "127.0.0.1:6555", "pull", "/sdcard/jt.png", "*"},
                     .pullFrom = PathToUtf8(source), .partialFirstMs = 700}});
  ASSERT_TRUE(c.adb->StartServer(Gbk(FakeAdbFixture::AdbProgram())));
  EXPECT_EQ(c.adb->CaptureScreen(), kPng);
  EXPECT_FALSE(FileExists(c.adb->PullFolder() + "jt.png"));
}

}  // namespace
}  // namespace lingqiao
