#include "engine/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "device/recording_console.h"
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
      if (c.started) EXPECT_EQ(farm.clients[i]->GetAdbFileName(), "adb") << "client " << i;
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
  EXPECT_TRUE(StartupAdbSteps(*client.adb, reporter, DefaultAdbPath(), attempts));
  EXPECT_EQ(reporter.Events(),
            (std::vector<Event>{{Kind::kOutput, "正在开启ADB服务"},
                                {Kind::kOutput, "开启ADB服务成功，开始连接"},
                                {Kind::kOutput, "连接成功！"},
                                {Kind::kThumbnail, ""},
                                {Kind::kHint, "连接成功：127.0.0.1:6555"}}));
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
    EXPECT_FALSE(ConnectToEmulator(*client.adb, reporter, c.address));
    EXPECT_EQ(reporter.Events(), (std::vector<Event>{{Kind::kOutput, c.line}}));
    // The client's own ten attempts, and nothing else.
    const auto lines = client.Lines();
    EXPECT_EQ(lines.size(), 10u);
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("adb connect ", 0), 0u) << line;
  }
}

}  // namespace
}  // namespace lingqiao
