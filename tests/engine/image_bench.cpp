// The picture matcher side by side with OpenCV's matchTemplate (TM_CCOEFF_NORMED, a full
// search), on the same grey screens and templates:
//
//   image_bench                                   every case, ours, OpenCV's with its own
//                                                 threads and OpenCV's on one thread
//   image_bench --benchmark_filter=1080           the 1080x1920 screens only
//   image_bench --benchmark_filter='BM_FindImage|OneThread'
//                                                 ours against OpenCV's on one thread
//
// Each case is a synthetic app screen (tests/engine/synthetic_screen.h) of 720x1280 or
// 1080x1920 and a 64x64, a 128x128 or a thin 80x16 template (a piece of a line of text) cut
// from it at one of three places (a list row's
// icon and text, the title bar, a row's right-hand part), then given noise of its own, as a
// capture taken at another moment. Before timing, each case checks that the place found is the
// one the template was cut from, for both matchers; a case where either misses stops with an
// error. Both are handed grey pictures: turning the PNG's colours into grey is not timed.
#include <benchmark/benchmark.h>

#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>

#include "engine/image_match.h"
#include "synthetic_screen.h"

namespace lingqiao {
namespace {

const GreyImage& ScreenOf(int width, int height) {
  static std::map<std::pair<int, int>, GreyImage> screens;
  auto it = screens.find({width, height});
  if (it == screens.end()) it = screens.emplace(std::pair{width, height}, testing::SyntheticScreen(width, height, 2024)).first;
  return it->second;
}

struct Case {
  const GreyImage* screen;
  GreyImage picture;
  int left, top;
};

Case CaseOf(const benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int pictureWidth = static_cast<int>(state.range(2)), pictureHeight = static_cast<int>(state.range(3));
  const int place = static_cast<int>(state.range(4));
  const GreyImage& screen = ScreenOf(width, height);
  const int unit = width / 45;
  // A list row's icon with the start of its text, the title bar, a row's right-hand part.
  const int lefts[] = {unit / 2, width / 3, width - pictureWidth - unit};
  const int tops[] = {height * 2 / 5 + 3, unit * 2, height * 3 / 5 + 7};
  Case c{&screen, testing::Cut(screen, lefts[place], tops[place], pictureWidth, pictureHeight), lefts[place],
         tops[place]};
  testing::AddNoise(c.picture, 4, 100 + place);
  return c;
}

cv::Mat MatOf(const GreyImage& image) {
  return cv::Mat(image.height, image.width, CV_8UC1, const_cast<uint8_t*>(image.pixels.data()));
}

void BM_FindImage(benchmark::State& state) {
  const Case c = CaseOf(state);
  const ImageMatch first = FindImage(*c.screen, c.picture);
  if (first.left != c.left || first.top != c.top) {
    state.SkipWithError(("found at " + std::to_string(first.left) + "," + std::to_string(first.top)).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindImage(*c.screen, c.picture));
  state.counters["similarity"] = first.similarity;
}

void OpenCvMatch(benchmark::State& state, int threads) {
  const Case c = CaseOf(state);
  const int before = cv::getNumThreads();
  if (threads) cv::setNumThreads(threads);
  const cv::Mat screen = MatOf(*c.screen), picture = MatOf(c.picture);
  cv::Mat scores;
  auto match = [&] {
    cv::matchTemplate(screen, picture, scores, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
    return std::pair{best, at};
  };
  const auto [best, at] = match();
  if (at.x != c.left || at.y != c.top) {
    state.SkipWithError(("found at " + std::to_string(at.x) + "," + std::to_string(at.y)).c_str());
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(match());
    state.counters["similarity"] = SimilarityOf(best);
    state.counters["threads"] = cv::getNumThreads();
  }
  cv::setNumThreads(before);
}

void BM_OpenCvMatchTemplate(benchmark::State& state) { OpenCvMatch(state, 0); }
void BM_OpenCvMatchTemplateOneThread(benchmark::State& state) { OpenCvMatch(state, 1); }

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "tw", "th", "place"})->Unit(benchmark::kMillisecond);
  for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
    for (const auto& [tw, th] : {std::pair{64, 64}, std::pair{128, 128}, std::pair{80, 16}}) {
      for (int place = 0; place < 3; ++place) b->Args({w, h, tw, th, place});
    }
  }
}

BENCHMARK(BM_FindImage)->Apply(Cases);
BENCHMARK(BM_OpenCvMatchTemplate)->Apply(Cases);
BENCHMARK(BM_OpenCvMatchTemplateOneThread)->Apply(Cases);

}  // namespace
}  // namespace lingqiao
