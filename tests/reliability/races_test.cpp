// One client shared as the main window shares g_adb: the start-up thread, a run, the reconnect
// button and thumbnail refreshes at once; and clients side by side, one per emulator. Each
// operation's console lines must stay together, in the order the operation writes them, and
// each capture must be the picture the device gave. Run under ThreadSanitizer by the linux-tsan
// preset.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "device/adb_client.h"
#include "device/adb_output.h"
#include "platform/file_system.h"
#include "platform/recording_console.h"
#include "engine/reporter.h"
#include "engine/script_runner.h"
#include "engine/startup.h"
#include "whole_png.h"

namespace lingqiao {
namespace {

constexpr char kAddress[] = "127.0.0.1:6555";

const std::string& kPicture = testing::kWholePng;
const std::string kDump =
    "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><hierarchy rotation=\"0\">"
    "<node text=\"\xE8\xAE\xBE\xE7\xBD\xAE\" bounds=\"[10,20][30,40]\" /></hierarchy>";

struct Written {
  std::thread::id thread;
  std::string line;
};

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A recording console that answers as adb and a device would, at once, and notes which thread
// wrote each line. The pulled files are written where the pull line asks for them.
class DeviceConsole {
 public:
  DeviceConsole() {
    auto console = std::make_unique<RecordingConsole>([this](const std::string& line) { return Answer(line); });
    console_ = console.get();
    adb = std::make_unique<AdbClient>(std::move(console), std::make_shared<CountingClock>(false));
  }

  std::vector<Written> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }

  std::unique_ptr<AdbClient> adb;

 private:
  // Called by the console under its own lock, in the order of the lines.
  std::string Answer(const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      written_.push_back({std::this_thread::get_id(), line});
    }
    if (Has(line, " version")) return "Android Debug Bridge version 1.0.41\r\n";
    if (Has(line, " connect ")) return std::string("already connected to ") + kAddress + "\r\n";
    if (Has(line, " pull ")) {
      const std::string local = line.substr(line.rfind(' ') + 1);
      WriteWholeFile(local, Has(line, "ui.xml") ? kDump : kPicture);
      return "1 file pulled, 0 skipped. (69 bytes in 0.001s)\r\n";
    }
    return {};
  }

  RecordingConsole* console_;
  mutable std::mutex mutex_;
  std::vector<Written> written_;
};

// The lines of one operation come one after another from the thread that runs it: a tap right
// after its connect, a pull right after the screenshot or dump it fetches, the server start's
// lines in one piece.
void ExpectOperationsWhole(const std::vector<Written>& lines) {
  struct Rule {
    const char* line;   // a line with this in it
    const char* after;  // comes right after one with this, from the same thread
    int seen = 0;
  } rules[] = {
      {" shell input tap ", " connect "},
      {" pull /sdcard/jt.png ", " shell screencap -p /sdcard/jt.png"},
      {" pull /sdcard/ui.xml ", " shell uiautomator dump /sdcard/ui.xml"},
      {" version", " start-server"},
      {" start-server", "cd "},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    for (Rule& rule : rules) {
      if (!Has(lines[i].line, rule.line)) continue;
      ++rule.seen;
      EXPECT_TRUE(i > 0 && Has(lines[i - 1].line, rule.after) && lines[i - 1].thread == lines[i].thread)
          << i << ": " << lines[i].line;
      break;
    }
  }
  for (const Rule& rule : rules) EXPECT_GT(rule.seen, 0) << rule.line;
}

std::string Script(int taps) {
  std::string text;
  for (int i = 1; i <= taps; ++i) {
    text += "屏幕点击(" + std::to_string(i) + "," + std::to_string(i) + ")\r\n";
    if (i % 5 == 0) text += "点击屏幕文本(设置)\r\n";
  }
  return text;
}

