/*
 * SimServer listens on loopback: at each adb port a simulated Device answers, and a plain port
 * owns no device. Every accepted client is served from the single poll loop in Run, which needs
 * Listen to have run first. Bytes from an adb client go through its AdbConnection, and its answers
 * wait in the client's queue as Pending entries with a due time set by latency and the offline
 * hold. Flush writes only entries that are due, and PollTimeout wakes the loop for the earliest
 * one still ahead. A client is closed when its peer ends, on a socket error, or once its
 * connection is Closing and its queue is empty.
 */
#include "sim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lingqiao::sim {
namespace {

// Leaving fd at -1 makes a second call harmless, and Run treats fd < 0 as the mark of a client to
// erase.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

SimServer::SimServer(const SimOptions& options, const LabelFont& font, Journal& journal)
    : options_(options), font_(font), journal_(journal), services_(options.dropAfter) {}

SimServer::~SimServer() {
  for (auto& client : clients_) CloseFd(client->fd);
  for (Listener& listener : listeners_) CloseFd(listener.fd);
}

namespace {

// What a plain port says: more than a message header, so that a client has something to judge.
constexpr std::string_view kPlainGreeting = "lingqiao-sim: this port does not speak adb\r\n";

}  // namespace

// Stops at the first port that fails; listeners made so far stay in listeners_ and are closed by
// the destructor.
bool SimServer::Listen(std::string& error) {
  for (int port : options_.ports) {
    if (!ListenAt(port, false, error)) return false;
  }
  for (int port : options_.plainPorts) {
    if (!ListenAt(port, true, error)) return false;
  }
  // A device that is still starting has no sys.boot_completed yet, as on Android.
  booting_ = options_.bootingMs > 0;
  for (Listener& listener : listeners_) {
    if (booting_ && listener.device) {
      listener.device->properties.erase("sys.boot_completed");
      listener.device->properties["init.svc.bootanim"] = "running";
    }
  }
  // The booting and offline times count from here, not from construction.
  started_ = Clock::now();
  return true;
}

bool SimServer::ListenAt(int port, bool plain, std::string& error) {
  Listener listener;
  listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener.fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // Stored before bind, so that a socket whose bind or listen fails is still owned and closed by
  // the destructor.
  listeners_.push_back(std::move(listener));
  // A reference into the vector, used only within this call, before anything else is pushed.
  Listener& l = listeners_.back();
  const int on = 1;
  ::setsockopt(l.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(l.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(l.fd, 16) != 0) {
    error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    return false;
  }
  // Reading the bound address back gives the kernel's choice when port is 0, which Ports and
  // PlainPorts then report.
  socklen_t length = sizeof address;
  ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&address), &length);
  l.port = ntohs(address.sin_port);
  if (!plain) {
    l.device = std::make_unique<Device>(l.port);
    l.device->scene.SetLateText(options_.lateText, options_.lateTextMs);
    l.device->scene.SetPopup(options_.popupText, options_.popupEveryMs);
    std::vector<PageButton> buttons;
    for (const SimButton& b : options_.buttons) {
      buttons.push_back({b.text, b.colour, Rect{b.left, b.top, b.right, b.bottom}});
    }
    l.device->scene.SetButtons(std::move(buttons));
  }
  return true;
}

std::vector<int> SimServer::Ports() const {
  std::vector<int> ports;
  for (const Listener& listener : listeners_) {
    if (listener.device) ports.push_back(listener.port);
  }
  return ports;
}

std::vector<int> SimServer::PlainPorts() const {
  std::vector<int> ports;
  for (const Listener& listener : listeners_) {
    if (!listener.device) ports.push_back(listener.port);
  }
  return ports;
}

// Acts once: when bootingMs is 3000, the first call 3000 ms or more after started_ sets
// sys.boot_completed and stops bootanim on every device.
void SimServer::FinishBooting(Clock::time_point now) {
  if (!booting_ || now < started_ + std::chrono::milliseconds(options_.bootingMs)) return;
  booting_ = false;
  for (Listener& listener : listeners_) {
    if (!listener.device) continue;
    listener.device->properties["sys.boot_completed"] = "1";
    listener.device->properties["init.svc.bootanim"] = "stopped";
  }
}

