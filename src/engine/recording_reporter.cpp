/*
 * Each report call becomes an Event appended under one mutex through Add, so reports from worker
 * threads keep the order they arrived in; the readers copy or filter the list under the same lock
 * and return their own copies.
 */
#include "device/adb_client.h"
#include "engine/reporter.h"

namespace lingqiao {

void RecordingReporter::AppendOutput(const std::string& line) { Add(Kind::kOutput, line); }
void RecordingReporter::ShowStatus(const std::string& text) { Add(Kind::kStatus, text); }
void RecordingReporter::ShowRunState(const std::string& text) { Add(Kind::kRunState, text); }

void RecordingReporter::RefreshThumbnail(AdbClient& adb) {
  // Without capture_ the refresh is still recorded, with empty bytes, so ThumbnailRefreshes counts
  // it either way.
  Add(Kind::kThumbnail, capture_ ? adb.CaptureScreen() : std::string());
}

void RecordingReporter::Add(Kind kind, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back({kind, std::move(text)});
}

// A copy, so callers can read it while workers keep adding.
std::vector<RecordingReporter::Event> RecordingReporter::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<std::string> RecordingReporter::TextsOf(Kind kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const Event& e : events_) {
    if (e.kind == kind) texts.push_back(e.text);
  }
  return texts;
}

std::vector<std::string> RecordingReporter::OutputLines() const { return TextsOf(Kind::kOutput); }
std::vector<std::string> RecordingReporter::RunStates() const { return TextsOf(Kind::kRunState); }
int RecordingReporter::ThumbnailRefreshes() const {
  return static_cast<int>(TextsOf(Kind::kThumbnail).size());
}

}  // namespace lingqiao
