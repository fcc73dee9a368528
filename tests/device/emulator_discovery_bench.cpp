// The whole emulator search as a user's PC runs it: every port of the makers' rules, BlueStacks'
// conf, and adb's server; once with nothing running, once with 16 simulated emulators answering
// and connected to adb's server (budgets: 1 s and 1.5 s), and once more with a port that never
// answers besides.
#include <benchmark/benchmark.h>

#include "adb_session.h"
#include "device/emulator_discovery.h"

namespace lingqiao {
namespace {

using sim::testing::AdbSession;

void Search(benchmark::State& state, const EmulatorSearch& search, size_t expectAtLeast) {
  size_t found = 0;
  for (auto _ : state) found = FindEmulators(search).size();
  state.counters["found"] = static_cast<double>(found);
  if (found < expectAtLeast) state.SkipWithError("fewer emulators found than run");
}

void BM_FindEmulatorsNothingRunning(benchmark::State& state) {
  // A private adb server port where no server runs.
  AdbSession session(1);
  EmulatorSearch search;
  search.adbServerPort = session.ServerPort();
  Search(state, search, 0);
}
BENCHMARK(BM_FindEmulatorsNothingRunning)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FindEmulators16Running(benchmark::State& state) {
  AdbSession session(16);
  if (!session.Ready() || !session.ConnectAll()) {
    state.SkipWithError("the simulators did not start or connect");
    return;
  }
  // The makers' rules as they stand, and the 16 devices' ports as MuMu instances besides.
  EmulatorSearch search;
  for (int i = 0; i < 16; ++i) search.rules.push_back({"MuMu模拟器", session.Port(static_cast<size_t>(i)), 0, 1});
  search.adbServerPort = session.ServerPort();
  Search(state, search, 16);
}
BENCHMARK(BM_FindEmulators16Running)->Unit(benchmark::kMillisecond)->Iterations(20);

// The slowest case there is: a port that takes the connection and never answers (an emulator
// still starting, another service) holds the search until the answer time-out.
void BM_FindEmulators16RunningAndASilentPort(benchmark::State& state) {
  AdbSession session(16);
  AdbSession silent(1, {"--offline", "3600000"});
  if (!session.Ready() || !silent.Ready() || !session.ConnectAll()) {
    state.SkipWithError("the simulators did not start or connect");
    return;
  }
  EmulatorSearch search;
  for (int i = 0; i < 16; ++i) search.rules.push_back({"MuMu模拟器", session.Port(static_cast<size_t>(i)), 0, 1});
  search.rules.push_back({"夜神模拟器", silent.Port(), 0, 1});
  search.adbServerPort = session.ServerPort();
  Search(state, search, 16);
}
BENCHMARK(BM_FindEmulators16RunningAndASilentPort)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace lingqiao

BENCHMARK_MAIN();
