#include "device/emulator_probe.h"
#include "device/emulator_discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace lingqiao {
namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  enum class Phase { kConnecting, kSending, kReading, kDone };
  int fd = -1;
  Phase phase = Phase::kDone;
  size_t sent = 0;
  Clock::time_point deadline;
};

void Finish(Probe& probe) {
  if (probe.fd >= 0) ::close(probe.fd);
  probe.fd = -1;
  probe.phase = Probe::Phase::kDone;
}

void StartConnect(Probe& probe, int port, Clock::time_point connectDeadline,
                  Clock::time_point answerDeadline) {
  probe.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe.fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  probe.deadline = connectDeadline;
  if (::connect(probe.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    probe.phase = Probe::Phase::kSending;
    probe.deadline = answerDeadline;
  } else if (errno == EINPROGRESS) {
    probe.phase = Probe::Phase::kConnecting;
  } else {
    Finish(probe);
  }
}

}  // namespace

std::vector<std::string> ExchangeWithLocalPorts(const std::vector<PortRequest>& requests,
                                                int connectTimeoutMs, int answerTimeoutMs) {
  std::vector<std::string> answers(requests.size());
  std::vector<Probe> probes(requests.size());
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < requests.size(); ++i) {
    StartConnect(probes[i], requests[i].port, start + std::chrono::milliseconds(connectTimeoutMs),
                 start + std::chrono::milliseconds(answerTimeoutMs));
  }
  std::vector<pollfd> fds;
  std::vector<size_t> owners;
  for (;;) {
    Clock::time_point now = Clock::now();
    fds.clear();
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
      const short events = probe.phase == Probe::Phase::kReading ? POLLIN : POLLOUT;
      fds.push_back(pollfd{probe.fd, events, 0});
      owners.push_back(i);
    }
    if (fds.empty()) break;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) break;
    now = Clock::now();
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      Probe& probe = probes[owners[k]];
      const PortRequest& request = requests[owners[k]];
      if (probe.phase == Probe::Phase::kConnecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(probe.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
          Finish(probe);
          continue;
        }
        probe.phase = Probe::Phase::kSending;
        probe.deadline = now + std::chrono::milliseconds(answerTimeoutMs);
      }
      if (probe.phase == Probe::Phase::kSending) {
        const ssize_t n = ::send(probe.fd, request.hello.data() + probe.sent,
                                 request.hello.size() - probe.sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          Finish(probe);
          continue;
        }
        if (n > 0) probe.sent += static_cast<size_t>(n);
        if (probe.sent == request.hello.size()) probe.phase = Probe::Phase::kReading;
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::recv(probe.fd, buffer, sizeof buffer, 0);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n > 0) answers[owners[k]].append(buffer, static_cast<size_t>(n));
      if (n <= 0 || request.complete(answers[owners[k]])) Finish(probe);
    }
  }
  for (Probe& probe : probes) Finish(probe);
  return answers;
}

std::string ReadBlueStacksConf() { return {}; }

}  // namespace lingqiao
