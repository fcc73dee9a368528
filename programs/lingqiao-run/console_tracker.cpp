#include "console_tracker.h"

#include <algorithm>
#include <thread>

#include "platform/console_text.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

// Output not matched yet is kept up to this much: enough for the echo of the longest line the
// interpreter takes (8,191 characters, three bytes each in UTF-8) and the prompt before it.
constexpr size_t kKeptOutput = 64 * 1024;
constexpr auto kDrainPoll = std::chrono::milliseconds(20);
// How long the interpreter sits quiet at its prompt before the marker is written again.
constexpr auto kMarkerAgain = std::chrono::milliseconds(1000);

void KeepTail(std::string& text, size_t size) {
  if (text.size() > size) text.erase(0, text.size() - size);
}

}  // namespace

ConsoleTracker::ConsoleTracker(std::unique_ptr<Console> inner) : inner_(std::move(inner)) {}

bool ConsoleTracker::Write(std::string_view line) {
  if (!FitsConsoleLine(line)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!refused_.refused) {
      refused_ = {true, ConsoleLineLength(line), line.find('\0') != std::string_view::npos};
    }
    return false;
  }
  const bool written = inner_->Write(line);
  if (written) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back({GbkToNative(line), scriptLine_});
  }
  return written;
}

std::string ConsoleTracker::Read(int pauseMs) {
  std::string output = inner_->Read(pauseMs);
  std::lock_guard<std::mutex> lock(mutex_);
  Follow(output);
  return output;
}

bool ConsoleTracker::IsRunning() { return inner_->IsRunning(); }

bool ConsoleTracker::Restart() {
  const bool restarted = inner_->Restart();
  // What the old interpreter held is gone with it.
  std::lock_guard<std::mutex> lock(mutex_);
  queued_.clear();
  seen_.clear();
  return restarted;
}

void ConsoleTracker::EndForGood() { inner_->EndForGood(); }

void ConsoleTracker::SetScriptLine(int number) {
  std::lock_guard<std::mutex> lock(mutex_);
  scriptLine_ = number;
}

ConsoleTracker::Refused ConsoleTracker::TakeRefused() {
  std::lock_guard<std::mutex> lock(mutex_);
  const Refused refused = refused_;
  refused_ = {};
  return refused;
}

// The interpreter prints its prompt, ending in ">", then echoes the line it is about to carry
// out. A line whose echo never comes (the script turned echo off) stays queued, which only
// makes the final wait allow more time.
void ConsoleTracker::Follow(std::string_view output) {
  const auto now = std::chrono::steady_clock::now();
  // A line has ended when the next one starts, or when the prompt waits for more input.
  auto lineEnded = [&] {
    if (lineUnderWay_) longestLine_ = std::max(longestLine_, now - lineStarted_);
    lineUnderWay_ = false;
  };
  if (!output.empty()) {
    lastOutput_ = now;
    atPrompt_ = output.back() == '>';
  }
  seen_.append(output);
  while (!queued_.empty()) {
    const std::string echo = ">" + queued_.front().echo + "\r\n";
    const size_t at = seen_.find(echo);
    if (at == std::string::npos) break;
    lineEnded();
    echoSeen_ = true;
    runningLine_ = queued_.front().scriptLine;
    lineUnderWay_ = true;
    lineStarted_ = now;
    queued_.pop_front();
    seen_.erase(0, at + echo.size());
  }
  if (!seen_.empty() && seen_.back() == '>') lineEnded();
  KeepTail(seen_, kKeptOutput);
}

std::chrono::milliseconds ConsoleTracker::LongestLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::chrono::duration_cast<std::chrono::milliseconds>(longestLine_);
}

ConsoleTracker::Drained ConsoleTracker::Drain(std::chrono::milliseconds perLine, const StopFlag& stop) {
  Read();
  Drained result;
  // The lines that may still wait: those not seen starting. Wine's cmd echoes none, but it
  // takes one line per read and drops the others, so no more than one waits there.
  const auto waiting = [this] { return echoSeen_ ? queued_.size() : std::min<size_t>(queued_.size(), 1); };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result.allowed = perLine * static_cast<long long>(waiting() + 1);  // and the one under way
  }
  const auto began = std::chrono::steady_clock::now();
  const std::string marker = "lingqiao-drain-" + std::to_string(++drains_) + "-" +
                             std::to_string(began.time_since_epoch().count());
  if (!inner_->Write("echo " + marker)) {
    result.end = Drained::End::kConsoleEnded;
    return result;
  }
  auto written = std::chrono::steady_clock::now();
  // The marker's own output line, not the echo of the command (which has "echo " before it):
  // after a line break, or right after the prompt where the interpreter echoes nothing.
  std::string output = "\n";
  for (;;) {
    const std::string piece = Read();
    output += piece;
    for (size_t at = output.find(marker + "\r\n"); at != std::string::npos; at = output.find(marker + "\r\n", at + 1)) {
      if (at > 0 && (output[at - 1] == '\n' || output[at - 1] == '>')) return result;
    }
    KeepTail(output, kKeptOutput);
    if (stop.load()) {
      result.end = Drained::End::kStopped;
      return result;
    }
    if (!inner_->IsRunning()) {
      result.end = Drained::End::kConsoleEnded;
      return result;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - began >= result.allowed) {
      std::lock_guard<std::mutex> lock(mutex_);
      result.end = Drained::End::kTimedOut;
      result.notStarted = waiting();
      if (!echoSeen_ && !queued_.empty()) {
        // Nothing tells which line runs: the last one written is under way or next.
        result.scriptLine = queued_.back().scriptLine;
        result.lineStarted = true;
      } else if (runningLine_ > 0) {
        result.scriptLine = runningLine_;
        result.lineStarted = true;
      } else if (!queued_.empty()) {
        result.scriptLine = queued_.front().scriptLine;
      }
      return result;
    }
    bool again = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      again = atPrompt_ && now - lastOutput_ >= kMarkerAgain && now - written >= kMarkerAgain;
    }
    if (again && inner_->Write("echo " + marker)) written = now;
    std::this_thread::sleep_for(kDrainPoll);
  }
}

}  // namespace lingqiao