TEST(SharedClient, StartupRunReconnectAndRefreshesKeepEachOperationWhole) {
  DeviceConsole device;
  AdbClient& adb = *device.adb;
  RecordingReporter startupReport, runReport, reconnectReport, refreshReport;

  // The start-up thread starts the server and connects while the user already clicks.
  std::thread startup([&] {
    int attempts = 0;
    // No wait: the console is this test's, whatever adb server the machine runs.
    EXPECT_TRUE(StartupAdbSteps(adb, startupReport, "/opt/x/adb", attempts, kAddress, ReadyWait()));
  });
  // Two runs at once, as two quick clicks of the run button give.
  ScriptRun first = RunScriptCommand(adb, runReport, Script(100));
  ScriptRun second = RunScriptCommand(adb, runReport, Script(60));
  std::thread reconnect([&] {
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(ConnectToEmulator(adb, reconnectReport, kAddress, ReadyWait()));
  });
  std::thread refresh([&] {
    for (int i = 0; i < 100; ++i) refreshReport.RefreshThumbnail(adb);
  });
  startup.join();
  EXPECT_EQ(first.Join().end, RunOutcome::End::kCompleted);
  EXPECT_EQ(second.Join().end, RunOutcome::End::kCompleted);
  reconnect.join();
  refresh.join();

  ExpectOperationsWhole(device.Lines());
  // Every capture is the device's picture, whole.
  for (const RecordingReporter* r : {&startupReport, &runReport, &reconnectReport, &refreshReport}) {
    for (const auto& e : r->Events()) {
      if (e.kind == RecordingReporter::Kind::kThumbnail) {
        EXPECT_EQ(e.text, kPicture);
      }
    }
  }
  EXPECT_EQ(refreshReport.ThumbnailRefreshes(), 100);
}

TEST(SideBySide, ClientsOfTheirOwnShareNothing) {
  constexpr int kClients = 4;
  std::vector<std::unique_ptr<DeviceConsole>> devices;
  std::vector<std::unique_ptr<RecordingReporter>> reports;
  for (int i = 0; i < kClients; ++i) {
    devices.push_back(std::make_unique<DeviceConsole>());
    reports.push_back(std::make_unique<RecordingReporter>());
  }
  SharedAdbStart start("/opt/x/adb");
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      AdbClient& adb = *devices[i]->adb;
      ASSERT_TRUE(start.Start(adb, *reports[i]));
      ASSERT_TRUE(ConnectToEmulator(adb, *reports[i], kAddress, ReadyWait()));
      std::thread refresh([&] {
        for (int n = 0; n < 10; ++n) EXPECT_EQ(adb.CaptureScreen(), kPicture);
      });
      EXPECT_EQ(RunScriptThread(adb, *reports[i], Script(20)).end, RunOutcome::End::kCompleted);
      refresh.join();
    });
  }
  for (std::thread& t : threads) t.join();
  int serverStarts = 0;
  for (int i = 0; i < kClients; ++i) {
    SCOPED_TRACE(i);
    int taps = 0;
    for (const Written& w : devices[i]->Lines()) {
      taps += Has(w.line, " shell input tap ");
      serverStarts += Has(w.line, " start-server");
    }
    EXPECT_EQ(taps, 20 + 4);  // the script's taps and the texts it tapped
  }
  // One client starts the server; the others take its names.
  EXPECT_EQ(serverStarts, 1);
}

// A program that ends under a worker still inside its operations (lingqiao-run stopped, the
// window closed): the interpreter, the real one, is ended from the other thread; the worker's
// operations come out of it and never start it again.
TEST(SharedClient, AnInterpreterEndedUnderAWorkerStaysEnded) {
  AdbClient adb;
  std::atomic<int> operations{0};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      adb.RunAdbCommand("echo x", 5);
      ++operations;
    }
  });
  while (operations.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  adb.EndConsole();
  worker.join();
  EXPECT_EQ(adb.RunAdbCommand("echo after"), "");
  EXPECT_EQ(adb.ConsoleRestarts(), 0);
}

}  // namespace
}  // namespace lingqiao
