// What the commands that look at the screen share: reading their numbers and areas, failing
// with a reason, and looking again until something shows (screen_commands.cpp for texts and
// pictures, colour_commands.cpp for colour patterns).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/adb_client.h"
#include "engine/image_match.h"
#include "engine/screen_commands.h"

namespace lingqiao {

inline bool Stopped(const StopFlag* stop) { return stop != nullptr && stop->load(); }

// A whole number in [min, max], blanks around it allowed; nothing else.
inline bool ReadNumber(std::string_view text, int min, int max, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  return !text.empty() && ec == std::errc() && end == last && value >= min && value <= max;
}

inline bool Fail(CommandCall& call, std::string reason) {
  call.failure.kind = LineFailure::Kind::kOther;
  call.failure.text = std::move(reason);
  return false;
}

// The area written as the four pieces from `first` on: left, top, right, bottom in device
// pixels, both corners inside. False with the reason in `error` (GBK) for pieces that are no
// numbers or a right or bottom edge before the left or top one.
bool ReadArea(const std::vector<std::string>& pieces, size_t first, SearchArea& area, std::string& error);

// Looks at the screen again and again until `look` says yes, the time is up or a stop comes.
// The last look is always made at or after the deadline, so a wait of 0 looks once.
template <typename Look>
bool WaitUntil(CommandCall& call, int limitMs, Look look) {
  Clock& clock = call.adb.GetClock();
  const uint64_t deadline = clock.TickCount() + static_cast<uint64_t>(limitMs);
  for (;;) {
    if (look()) return true;
    if (Stopped(call.context.stop)) return false;
    const uint64_t now = clock.TickCount();
    if (now >= deadline) return false;
    WaitScriptDelay(call.adb, static_cast<int>(std::min<uint64_t>(deadline - now, kScreenPollMs)),
                    call.context.stop);
    if (Stopped(call.context.stop)) return false;
  }
}

}  // namespace lingqiao
