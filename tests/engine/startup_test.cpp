#include "engine/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/console_text.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/recording_console.h"
#include "engine/reporter.h"
#include "recorded_client.h"

namespace lingqiao {
namespace {

using testing::RecordedClient;
using Kind = RecordingReporter::Kind;
using Event = RecordingReporter::Event;

TEST(StartAdb, AnAdbThatCannotStartGivesExactlyTwoPairsOfLines) {
  RecordedClient client;  // answers nothing: no version line arrives
  RecordingReporter reporter(false);
  int attempts = 0;
  EXPECT_FALSE(StartupAdbSteps(*client.adb, reporter, DefaultAdbPath(), attempts));
  EXPECT_EQ(reporter.OutputLines(), (std::vector<std::string>{"正在开启ADB服务", "ADB开启失败",
                                                              "正在开启ADB服务", "ADB开启失败"}));
  EXPECT_EQ(attempts, 2);
  // Nothing was tried towards the device.
  for (const std::string& line : client.Lines()) {
    EXPECT_EQ(line.find(" connect "), std::string::npos) << line;
  }
  // The counter is spent: a later call says nothing more.
  EXPECT_FALSE(StartAdb(*client.adb, reporter, DefaultAdbPath(), attempts));
  EXPECT_EQ(reporter.OutputLines().size(), 4u);
}

TEST(StartAdb, SecondAttemptSucceeds) {
  int versions = 0;
  RecordedClient client([&versions](const std::string& line) {
    if (line.find(" version") != std::string::npos && ++versions == 2) {
      return testing::AnswerVersion(line);
    }
    return std::string();
  });
  RecordingReporter reporter(false);
  int attempts = 0;
  EXPECT_TRUE(StartAdb(*client.adb, reporter, DefaultAdbPath(), attempts));
  EXPECT_EQ(reporter.OutputLines(),
            (std::vector<std::string>{"正在开启ADB服务", "ADB开启失败", "正在开启ADB服务",
                                      "开启ADB服务成功，开始连接"}));
  EXPECT_EQ(attempts, 1);
}

// Clients of one adb, each over its own recording console, none started yet.
struct Farm {
  std::vector<RecordingConsole*> consoles;
  std::vector<std::unique_ptr<AdbClient>> clients;
  std::vector<std::unique_ptr<RecordingReporter>> reporters;

