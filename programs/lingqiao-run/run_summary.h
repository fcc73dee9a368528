// What lingqiao-run says at the end: the summary on standard error and the exit code, what a
// stop leaves, and the JUnit report; and what a run that cannot start says.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "device_run.h"
#include "headless_run.h"
#include "junit_report.h"
#include "run_display.h"
#include "run_options.h"
#include "terminal.h"

namespace lingqiao {

// After every device's run: what went wrong, on standard error, and the exit code.
int Summarize(const std::vector<std::shared_ptr<DeviceRun>>& runs, const std::string& adbPath,
              const std::string& noAdbLine, RunDisplay& display);
// "已中断（Ctrl+C）" or the signal's name.
std::string StoppedText();
// After a stop: where each device stood.
void SummarizeStop(const std::vector<std::shared_ptr<DeviceRun>>& runs, RunDisplay& display);

double SecondsSince(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to = std::chrono::steady_clock::now());

// Writes the report when one was asked for; a file that cannot be written is warned about and
// leaves the exit code as it is. `finished`: which devices' threads had ended.
void WriteReport(const std::vector<JUnitSuite>& suites, const RunOptions& options, double seconds,
                 RunDisplay& display);
void WriteReport(const std::vector<std::shared_ptr<DeviceRun>>& runs, const std::vector<bool>& finished,
                 const RunOptions& options, double seconds, RunDisplay& display);

// The run of --device auto when the search found nothing: what to do about it, and a report
// that says so.
HeadlessResult NothingFound(const RunOptions& options, TextSink& sink, std::chrono::steady_clock::time_point began);
// The script file cannot be read: said on standard error, and the CI server still learns why
// every device has no result.
HeadlessResult UnreadableScript(const RunOptions& options, const std::vector<std::string>& addresses,
                                std::chrono::steady_clock::time_point began, RunDisplay& display);

}  // namespace lingqiao
