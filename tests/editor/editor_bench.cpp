// The editor core's costs on a 10,000-line script, set up as the main window sets up its
// editor (Visual Basic styling, the keyword lists):
//
//   editor_bench --benchmark_filter=SetText     SETTEXT of the whole script, styling included
//   editor_bench --benchmark_filter=Type        one character typed on line 5,000 (insert,
//                                               restyle, undo record)
//   editor_bench --benchmark_filter=GetText     GETTEXT of the whole script
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "ui/editor/editor_core.h"

namespace lingqiao::editor {
namespace {

using testing::U8;

const std::string& Script() {
  static const std::string script = [] {
    const std::vector<std::string> lines = {
        U8(u8"屏幕点击(360,200)"), U8(u8"延时(1000)"), U8(u8"' 打开浏览器，搜索"),
        U8(u8"文本输入(hello world)"), U8(u8"屏幕滑动(100,900,100,300)"),
        U8(u8"运行应用(com.android.browser,.BrowserActivity)"), U8(u8"手动变量 = \"验证码\""),
        U8(u8"点击屏幕文本(搜索)")};
    std::string text;
    for (int i = 0; i < 10000; ++i) text += lines[i % lines.size()] + "\r\n";
    return text;
  }();
  return script;
}

std::unique_ptr<EditorCore> ConfiguredCore() {
  auto core = std::make_unique<EditorCore>();
  testing::ConfigureLikeScriptEditor([&](unsigned msg, uintptr_t w, intptr_t l) { core->Message(msg, w, l); });
  return core;
}

void BM_SetText(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto core = ConfiguredCore();
    state.ResumeTiming();
    core->Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(Script().c_str()));
    benchmark::DoNotOptimize(core->document().StyleAt(Script().size() - 3));
    state.PauseTiming();
    core.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Script().size()));
}
BENCHMARK(BM_SetText)->Unit(benchmark::kMillisecond);

void BM_TypeCharacterOnLine5000(benchmark::State& state) {
  auto core = ConfiguredCore();
  core->Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(Script().c_str()));
  core->Message(sci::kEmptyUndoBuffer);
  const auto lineStart = static_cast<size_t>(core->Message(sci::kPositionFromLine, 5000));
  core->SetSelection(lineStart + 6, lineStart + 6);
  int typed = 0;
  for (auto _ : state) {
    core->TypeText("7");
    // The typed run is taken back now and then so that the line stays a script line.
    if (++typed == 64) {
      state.PauseTiming();
      core->Undo();
      typed = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TypeCharacterOnLine5000)->Unit(benchmark::kMicrosecond);

void BM_GetText(benchmark::State& state) {
  auto core = ConfiguredCore();
  core->Message(sci::kSetText, 0, reinterpret_cast<intptr_t>(Script().c_str()));
  std::string buffer(Script().size() + 1, '\0');
  for (auto _ : state) {
    const intptr_t length = core->Message(sci::kGetTextLength);
    core->Message(sci::kGetText, static_cast<uintptr_t>(length + 1), reinterpret_cast<intptr_t>(buffer.data()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Script().size()));
}
BENCHMARK(BM_GetText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lingqiao::editor
