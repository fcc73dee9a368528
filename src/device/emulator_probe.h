// What finding emulators needs from the platform: talking to many ports of 127.0.0.1 at once.
// (The platform's file also reads BlueStacks' conf, declared in emulator_discovery.h.)
#pragma once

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
};

// Connects to every port of 127.0.0.1 at the same time (one connection per request), sends
// each its hello and collects its answer until it is complete, the peer closes, or the time is
// up: `connectTimeoutMs` for the connection, then `answerTimeoutMs` for the answer. The answers
// come in the order of the requests; empty for a port that refused, stayed silent or did not
// connect in time. Nothing outlives the call, so no port is ever talked to twice at once by it.
std::vector<std::string> ExchangeWithLocalPorts(const std::vector<PortRequest>& requests,
                                                int connectTimeoutMs, int answerTimeoutMs);

}  // namespace lingqiao
