// Runs through Debian's adb against the simulator.
//
// BM_TapScript: a 50-line tap script on 1 and on 8 clients at once, in this process: wall
// time divided by the pauses the run asked for on each device. Above 1 is time the run spent
// beyond its own pauses (adb, the console, the simulator, contention).
//
// BM_TapLinePacing: one tap line as a run session carries it out, in each pacing (0: the fixed
// pauses, 1: until the console shows the command has ended), against the device's own time:
// the same "adb -s ADDRESS shell input tap" run straight from a shell. beyond_device_ms is what
// the line costs on top of that (the connect before the tap, the console, the pauses).
//
// BM_RunnerOnDevices: lingqiao-run as a user starts it, a 20-tap script on 1, 8, 32 and 64
// simulated devices (one simulator serving every port, the adb server up before, as in the
// demo): the program's whole wall time, start-up, connections and closing captures included,
// and that time as a ratio to the run on one device. The table at the end gives the ratios
// of this one benchmark run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "device/adb_client.h"
#include "platform/file_system.h"
#include "engine/reporter.h"
#include "engine/run_session.h"
#include "simulated_emulators.h"

namespace lingqiao {
namespace {

void BM_TapScript(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  SimulatedEmulators sim(devices);
  if (!sim.Ready()) {
    state.SkipWithError("the simulator did not start");
    return;
  }
  std::vector<std::shared_ptr<CountingClock>> clocks;
  std::vector<std::unique_ptr<AdbClient>> clients;
  for (int d = 0; d < devices; ++d) {
    clocks.push_back(std::make_shared<CountingClock>(true));
    clients.push_back(std::make_unique<AdbClient>(clocks.back()));
    clients.back()->StartServer(SimulatedEmulators::AdbPath());
    clients.back()->SetDeviceAddress(sim.Address(static_cast<size_t>(d)));
    clients.back()->ConnectDevice();
  }
  std::string script;
  for (int i = 0; i < 50; ++i) script += "屏幕点击(" + std::to_string(100 + i) + ",200)\r\n";
  double ratioSum = 0;
  for (auto _ : state) {
    std::vector<int64_t> before;
    for (auto& c : clocks) before.push_back(c->PausedMs());
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> runs;
    for (auto& client : clients) {
      runs.emplace_back([&script, &client] {
        RecordingReporter reporter(false);
        RunSession(*client, reporter).Run(script);
      });
    }
    for (auto& t : runs) t.join();
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double paused = 0;
    for (size_t d = 0; d < clocks.size(); ++d) paused += static_cast<double>(clocks[d]->PausedMs() - before[d]);
    ratioSum += wallMs / (paused / devices);
  }
  state.counters["wall_per_pauses"] = ratioSum / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TapScript)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// Mean milliseconds of `adb -s ADDRESS shell input tap 1 1` run from a shell, `count` times.
double DirectTapMs(const SimulatedEmulators& sim, int count) {
  const std::string command = SimulatedEmulators::AdbPath() + " -s " + sim.Address(0) + " shell input tap 1 1 >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (std::system(command.c_str()) != 0) return -1;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
}

void BM_TapLinePacing(benchmark::State& state) {
  const Pacing pacing = state.range(0) == 0 ? Pacing::kPauses : Pacing::kCommandDone;
  constexpr int kLines = 20;
  SimulatedEmulators sim(1);
  if (!sim.Ready()) {
    state.SkipWithError("the simulator did not start");
    return;
  }
  AdbClient client;
  client.StartServer(SimulatedEmulators::AdbPath());
  client.SetDeviceAddress(sim.Address(0));
  client.ConnectDevice();
  std::string script;
  for (int i = 0; i < kLines; ++i) script += "屏幕点击(" + std::to_string(100 + i) + ",200)\r\n";
  double lineMs = 0, deviceMs = 0;
  for (auto _ : state) {
    deviceMs += DirectTapMs(sim, kLines);
    RecordingReporter reporter(false);
    RunSteps steps;
    steps.pacing = pacing;
    const auto start = std::chrono::steady_clock::now();
    RunSession(client, reporter, std::move(steps)).Run(script);
    lineMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kLines;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["line_ms"] = lineMs / n;
  state.counters["device_ms"] = deviceMs / n;
  state.counters["beyond_device_ms"] = (lineMs - deviceMs) / n;
}
BENCHMARK(BM_TapLinePacing)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mean wall seconds of lingqiao-run for each number of devices, in the order measured.
std::map<int, std::pair<double, int>>& RunnerWalls() {
  static std::map<int, std::pair<double, int>> walls;
  return walls;
}

void BM_RunnerOnDevices(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  SimulatedEmulators sim(devices);
  if (!sim.Ready()) {
    state.SkipWithError("the simulator did not start");
    return;
  }
  const std::string script = (sim.Folder() / "taps.Wexil").string();
  std::string text;
  for (int i = 0; i < 20; ++i) text += "屏幕点击(" + std::to_string(100 + i) + ",200)\r\n";
  WriteWholeFile(script, text);
  std::string command = ProgramFolder() + "/lingqiao-run";
  for (int d = 0; d < devices; ++d) command += " --device " + sim.Address(static_cast<size_t>(d));
  command += " " + script + " >/dev/null 2>&1";
  auto& [sum, count] = RunnerWalls()[devices];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("lingqiao-run did not run every line on every device");
      return;
    }
    sum += wall;
    ++count;
  }
  const auto one = RunnerWalls().find(1);
  if (one != RunnerWalls().end() && one->second.second > 0) {
    state.counters["ratio_to_1_device"] = (sum / count) / (one->second.first / one->second.second);
  }
}
BENCHMARK(BM_RunnerOnDevices)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void PrintRunnerRatios() {
  const auto& walls = RunnerWalls();
  const auto one = walls.find(1);
  if (one == walls.end() || one->second.second == 0) return;
  const double base = one->second.first / one->second.second;
  std::printf("\nlingqiao-run, 20 taps on each device: wall time as a ratio to 1 device (%.2f s)\n", base);
  for (const auto& [devices, wall] : walls) {
    if (wall.second == 0) continue;
    const double mean = wall.first / wall.second;
    std::printf("  %2d devices  %6.2f s  %5.3f\n", devices, mean, mean / base);
  }
}

}  // namespace
}  // namespace lingqiao

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  lingqiao::PrintRunnerRatios();
  return 0;
}
