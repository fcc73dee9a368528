// What finding emulators needs from the platform: talking to many ports of 127.0.0.1 at once.
// The exchange itself is portable; the few socket calls under it come from one file per
// platform (POSIX sockets, Winsock), which also reads BlueStacks' conf (emulator_discovery.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

struct PortRequest {
  int port = 0;
  std::string hello;  // sent once connected
  // True once the answer so far is all that is wanted; the connection is closed then.
  std::function<bool(std::string_view)> complete;
  // Sent once the answer so far starts with "OKAY" (adb's server takes a device service only
  // after it has set the transport that the hello asked for); empty: nothing more is sent.
  std::string followUp;
};

// Connects to every port of 127.0.0.1 at the same time (one connection per request), sends
// each its hello and collects its answer until it is complete, the peer closes, or the time is
// up: `connectTimeoutMs` for the connection, then `answerTimeoutMs` for the answer. The answers
// come in the order of the requests; empty for a port that refused, stayed silent or did not
// connect in time. Nothing outlives the call.
std::vector<std::string> ExchangeWithLocalPorts(const std::vector<PortRequest>& requests,
                                                int connectTimeoutMs, int answerTimeoutMs);

// Whether a program listens at 127.0.0.1:port: kRefused when the connection was refused
// (nothing listens there), kNoAnswer when it neither came up nor was refused within
// `timeoutMs` (or no socket could be had).
enum class PortState { kListening, kRefused, kNoAnswer };
PortState LocalPortState(int port, int timeoutMs);

// Non-blocking TCP connections to 127.0.0.1, one file per platform.
namespace local_socket {

using Handle = std::intptr_t;
inline constexpr Handle kNone = -1;

// Holds the platform's socket library for its lifetime.
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool Ready() const { return ready_; }

 private:
  bool ready_ = false;
};

// The most connections one Wait takes.
std::size_t MaxWatched();
// Starts connecting; kNone when that failed at once (`refusedAtOnce`, when given, then tells
// whether it was refused). `connected` is true when it is up already.
Handle Connect(int port, bool& connected, bool* refusedAtOnce = nullptr);
struct Watch {
  Handle handle = kNone;
  bool forWriting = false;  // connecting or sending; else reading
  bool readable = false;
  bool writable = false;
  bool failed = false;
};
// Waits until a watched connection is ready or the time is up; false when the wait failed.
bool Wait(std::vector<Watch>& watches, int timeoutMs);
// After a connecting watch became writable or failed: how the connection came out. Asked
// once: the system forgets a connection's error once it has told it.
enum class Connection { kUp, kRefused, kFailed };
Connection ConnectionOutcome(Handle handle);
// Bytes sent, 0 when none can go now, -1 when the connection failed.
long Send(Handle handle, std::string_view bytes);
// Bytes received, 0 when the peer closed, -1 when the connection failed, -2 when none are there now.
long Receive(Handle handle, char* buffer, std::size_t size);
void Close(Handle handle);

}  // namespace local_socket
}  // namespace lingqiao
