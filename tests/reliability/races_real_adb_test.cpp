// The shared client and clients side by side through Debian's adb and the simulator: what
// each device receives is its own run's taps, all of them, in order, while captures and
// reconnects go on through the same client.
#include <gtest/gtest.h>

#include <thread>

#include "device/adb_client.h"
#include "engine/reporter.h"
#include "engine/run_session.h"
#include "session_thread.h"
#include "engine/startup.h"
#include "simulated_emulators.h"

namespace lingqiao {
namespace {

// Builds a script of `count` taps at (1,y) through (count,y), each line ended by CRLF; the y value
// tells the two devices' runs apart.
std::string Taps(int count, int y) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "屏幕点击(" + std::to_string(i) + "," + std::to_string(y) + ")\r\n";
  return text;
}

// The journal lines the simulator records for those same taps on the device at index `device`,
// keyed by that device's port, in the order Taps writes them.
std::vector<std::string> TapEffects(const SimulatedEmulators& sim, size_t device, int count, int y) {
  std::vector<std::string> effects;
  for (int i = 1; i <= count; ++i) {
    effects.push_back("{\"port\":" + std::to_string(sim.Ports()[device]) + ",\"tap\":[" + std::to_string(i) + "," +
                      std::to_string(y) + "]}");
  }
  return effects;
}

TEST(SharedClientRealAdb, ARunAReconnectAndRefreshesOnOneClientNextToASecondClient) {
  SimulatedEmulators sim(2);
  ASSERT_TRUE(sim.Ready());
  AdbClient shared, other;
  RecordingReporter startReport, runReport, reconnectReport, otherReport;
  // Both clients start through one SharedAdbStart before either connects to its own emulator.
  SharedAdbStart start(SimulatedEmulators::AdbPath());
  ASSERT_TRUE(start.Start(shared, startReport));
  ASSERT_TRUE(start.Start(other, otherReport));
  ASSERT_TRUE(ConnectToEmulator(shared, startReport, sim.Address(0)));
  ASSERT_TRUE(ConnectToEmulator(other, otherReport, sim.Address(1)));

  constexpr int kTaps = 15;
  // Both runs go at once, while the reconnect and refresh threads use `shared` during its run.
  testing::SessionThread run(shared, runReport, Taps(kTaps, 1));
  testing::SessionThread otherRun(other, otherReport, Taps(kTaps, 2));
  std::thread reconnect([&] {
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ConnectToEmulator(shared, reconnectReport, sim.Address(0)));
  });
  std::vector<std::string> pictures;
  // `pictures` is written only by this thread and read only after the join.
  std::thread refresh([&] {
    for (int i = 0; i < 3; ++i) pictures.push_back(shared.CaptureScreen());
  });
  EXPECT_EQ(run.Join().end, RunOutcome::End::kCompleted);
  EXPECT_EQ(otherRun.Join().end, RunOutcome::End::kCompleted);
  reconnect.join();
  refresh.join();

  // Each device's journal must hold exactly its own run's taps, in order, with none lost, doubled
  // or taken from the other device.
  EXPECT_EQ(sim.EffectsAfter(0, kTaps - 1), TapEffects(sim, 0, kTaps, 1));
  EXPECT_EQ(sim.EffectsAfter(1, kTaps - 1), TapEffects(sim, 1, kTaps, 2));
  for (const std::string& picture : pictures) EXPECT_EQ(picture.substr(0, 4), "\x89PNG");
  // Only the run's and the reconnects' thumbnails are checked, and each must begin with the PNG
  // signature.
  for (const RecordingReporter* r : {&runReport, &reconnectReport}) {
    for (const auto& e : r->Events()) {
      if (e.kind == RecordingReporter::Kind::kThumbnail) {
        EXPECT_EQ(e.text.substr(0, 4), "\x89PNG");
      }
    }
  }
}

}  // namespace
}  // namespace lingqiao
