// Winsock's select: unlike WSAPoll before Windows 10 2004, it reports a refused connection
// (in the exception set) instead of letting it run into the time-out. The sets are made large
// enough for every port of the search at once.
#define FD_SETSIZE 512
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "device/emulator_probe.h"
#include "device/emulator_discovery.h"
#include "device/file_system.h"

namespace lingqiao {
namespace {

using Clock = std::chrono::steady_clock;

struct Probe {
  enum class Phase { kConnecting, kSending, kReading, kDone };
  SOCKET socket = INVALID_SOCKET;
  Phase phase = Phase::kDone;
  size_t sent = 0;
  Clock::time_point deadline;
};

void Finish(Probe& probe) {
  if (probe.socket != INVALID_SOCKET) ::closesocket(probe.socket);
  probe.socket = INVALID_SOCKET;
  probe.phase = Probe::Phase::kDone;
}

void StartConnect(Probe& probe, int port, Clock::time_point connectDeadline,
                  Clock::time_point answerDeadline) {
  probe.socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (probe.socket == INVALID_SOCKET) return;
  u_long nonBlocking = 1;
  ::ioctlsocket(probe.socket, FIONBIO, &nonBlocking);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  probe.deadline = connectDeadline;
  if (::connect(probe.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    probe.phase = Probe::Phase::kSending;
    probe.deadline = answerDeadline;
  } else if (::WSAGetLastError() == WSAEWOULDBLOCK) {
    probe.phase = Probe::Phase::kConnecting;
  } else {
    Finish(probe);
  }
}

}  // namespace

std::vector<std::string> ExchangeWithLocalPorts(const std::vector<PortRequest>& requests,
                                                int connectTimeoutMs, int answerTimeoutMs) {
  std::vector<std::string> answers(requests.size());
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return answers;
  std::vector<Probe> probes(std::min<size_t>(requests.size(), FD_SETSIZE));
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < probes.size(); ++i) {
    StartConnect(probes[i], requests[i].port, start + std::chrono::milliseconds(connectTimeoutMs),
                 start + std::chrono::milliseconds(answerTimeoutMs));
  }
  for (;;) {
    Clock::time_point now = Clock::now();
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    Clock::time_point next = Clock::time_point::max();
    for (Probe& probe : probes) {
      if (probe.phase == Probe::Phase::kDone) continue;
      if (now >= probe.deadline) {
        Finish(probe);
        continue;
      }
      next = std::min(next, probe.deadline);
      if (probe.phase == Probe::Phase::kReading) {
        FD_SET(probe.socket, &readable);
      } else {
        FD_SET(probe.socket, &writable);
        FD_SET(probe.socket, &failed);
      }
    }
    if (next == Clock::time_point::max()) break;
    const auto waitUs = std::chrono::ceil<std::chrono::microseconds>(next - now).count();
    timeval wait{static_cast<long>(waitUs / 1000000), static_cast<long>(waitUs % 1000000)};
    if (::select(0, &readable, &writable, &failed, &wait) == SOCKET_ERROR) break;
    now = Clock::now();
    for (size_t i = 0; i < probes.size(); ++i) {
      Probe& probe = probes[i];
      if (probe.phase == Probe::Phase::kDone) continue;
      if (FD_ISSET(probe.socket, &failed)) {
        Finish(probe);
        continue;
      }
      if (probe.phase == Probe::Phase::kConnecting) {
        if (!FD_ISSET(probe.socket, &writable)) continue;
        probe.phase = Probe::Phase::kSending;
        probe.deadline = now + std::chrono::milliseconds(answerTimeoutMs);
      }
      const std::string& hello = requests[i].hello;
      if (probe.phase == Probe::Phase::kSending) {
        if (!FD_ISSET(probe.socket, &writable)) continue;
        const int n = ::send(probe.socket, hello.data() + probe.sent,
                             static_cast<int>(hello.size() - probe.sent), 0);
        if (n == SOCKET_ERROR && ::WSAGetLastError() != WSAEWOULDBLOCK) {
          Finish(probe);
          continue;
        }
        if (n > 0) probe.sent += static_cast<size_t>(n);
        if (probe.sent == hello.size()) probe.phase = Probe::Phase::kReading;
        continue;
      }
      if (!FD_ISSET(probe.socket, &readable)) continue;
      char buffer[4096];
      const int n = ::recv(probe.socket, buffer, sizeof buffer, 0);
      if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) continue;
      if (n > 0) answers[i].append(buffer, static_cast<size_t>(n));
      if (n <= 0 || requests[i].complete(answers[i])) Finish(probe);
    }
  }
  for (Probe& probe : probes) Finish(probe);
  ::WSACleanup();
  return answers;
}

std::string ReadBlueStacksConf() {
  // BlueStacks 5 (Hyper-V builds too) writes the ports of its instances there at each start.
  const char* programData = std::getenv("ProgramData");
  const std::string folder = programData != nullptr && *programData != '\0' ? programData : "C:\\ProgramData";
  return ReadWholeFile(folder + "\\BlueStacks_nxt\\bluestacks.conf");
}

}  // namespace lingqiao
