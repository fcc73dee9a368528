// The interpreter's cost per line, and how close a run over a real console comes to the
// pauses it asks for.
//
//   engine_bench --benchmark_filter='Line'      per-line cost: describe and execute mode,
//                                               recording console, clock that does not wait
//   engine_bench --benchmark_filter=TapScript   100 taps through the console host into the
//                                               fake adb, clock that waits and counts
//   engine_bench --benchmark_filter=Program     a 10,000-line script with nested blocks read
//                                               into a program and checked (goal: 5 ms)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "device/adb_client.h"
#include "platform/clock.h"
#include "engine/reporter.h"
#include "engine/script_check.h"
#include "engine/script_line.h"
#include "engine/script_runner.h"
#include "fake_adb_fixture.h"
#include "recorded_client.h"

namespace lingqiao {
namespace {

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = {
      "屏幕点击(100,200)", "延时(0)",        "屏幕滑动(100,200,300,400)",
      "模拟按键(3)",       "文本输入(hello)", "运行应用(com.android.browser,.BrowserActivity)"};
  return lines;
}

void BM_DescribeLine(benchmark::State& state) {
  testing::RecordedClient client;
  size_t i = 0;
  for (auto _ : state) {
    std::string callFormat;
    benchmark::DoNotOptimize(ExecuteScriptLine(*client.adb, Lines()[i], callFormat, true));
    benchmark::DoNotOptimize(callFormat);
    if (++i == Lines().size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DescribeLine);

void BM_ExecuteLine(benchmark::State& state) {
  testing::RecordedClient client;
  std::string callFormat;
  size_t i = 0;
  int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExecuteScriptLine(*client.adb, Lines()[i], callFormat, false));
    if (++i == Lines().size()) i = 0;
    // The recording console keeps every line; forget them now and then.
    if ((++n & 4095) == 0) client.Clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecuteLine);

// The run over the console host (Linux) into the fake adb, as the run button runs it: every
// tap is a connect and a tap, each with its 100 ms pause. The figure is wall time over the
// pauses the run asked for.
void BM_TapScriptAgainstFakeAdb(benchmark::State& state) {
  FakeAdbFixture fake;
  auto clock = std::make_shared<CountingClock>(true);
  AdbClient adb(clock);
  adb.StartServer(FakeAdbFixture::AdbProgram().string());
  adb.SetDeviceAddress("127.0.0.1:6555");
  adb.ConnectDevice();
  std::string script;
  for (int i = 0; i < 100; ++i) {
    script += "屏幕点击(" + std::to_string(100 + i) + "," + std::to_string(200 + i) + ")\r\n";
  }
  double wall = 0, paused = 0;
  for (auto _ : state) {
    RecordingReporter reporter(false);
    const int64_t pausedBefore = clock->PausedMs();
    const auto start = std::chrono::steady_clock::now();
    RunScript(adb, reporter, script);
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    paused += static_cast<double>(clock->PausedMs() - pausedBefore);
  }
  state.counters["wall_ms"] = wall / static_cast<double>(state.iterations());
  state.counters["paused_ms"] = paused / static_cast<double>(state.iterations());
  state.counters["wall_over_pauses"] = paused > 0 ? wall / paused : 0;
  state.counters["adb_calls"] = static_cast<double>(fake.ReadCalls().size());
}
BENCHMARK(BM_TapScriptAgainstFakeAdb)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sub-scripts of the check, in memory: the figure is the reading and checking, not the disk.
class OneSubScript : public SubScriptSource {
 public:
  std::string Find(const std::string& name, const std::string&, std::string&) override { return name; }
  bool Read(const std::string&, std::string& text) override {
    text = "重复(3)\r\n屏幕点击(1,2)\r\n结束重复\r\n";
    return true;
  }
  std::string FolderOf(const std::string&) override { return {}; }
};

// 10,000 lines: blocks nested up to eight deep around commands, comments and indentation, as a
// long hand-written script would hold them.
std::string NestedBlocksScript() {
  const std::vector<std::string> body = {
      "屏幕点击(100,200)", "延时(500)", "' 等页面出来", "点击屏幕文本(设置)", "屏幕滑动(360,1000,360,300)",
  };
  std::string script;
  int lines = 0;
  int depth = 0;
  auto add = [&](const std::string& line) {
    script += std::string(static_cast<size_t>(depth), '\t') + line + "\r\n";
    ++lines;
  };
  // A fixed sequence of choices: blocks open a little more often than they close, so that the
  // depth climbs to eight and wanders below it. Open blocks: 'r' a repeat, 'i' a condition, 'e'
  // a condition past its 否则.
  std::string open;
  auto close = [&] {
    --depth;
    add(open.back() == 'r' ? "结束重复" : "结束如果");
    open.pop_back();
  };
  uint32_t seed = 12345;
  for (int i = 0; lines + static_cast<int>(open.size()) < 10000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t choice = (seed >> 16) % 16;
    const bool room = depth < 8 && lines + static_cast<int>(open.size()) + 2 <= 10000;
    if (choice < 2 && room) {
      add(choice == 0 ? "重复(" + std::to_string(i % 7) + ")" : "重复()");
      open += 'r';
      ++depth;
    } else if (choice < 4 && room) {
      add(choice == 2 ? "如果屏幕有文本(确定,3000)" : "如果屏幕没有图片(弹窗.png,,500)");
      open += 'i';
      ++depth;
    } else if (choice == 4 && !open.empty() && open.back() == 'i') {
      --depth;
      add("否则");
      ++depth;
      open.back() = 'e';
    } else if (choice == 5 && !open.empty()) {
      add(open.find('r') != std::string::npos ? "跳出重复" : "运行脚本(子.Wexil)");
    } else if (choice >= 13 && !open.empty()) {
      close();
    } else {
      add(body[static_cast<size_t>(i) % body.size()]);
    }
  }
  while (!open.empty()) close();
  return script;
}

void BM_ReadAndCheckProgram(benchmark::State& state) {
  const std::string script = NestedBlocksScript();
  OneSubScript files;
  size_t statements = 0;
  int deepest = 0;
  for (auto _ : state) {
    const ScriptCheck check = CheckScript(script, "", files);
    if (!check.Passed()) {
      state.SkipWithError("the script does not pass its check");
      break;
    }
    statements = check.scripts[0].program.statements.size();
    for (const Statement& s : check.scripts[0].program.statements) deepest = std::max(deepest, s.depth);
  }
  state.counters["lines"] = static_cast<double>(statements);
  state.counters["deepest"] = deepest;
}
BENCHMARK(BM_ReadAndCheckProgram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lingqiao
