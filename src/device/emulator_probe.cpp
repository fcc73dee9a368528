#include "device/emulator_probe.h"

#include <algorithm>
#include <chrono>

namespace lingqiao {
namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  enum class Phase { kConnecting, kSending, kReading, kDone };
  local_socket::Handle handle = local_socket::kNone;
  Phase phase = Phase::kDone;
  size_t sent = 0;
  bool followUpDue = false;
  Clock::time_point deadline;
};

void Finish(Probe& probe) {
  if (probe.handle != local_socket::kNone) local_socket::Close(probe.handle);
  probe.handle = local_socket::kNone;
  probe.phase = Probe::Phase::kDone;
}

// One step of a probe whose watch came back ready.
void Advance(Probe& probe, const local_socket::Watch& watch, const PortRequest& request, std::string& answer,
             Clock::time_point now, int answerTimeoutMs) {
  if (watch.failed) return Finish(probe);
  if (probe.phase == Probe::Phase::kConnecting) {
    if (!watch.writable) return;
    if (local_socket::ConnectionOutcome(probe.handle) != local_socket::Connection::kUp) return Finish(probe);
    probe.phase = Probe::Phase::kSending;
    probe.deadline = now + std::chrono::milliseconds(answerTimeoutMs);
  }
  if (probe.phase == Probe::Phase::kSending) {
    if (!watch.writable) return;
    const std::string message = probe.followUpDue ? request.hello + request.followUp : request.hello;
    const long n = local_socket::Send(probe.handle, std::string_view(message).substr(probe.sent));
    if (n < 0) return Finish(probe);
    probe.sent += static_cast<size_t>(n);
    if (probe.sent == message.size()) probe.phase = Probe::Phase::kReading;
    return;
  }
  if (!watch.readable) return;
  char buffer[4096];
  const long n = local_socket::Receive(probe.handle, buffer, sizeof buffer);
  if (n == -2) return;
  if (n > 0) answer.append(buffer, static_cast<size_t>(n));
  if (n > 0 && !request.followUp.empty() && !probe.followUpDue && answer.size() >= 4) {
    if (answer.compare(0, 4, "OKAY") != 0) return Finish(probe);
    probe.followUpDue = true;
    probe.phase = Probe::Phase::kSending;
    return;
  }
  if (n <= 0 || request.complete(answer)) Finish(probe);
}

}  // namespace

std::vector<std::string> ExchangeWithLocalPorts(const std::vector<PortRequest>& requests,
                                                int connectTimeoutMs, int answerTimeoutMs) {
  std::vector<std::string> answers(requests.size());
  const local_socket::Library library;
  if (!library.Ready()) return answers;
  std::vector<Probe> probes(std::min(requests.size(), local_socket::MaxWatched()));
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < probes.size(); ++i) {
    bool connected = false;
    probes[i].handle = local_socket::Connect(requests[i].port, connected);
    if (probes[i].handle == local_socket::kNone) continue;
    probes[i].phase = connected ? Probe::Phase::kSending : Probe::Phase::kConnecting;
    probes[i].deadline = start + std::chrono::milliseconds(connected ? answerTimeoutMs : connectTimeoutMs);
  }
  std::vector<local_socket::Watch> watches;
  std::vector<size_t> owners;
  for (;;) {
    Clock::time_point now = Clock::now();
    watches.clear();
    owners.clear();
    Clock::time_point next = Clock::time_point::max();
    for (size_t i = 0; i < probes.size(); ++i) {
      Probe& probe = probes[i];
      if (probe.phase == Probe::Phase::kDone) continue;
      if (now >= probe.deadline) {
        Finish(probe);
        continue;
      }
      next = std::min(next, probe.deadline);
      watches.push_back(local_socket::Watch{probe.handle, probe.phase != Probe::Phase::kReading});
      owners.push_back(i);
    }
    if (watches.empty()) break;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    if (!local_socket::Wait(watches, static_cast<int>(wait))) break;
    now = Clock::now();
    for (size_t k = 0; k < watches.size(); ++k) {
      const size_t i = owners[k];
      Advance(probes[i], watches[k], requests[i], answers[i], now, answerTimeoutMs);
    }
  }
  for (Probe& probe : probes) Finish(probe);
  return answers;
}

PortState LocalPortState(int port, int timeoutMs) {
  const local_socket::Library library;
  if (!library.Ready()) return PortState::kNoAnswer;
  bool connected = false, refused = false;
  const local_socket::Handle handle = local_socket::Connect(port, connected, &refused);
  if (handle == local_socket::kNone) return refused ? PortState::kRefused : PortState::kNoAnswer;
  PortState state = connected ? PortState::kListening : PortState::kNoAnswer;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Windows tries a refused connection again for a while before it says so.
  for (Clock::time_point now = Clock::now(); !connected && now < deadline; now = Clock::now()) {
    std::vector<local_socket::Watch> watch{local_socket::Watch{handle, true}};
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    if (!local_socket::Wait(watch, static_cast<int>(wait))) break;
    if (!watch[0].writable && !watch[0].failed) continue;
    switch (local_socket::ConnectionOutcome(handle)) {
      case local_socket::Connection::kUp: state = PortState::kListening; break;
      case local_socket::Connection::kRefused: state = PortState::kRefused; break;
      case local_socket::Connection::kFailed: break;
    }
    break;
  }
  local_socket::Close(handle);
  return state;
}

}  // namespace lingqiao