// The listener is non-blocking, so this loop takes every queued connection and returns when
// accept4 fails.
void SimServer::Accept(Listener& listener) {
  for (;;) {
    const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or a connection that vanished before it was taken
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto client = std::make_unique<Client>();
    client->fd = fd;
    if (listener.device) {
      client->connection = std::make_unique<AdbConnection>(ConnectionContext{
          *listener.device, font_, journal_, services_, options_.unauthorized});
    } else {
      // A plain client gets only the greeting, due at once, so the next Flush sends it.
      client->queue.push_back(Pending{Clock::now(), std::string(kPlainGreeting)});
    }
    clients_.push_back(std::move(client));
  }
}

// Drains the socket. It returns false on an orderly close or a hard error; EINTR also returns true
// and leaves the remaining bytes for the next poll.
bool SimServer::ReadFrom(Client& client) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (!client.connection) continue;  // a plain port reads and forgets
    client.connection->Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
    std::string out = client.connection->TakeOutput();
    if (!out.empty()) {
      // --offline holds every answer, the handshake's first, until the device comes online.
      const Clock::time_point due = std::max(Clock::now() + std::chrono::milliseconds(options_.latencyMs),
                                             started_ + std::chrono::milliseconds(options_.offlineMs));
      client.queue.push_back(Pending{due, std::move(out)});
    }
    // A short read means the socket is most likely empty, so no further recv is tried.
    if (static_cast<std::size_t>(n) < sizeof buffer) return true;
  }
}

// Sends due entries from the front. A partial send keeps its offset in sent, e.g. 6 of 10 bytes,
// and the next call resumes at byte 6.
bool SimServer::Flush(Client& client, Clock::time_point now) {
  while (!client.queue.empty() && client.queue.front().due <= now) {
    const std::string& bytes = client.queue.front().bytes;
    const ssize_t n = ::send(client.fd, bytes.data() + client.sent, bytes.size() - client.sent,
                             MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    client.sent += static_cast<std::size_t>(n);
    if (client.sent < bytes.size()) return true;
    client.queue.pop_front();
    client.sent = 0;
  }
  return true;
}

// Returns -1, which lets poll block, when no entry is due later. Due entries are skipped because
// Run asks POLLOUT for them instead.
int SimServer::PollTimeout(Clock::time_point now) const {
  int timeout = -1;
  for (const auto& client : clients_) {
    if (client->queue.empty() || client->queue.front().due <= now) continue;
    // Rounding up keeps poll from waking just before the due time: 1.2 ms becomes 2.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(client->queue.front().due - now);
    const int ms = static_cast<int>(wait.count());
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  return timeout;
}

bool SimServer::Run(int stopFd, std::string& error) {
  std::vector<pollfd> fds;
  for (;;) {
    Clock::time_point now = Clock::now();
    fds.clear();
    // The stop descriptor at index 0, then one slot per listener, then one per client; the index
    // arithmetic below depends on this order.
    fds.push_back(pollfd{stopFd, POLLIN, 0});
    for (const Listener& listener : listeners_) fds.push_back(pollfd{listener.fd, POLLIN, 0});
    for (const auto& client : clients_) {
      const bool ready = !client->queue.empty() && client->queue.front().due <= now;
      fds.push_back(pollfd{client->fd, static_cast<short>(POLLIN | (ready ? POLLOUT : 0)), 0});
    }
    if (::poll(fds.data(), fds.size(), PollTimeout(now)) < 0) {
      if (errno == EINTR) continue;
      error = std::string("poll: ") + std::strerror(errno);
      return false;
    }
    if (fds[0].revents != 0) return true;
    // Clients first: the ones accepted below are not in this round's poll set.
    now = Clock::now();
    FinishBooting(now);
    const std::size_t firstClient = 1 + listeners_.size();
    // Clients accepted after this poll are not counted, so clients_[i] still matches
    // fds[firstClient + i].
    const std::size_t polledClients = fds.size() - firstClient;
    for (std::size_t i = 0; i < polledClients; ++i) {
      Client& client = *clients_[i];
      bool alive = true;
      if (fds[firstClient + i].revents & (POLLIN | POLLHUP | POLLERR)) alive = ReadFrom(client);
      alive = alive && Flush(client, now);
      // An adb client that is closing is kept until every queued byte has gone out.
      if (alive && client.connection && client.connection->Closing() && client.queue.empty()) alive = false;
      if (!alive) CloseFd(client.fd);
    }
    // Erasing only after the loop keeps the indices above aligned with fds.
    std::erase_if(clients_, [](const auto& client) { return client->fd < 0; });
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      if (fds[1 + i].revents & POLLIN) Accept(listeners_[i]);
    }
  }
}

}  // namespace lingqiao::sim
