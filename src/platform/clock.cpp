/*
 * Both clocks: the real one sleeps and reads the steady clock; the counting one adds up each
 * pause, a negative one as zero.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace lingqiao {

void RealClock::Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t RealClock::TickCount() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CountingClock::Sleep(int ms) {
  if (ms < 0) ms = 0;
  paused_ += ms;
  ++pauses_;
  if (wait_) real_.Sleep(ms);
}

uint64_t CountingClock::TickCount() {
  if (wait_) return real_.TickCount();
  // A dry run's ticks are only the summed pauses, so two 50 ms pauses read as 100.
  return static_cast<uint64_t>(paused_.load());
}

std::shared_ptr<Clock> MakeRealClock() { return std::make_shared<RealClock>(); }

}  // namespace lingqiao
