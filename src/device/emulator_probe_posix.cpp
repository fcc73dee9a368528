#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "device/emulator_discovery.h"
#include "device/emulator_probe.h"

namespace lingqiao {
namespace local_socket {

Library::Library() : ready_(true) {}
Library::~Library() = default;

std::size_t MaxWatched() { return 1024; }

Handle Connect(int port, bool& connected, bool* refusedAtOnce) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNone;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (!connected && errno != EINPROGRESS) {
    if (refusedAtOnce != nullptr) *refusedAtOnce = errno == ECONNREFUSED;
    ::close(fd);
    return kNone;
  }
  return fd;
}

bool Wait(std::vector<Watch>& watches, int timeoutMs) {
  std::vector<pollfd> fds;
  for (const Watch& watch : watches) {
    fds.push_back(pollfd{static_cast<int>(watch.handle), static_cast<short>(watch.forWriting ? POLLOUT : POLLIN), 0});
  }
  if (::poll(fds.data(), fds.size(), timeoutMs) < 0) return errno == EINTR;
  for (size_t i = 0; i < watches.size(); ++i) {
    // An error or hang-up wakes both: the next call tells what happened.
    watches[i].readable = fds[i].revents & (POLLIN | POLLERR | POLLHUP);
    watches[i].writable = fds[i].revents & (POLLOUT | POLLERR | POLLHUP);
  }
  return true;
}

Connection ConnectionOutcome(Handle handle) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(static_cast<int>(handle), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Connection::kFailed;
  return error == 0 ? Connection::kUp : error == ECONNREFUSED ? Connection::kRefused : Connection::kFailed;
}

long Send(Handle handle, std::string_view bytes) {
  const ssize_t n = ::send(static_cast<int>(handle), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (n >= 0) return static_cast<long>(n);
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

long Receive(Handle handle, char* buffer, std::size_t size) {
  const ssize_t n = ::recv(static_cast<int>(handle), buffer, size, 0);
  if (n >= 0) return static_cast<long>(n);
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -2 : -1;
}

void Close(Handle handle) { ::close(static_cast<int>(handle)); }

}  // namespace local_socket

std::string ReadBlueStacksConf() { return {}; }

}  // namespace lingqiao