  explicit Farm(int n, const RecordingConsole::Answerer& answer) {
    for (int i = 0; i < n; ++i) {
      auto console = std::make_unique<RecordingConsole>(answer);
      consoles.push_back(console.get());
      clients.push_back(std::make_unique<AdbClient>(std::move(console), std::make_shared<CountingClock>(false)));
      reporters.push_back(std::make_unique<RecordingReporter>(false));
    }
  }
  // Every client through the shared start at once; the results in client order.
  std::vector<bool> StartAll(SharedAdbStart& start) {
    std::vector<char> results(clients.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clients.size(); ++i)
      threads.emplace_back([&, i] { results[i] = start.Start(*clients[i], *reporters[i]); });
    for (std::thread& t : threads) t.join();
    return std::vector<bool>(results.begin(), results.end());
  }
  // How many consoles were asked to start the server.
  int ServerStarts() const {
    int starts = 0;
    for (const RecordingConsole* c : consoles) {
      for (const std::string& line : c->Lines()) starts += line == "adb start-server";
    }
    return starts;
  }
};

TEST(SharedAdbStart, OneStartForAllAndTheSameLinesForEach) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    int versionAt;  // the version line comes with the n-th version command; 0: never
    bool started;
    Lines lines;
  } cases[] = {
      {"first attempt", 1, true, {"正在开启ADB服务", "开启ADB服务成功，开始连接"}},
      {"second attempt", 2, true, {"正在开启ADB服务", "ADB开启失败", "正在开启ADB服务", "开启ADB服务成功，开始连接"}},
      {"never", 0, false, {"正在开启ADB服务", "ADB开启失败", "正在开启ADB服务", "ADB开启失败"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> versions{0};
    Farm farm(5, [&](const std::string& line) {
      const bool answer = line.ends_with(" version") && ++versions == c.versionAt;
      return answer ? testing::AnswerVersion(line) : std::string();
    });
    SharedAdbStart start("/opt/x/adb");
    EXPECT_EQ(farm.StartAll(start), std::vector<bool>(5, c.started));
    EXPECT_EQ(farm.ServerStarts(), c.versionAt == 0 ? 2 : c.versionAt);
    for (size_t i = 0; i < farm.clients.size(); ++i) {
      EXPECT_EQ(farm.reporters[i]->OutputLines(), c.lines) << "client " << i;
      if (c.started) {
        EXPECT_EQ(farm.clients[i]->GetAdbFileName(), "adb") << "client " << i;
      }
    }
  }
}

TEST(SharedAdbStart, AClientWithoutItsInterpreterFailsAlone) {
  Farm farm(2, testing::AnswerVersion);
  SharedAdbStart start("/opt/x/adb");
  EXPECT_TRUE(start.Start(*farm.clients[0], *farm.reporters[0]));
  farm.consoles[1]->SetRunning(false);
  EXPECT_FALSE(start.Start(*farm.clients[1], *farm.reporters[1]));
  EXPECT_EQ(farm.reporters[1]->OutputLines(), (std::vector<std::string>{"正在开启ADB服务", "ADB开启失败"}));
}

TEST(StartupAdbSteps, StartsConnectsAndShowsTheScreen) {
  RecordedClient client([](const std::string& line) {
    if (line.find(" connect ") != std::string::npos) return std::string("already connected to 127.0.0.1:6555\r\n");
    return testing::AnswerVersion(line);
  });
  RecordingReporter reporter(false);
  int attempts = 0;
  // No wait: the console is this test's, whatever adb server the machine runs.
  EXPECT_TRUE(StartupAdbSteps(*client.adb, reporter, DefaultAdbPath(), attempts, kDefaultEmulatorAddress, ReadyWait()));
  EXPECT_EQ(reporter.Events(),
            (std::vector<Event>{{Kind::kOutput, "正在开启ADB服务"},
                                {Kind::kOutput, "开启ADB服务成功，开始连接"},
                                {Kind::kOutput, "连接成功！"},
                                {Kind::kThumbnail, ""},
                                {Kind::kStatus, "连接成功：127.0.0.1:6555"}}));
}

TEST(ConnectToEmulator, FailureNamesTheAddress) {
  struct Case {
    const char* address;
    const char* line;
  } cases[] = {
      {"127.0.0.1:21503", "连接模拟器端口：127.0.0.1:21503 失败"},
      {"", "连接模拟器端口： 失败"},
  };
  for (const Case& c : cases) {
    RecordedClient client;
    RecordingReporter reporter(false);
    EXPECT_FALSE(ConnectToEmulator(*client.adb, reporter, c.address, ReadyWait()));
    EXPECT_EQ(reporter.Events(), (std::vector<Event>{{Kind::kOutput, c.line}}));
    // The client's own ten attempts, and nothing else.
    const auto lines = client.Lines();
    EXPECT_EQ(lines.size(), 10u);
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("adb connect ", 0), 0u) << line;
  }
}

// --- Which adb, when the one beside the program is missing ---

TEST(ChooseAdb, BesideTheProgramThenPathThenTheSdk) {
  const char sep = PathSeparator();
  const std::string name(AdbProgramFileName());
  const std::string beside = std::string("/opt/lq") + sep + "Orvane" + sep + name;
  const std::string onPath = std::string("/usr/local/tools") + sep + name;
  const std::string inSdk = std::string("/home/u/Android/Sdk/platform-tools") + sep + name;
  using Where = AdbChoice::Where;
  struct Case {
    const char* name;
    std::set<std::string> files;
    std::string pathVariable;
    Where where;
    std::string path;
  } cases[] = {
      {"beside wins", {beside, onPath, inSdk}, "/usr/local/tools", Where::kBesideProgram, beside},
      {"on PATH, after an empty entry and a folder without adb, quoted, trailing separator",
       {onPath, inSdk}, std::string(";/usr/bin;\"/usr/local/tools") + sep + "\"", Where::kOnPath, onPath},
      {"in the SDK", {inSdk}, "/usr/bin", Where::kInSdk, inSdk},
      {"nowhere: the one beside, which then fails to start", {}, "/usr/bin;", Where::kNowhere, beside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdbLookup lookup;
    lookup.pathVariable = c.pathVariable;
    lookup.pathListSeparator = ';';
    lookup.sdkFolder = "/home/u/Android/Sdk/platform-tools";
    lookup.isFile = [&](const std::string& file) { return c.files.count(file) > 0; };
    const AdbChoice choice = ChooseAdb(beside, lookup);
    EXPECT_EQ(choice.where, c.where);
    EXPECT_EQ(choice.path, c.path);
    // One line, naming the adb used, for every adb not beside the program.
    RecordingReporter reporter(false);
    EXPECT_EQ(LocateAdb(reporter, beside, lookup), c.path);
    const std::vector<std::string> lines = reporter.OutputLines();
    ASSERT_EQ(lines.size(), c.where == Where::kBesideProgram ? 0u : 1u);
    if (c.where == Where::kOnPath || c.where == Where::kInSdk) {
      EXPECT_EQ(lines[0], "未找到 " + beside + "，改用 " + (c.where == Where::kOnPath ? "PATH" : "Android SDK") +
                              " 中的 ADB：" + c.path);
    }
    if (c.where == Where::kNowhere) {
      // Says where to put which files.
      EXPECT_NE(lines[0].find("放进 " + FolderOf(beside)), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
      if (name == "adb.exe") {
        EXPECT_NE(lines[0].find("AdbWinApi.dll"), std::string::npos) << lines[0];
      }
    }
  }
}

// The text adb prints when its server is of another version, as users quote it.
TEST(FindAdbVersionClash, ReadsBothVersionsFromAdbsOwnWords) {
  const auto clash = FindAdbVersionClash(
      "adb server version (36) doesn't match this client (41); killing...\r\n"
      "* daemon started successfully\r\n");
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(clash->server, 36);
  EXPECT_EQ(clash->client, 41);
  for (const char* other : {"", "* daemon not running; starting now at tcp:5037\r\n* daemon started successfully\r\n",
                            "adb server version (36) doesn't match this client (", "adb server version (x) doesn't match"}) {
    EXPECT_FALSE(FindAdbVersionClash(other).has_value()) << other;
  }
  const std::string line = AdbVersionClashLine(*clash);
  for (const char* part : {"36", "41", "同一个ADB", "关闭那个程序"}) EXPECT_NE(line.find(part), std::string::npos) << part;
}

TEST(StartAdb, AServerOfAnotherAdbIsNamedInOneLine) {
  RecordedClient client([](const std::string& line) {
    if (line.ends_with(" start-server")) {
      return std::string("adb server version (36) doesn't match this client (41); killing...\r\n"
                         "* daemon started successfully\r\n");
    }
    return testing::AnswerVersion(line);
  });
  RecordingReporter reporter(false);
  int attempts = 0;
  EXPECT_TRUE(StartAdb(*client.adb, reporter, DefaultAdbPath(), attempts));
  EXPECT_EQ(reporter.OutputLines(), (std::vector<std::string>{"正在开启ADB服务", AdbVersionClashLine({36, 41}),
                                                              "开启ADB服务成功，开始连接"}));
}

// --- Ready before running ---

TEST(ReadinessFromAnswers, StateFromTheListThenBootCompleted) {
  const std::string list = "127.0.0.1:16384\tdevice\n127.0.0.1:62001\toffline\nemulator-5554\tdevice\n";
  const struct {
    const char* serial;
    const char* getprop;
    DeviceReadiness readiness;
  } cases[] = {
      {"127.0.0.1:16384", "OKAYOKAY1\n", DeviceReadiness::kReady},
      {"emulator-5554", "OKAYOKAY1\r\n", DeviceReadiness::kReady},
      {"127.0.0.1:16384", "OKAYOKAY\n", DeviceReadiness::kBooting},  // not set yet
      {"127.0.0.1:16384", "OKAYOKAY0\n", DeviceReadiness::kBooting},
      {"127.0.0.1:62001", "", DeviceReadiness::kOffline},
      {"127.0.0.1:16384", "OKAYFAIL0012device offline", DeviceReadiness::kUnknown},
      {"127.0.0.1:16384", "", DeviceReadiness::kUnknown},  // no answer: nothing to wait for
      {"127.0.0.1:5555", "OKAYOKAY1\n", DeviceReadiness::kGone},  // not in the list
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadinessFromAnswers(list, c.serial, c.getprop), c.readiness) << c.serial << " " << c.getprop;
  }
  EXPECT_EQ(ReadinessFromAnswers("", "127.0.0.1:16384", ""), DeviceReadiness::kGone);  // an empty list
}

// A probe that gives its answers in turn and then the last one for ever.
ReadyWait Scripted(std::vector<DeviceReadiness> answers, int* probes = nullptr) {
  ReadyWait wait;
  auto calls = std::make_shared<size_t>(0);
  wait.probe = [answers, calls, probes](const std::string&) {
    if (probes) ++*probes;
    return answers[std::min((*calls)++, answers.size() - 1)];
  };
  return wait;
}

TEST(WaitUntilReady, OneLineWhenTheWaitStartsAndOneWhenItEnds) {
  using R = DeviceReadiness;
  using End = ReadyWaitResult::End;
  const std::string starting = "模拟器正在启动，等待…";
  const std::string offline = "模拟器尚未就绪（offline），等待…";
  struct Case {
    const char* name;
    std::vector<R> answers;
    End end;
    std::vector<std::string> lines;
    std::string problem;
  } cases[] = {
      {"ready at once: no lines", {R::kReady}, End::kReady, {}, ""},
      {"adb's server did not answer: nothing to wait for", {R::kUnknown}, End::kReady, {}, ""},
      {"booting, then ready", {R::kBooting, R::kBooting, R::kBooting, R::kReady}, End::kReady,
       {starting, "模拟器已就绪"}, ""},
      {"offline, then booting, then ready", {R::kOffline, R::kBooting, R::kReady}, End::kReady,
       {offline, "模拟器已就绪"}, ""},
      {"never ready", {R::kBooting}, End::kTimedOut,
       {starting, "模拟器在 60 秒内未就绪（sys.boot_completed 不为 1），不再等待"},
       "模拟器 127.0.0.1:6555 在 60 秒内未就绪（sys.boot_completed 不为 1）"},
      // A lost emulator that adb's server keeps offline for its minute, then drops: gone, and
      // not taken for ready when the server lets it go.
      {"not in adb's list: gone at once", {R::kGone}, End::kGone, {},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它"},
      {"offline with nothing listening: gone at once", {R::kRefused}, End::kGone, {},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中它为 offline，而它的端口上已没有程序在监听（连接被拒绝）"},
      {"offline, then dropped from adb's list", {R::kOffline, R::kOffline, R::kGone}, End::kGone,
       {offline, "模拟器已断开（adb 的设备列表中已没有它），不再等待"},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它"},
      {"starting, then its port refuses", {R::kBooting, R::kRefused}, End::kGone,
       {starting, "模拟器已断开（它的端口上已没有程序在监听），不再等待"},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中它为 offline，而它的端口上已没有程序在监听（连接被拒绝）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedClient client;
    RecordingReporter reporter(false);
    const ReadyWaitResult result = WaitUntilReady(*client.adb, reporter, Scripted(c.answers));
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(reporter.OutputLines(), c.lines);
    // The wait goes through the client's clock (which does not wait here), in polls of 500 ms.
    if (c.end == End::kTimedOut) {
      EXPECT_GE(client.clock->PausedMs(), 60000);
      EXPECT_LT(client.clock->PausedMs(), 61000);
    } else {
      EXPECT_LT(client.clock->PausedMs(), 2000);
    }
    EXPECT_TRUE(client.Lines().empty());  // the probe asks adb's server, not the console
  }
  // What adb answered the connect is said with it.
  RecordedClient client;
  RecordingReporter reporter(false);
  EXPECT_EQ(WaitUntilReady(*client.adb, reporter, Scripted({R::kGone}),
                           "failed to connect to '127.0.0.1:6555': Connection refused")
                .problem,
            "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它；adb：failed to connect to '127.0.0.1:6555': "
            "Connection refused");
}

TEST(WaitUntilReady, AStopEndsTheWait) {
  RecordedClient client;
  RecordingReporter reporter(false);
  int probes = 0;
  ReadyWait wait = Scripted({DeviceReadiness::kBooting}, &probes);
  wait.stopped = [&probes] { return probes >= 3; };
  EXPECT_EQ(WaitUntilReady(*client.adb, reporter, wait).end, ReadyWaitResult::End::kStopped);
  EXPECT_EQ(reporter.OutputLines(), (std::vector<std::string>{"模拟器正在启动，等待…", "已停止等待模拟器"}));
  EXPECT_EQ(probes, 3);
}

TEST(WaitUntilReady, TheLimitIsTheCallers) {
  RecordedClient client;
  RecordingReporter reporter(false);
  ReadyWait wait = Scripted({DeviceReadiness::kOffline});
  wait.limitMs = 2000;
  EXPECT_EQ(WaitUntilReady(*client.adb, reporter, wait).end, ReadyWaitResult::End::kTimedOut);
  EXPECT_EQ(reporter.OutputLines().back(), "模拟器在 2 秒内未就绪（仍为 offline），不再等待");
  EXPECT_LT(client.clock->PausedMs(), 3000);
}

// adb's connect waits for an emulator that has not answered its handshake beyond the
// client's attempts; the server lists it offline, and the connection waits for it.
TEST(ConnectToEmulator, AnOfflineEmulatorIsWaitedForThenConnected) {
  RecordedClient client;  // adb's connect answers nothing in time
  RecordingReporter reporter(false);
  EXPECT_TRUE(ConnectToEmulator(*client.adb, reporter, "127.0.0.1:62001",
                                Scripted({DeviceReadiness::kOffline, DeviceReadiness::kOffline, DeviceReadiness::kReady})));
  EXPECT_EQ(reporter.Events(), (std::vector<Event>{{Kind::kOutput, "模拟器尚未就绪（offline），等待…"},
                                                   {Kind::kOutput, "模拟器已就绪"},
                                                   {Kind::kOutput, "连接成功！"},
                                                   {Kind::kThumbnail, ""},
                                                   {Kind::kStatus, "连接成功：127.0.0.1:62001"}}));
}

TEST(ConnectToEmulator, AStartingEmulatorThatNeverGetsReadyIsNotConnected) {
  RecordedClient client([](const std::string& line) {
    return line.find(" connect ") != std::string::npos ? std::string("already connected to 127.0.0.1:6555\r\n")
                                                       : std::string();
  });
  RecordingReporter reporter(false);
  ReadyWait wait = Scripted({DeviceReadiness::kBooting});
  wait.limitMs = 1000;
  EXPECT_FALSE(ConnectToEmulator(*client.adb, reporter, "127.0.0.1:6555", wait));
  EXPECT_EQ(reporter.OutputLines(), (std::vector<std::string>{"模拟器正在启动，等待…",
                                                              "模拟器在 1 秒内未就绪（sys.boot_completed 不为 1），不再等待",
                                                              "连接模拟器端口：127.0.0.1:6555 失败"}));
}

// An emulator that ended while adb's server still lists it, offline, with nothing listening at
// its port: adb answers the connect either way ("already connected" to the entry it keeps, or
// the refusal), and the wait for it would end only when the server drops it, in "ready".
TEST(ConnectToEmulator, AStaleOfflineEntryWithNothingListeningIsNotConnected) {
  for (const char* answer : {"already connected to 127.0.0.1:6555\r\n",
                             "failed to connect to '127.0.0.1:6555': Connection refused\r\n"}) {
    SCOPED_TRACE(answer);
    RecordedClient client([answer](const std::string& line) {
      return line.find(" connect ") != std::string::npos ? std::string(answer) : std::string();
    });
    RecordingReporter reporter(false);
    EXPECT_FALSE(ConnectToEmulator(*client.adb, reporter, "127.0.0.1:6555", Scripted({DeviceReadiness::kRefused})));
    EXPECT_EQ(reporter.Events(),
              (std::vector<Event>{{Kind::kOutput, "连接模拟器端口：127.0.0.1:6555 失败"},
                                  {Kind::kOutput,
                                   "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中它为 offline，而它的端口上已没有程序在监听"
                                   "（连接被拒绝）"}}));
    EXPECT_LT(client.clock->PausedMs(), 5000);  // no minute's wait
  }
}

// A connection that drops during a run: the next tap's connect finds it gone and adb makes it
// again, or adb's server has kept it, offline until the emulator answers; either way the tap
// waits there while the emulator gets ready. An emulator that is gone, or that does not get
// ready, gets no tap (nor key): the tap says why.
TEST(ConnectToEmulator, AConnectionDroppedDuringARunIsWaitedForBeforeTheTap) {
  using R = DeviceReadiness;
  const std::string refused = "failed to connect to '127.0.0.1:6555': Connection refused\r\n";
  struct Case {
    const char* name;
    std::string connectAnswer;  // after the drop
    R offline;                  // the device list's view, before the tap
    std::vector<R> afterDrop;   // the wait's probe after the drop
    std::vector<std::string> lines;
    std::string problem;        // empty: the tap is sent
  } cases[] = {
      {"connected anew, starting again", "connected to 127.0.0.1:6555\r\n", R::kUnknown, {R::kBooting, R::kReady},
       {"模拟器正在启动，等待…", "模拟器已就绪"}, ""},
      {"kept by adb's server, offline", "already connected to 127.0.0.1:6555\r\n", R::kOffline,
       {R::kBooting, R::kReady}, {"模拟器正在启动，等待…", "模拟器已就绪"}, ""},
      {"kept and online", "already connected to 127.0.0.1:6555\r\n", R::kUnknown, {R::kReady}, {}, ""},
      {"refused and out of adb's list", refused, R::kGone, {R::kGone}, {},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它；adb：failed to connect to '127.0.0.1:6555': "
       "Connection refused"},
      {"refused, kept offline by adb's server", refused, R::kRefused, {R::kRefused}, {},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中它为 offline，而它的端口上已没有程序在监听（连接被拒绝）；"
       "adb：failed to connect to '127.0.0.1:6555': Connection refused"},
      {"kept offline, then dropped by adb's server", "already connected to 127.0.0.1:6555\r\n", R::kOffline,
       {R::kOffline, R::kGone}, {"模拟器尚未就绪（offline），等待…", "模拟器已断开（adb 的设备列表中已没有它），不再等待"},
       "模拟器 127.0.0.1:6555 已断开：adb 的设备列表中已没有它"},
      {"offline for the whole wait", "already connected to 127.0.0.1:6555\r\n", R::kOffline, {R::kOffline},
       {"模拟器尚未就绪（offline），等待…", "模拟器在 60 秒内未就绪（仍为 offline），不再等待"},
       "模拟器 127.0.0.1:6555 在 60 秒内未就绪（仍为 offline）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool dropped = false;
    RecordedClient client([&](const std::string& line) {
      if (line.find(" connect ") == std::string::npos) return std::string();
      return dropped ? c.connectAnswer : std::string("already connected to 127.0.0.1:6555\r\n");
    });
    RecordingReporter reporter(false);
    ReadyWait wait;
    wait.probe = [&, calls = size_t{0}](const std::string&) mutable {
      if (!dropped) return R::kReady;
      return c.afterDrop[std::min(calls++, c.afterDrop.size() - 1)];
    };
    wait.offlineProbe = [&](const std::string&) { return c.offline; };
    ASSERT_TRUE(ConnectToEmulator(*client.adb, reporter, "127.0.0.1:6555", wait));
    const size_t before = reporter.OutputLines().size();
    dropped = true;
    client.Clear();
    const CommandSent sent = client.adb->Tap("3", "4");
    const std::vector<std::string> lines = reporter.OutputLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), c.lines);
    EXPECT_EQ(sent.sent, c.problem.empty());
    EXPECT_EQ(sent.problem, c.problem);
    const std::string tap = client.Device() + " shell input tap 3 4";
    EXPECT_EQ(client.Lines().back() == tap, c.problem.empty()) << client.Lines().back();
    // A key event connects nothing, and asks the same.
    client.Clear();
    EXPECT_EQ(client.adb->KeyEvent(3).sent, c.problem.empty());
    EXPECT_EQ(client.Lines().size(), c.problem.empty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace lingqiao
