// Winsock's select: unlike WSAPoll before Windows 10 2004, it reports a refused connection (in
// the exception set) instead of letting it run into the time-out. The sets are made large
// enough for every port of a search at once.
#define FD_SETSIZE 512
#include <winsock2.h>

#include <cstdlib>

#include "device/emulator_discovery.h"
#include "device/emulator_probe.h"
#include "platform/file_system.h"

namespace lingqiao {
namespace local_socket {
namespace {

SOCKET Socket(Handle handle) { return static_cast<SOCKET>(handle); }

}  // namespace

Library::Library() {
  WSADATA data;
  ready_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Library::~Library() {
  if (ready_) ::WSACleanup();
}

std::size_t MaxWatched() { return FD_SETSIZE; }

Handle Connect(int port, bool& connected, bool* refusedAtOnce) {
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNone;
  u_long nonBlocking = 1;
  ::ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (!connected && ::WSAGetLastError() != WSAEWOULDBLOCK) {
    if (refusedAtOnce != nullptr) *refusedAtOnce = ::WSAGetLastError() == WSAECONNREFUSED;
    ::closesocket(s);
    return kNone;
  }
  return static_cast<Handle>(s);
}

bool Wait(std::vector<Watch>& watches, int timeoutMs) {
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  for (const Watch& watch : watches) {
    if (watch.forWriting) {
      FD_SET(Socket(watch.handle), &writable);
      FD_SET(Socket(watch.handle), &failed);
    } else {
      FD_SET(Socket(watch.handle), &readable);
    }
  }
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (::select(0, &readable, &writable, &failed, &wait) == SOCKET_ERROR) return false;
  for (Watch& watch : watches) {
    watch.readable = FD_ISSET(Socket(watch.handle), &readable);
    watch.writable = FD_ISSET(Socket(watch.handle), &writable);
    watch.failed = FD_ISSET(Socket(watch.handle), &failed);
  }
  return true;
}

Connection ConnectionOutcome(Handle handle) {
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(Socket(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
    return Connection::kFailed;
  return error == 0 ? Connection::kUp : error == WSAECONNREFUSED ? Connection::kRefused : Connection::kFailed;
}

long Send(Handle handle, std::string_view bytes) {
  const int n = ::send(Socket(handle), bytes.data(), static_cast<int>(bytes.size()), 0);
  if (n != SOCKET_ERROR) return n;
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

long Receive(Handle handle, char* buffer, std::size_t size) {
  const int n = ::recv(Socket(handle), buffer, static_cast<int>(size), 0);
  if (n != SOCKET_ERROR) return n;
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? -2 : -1;
}

void Close(Handle handle) { ::closesocket(Socket(handle)); }

}  // namespace local_socket

std::string ReadBlueStacksConf() {
  // BlueStacks 5 (Hyper-V builds too) writes the ports of its instances there at each start.
  const char* programData = std::getenv("ProgramData");
  const std::string folder = programData != nullptr && *programData != '\0' ? programData : "C:\\ProgramData";
  return ReadWholeFile(folder + "\\BlueStacks_nxt\\bluestacks.conf");
}

}  // namespace lingqiao
