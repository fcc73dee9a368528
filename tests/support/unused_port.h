// Ports of this machine that nothing listens on, for the tests' devices and adb servers.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace lingqiao {

// Whether a socket can be bound to 127.0.0.1:`port` now.
inline bool CanBindPort(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return bound;
}

// A port the kernel hands out for port 0: bound once, then let go.
inline int UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// A port for a private adb server. Not one of the kernel's: a port chosen that way and let go
// is as good as any for the next socket bound to port 0 (another test's simulated emulator,
// running at the same time), which may take it in the moment before the server listens there;
// the client then speaks to that emulator as to its server and fails at once. These come from
// just below the range the kernel hands out, at random, so that tests running side by side
// rarely pick the same one.
inline int AdbServerPort() {
  int kernelLow = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> kernelLow;
  const int high = std::max(kernelLow, 2048) - 1;
  const int low = std::max(1024, high - 12000);
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> port(low, high);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int candidate = port(pick);
    if (CanBindPort(candidate)) return candidate;
  }
  return UnusedPort();
}

}  // namespace lingqiao
