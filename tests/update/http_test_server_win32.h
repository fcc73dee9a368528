// A small HTTP server for the tests, on a thread of its own in the test program, listening on
// 127.0.0.1 at a port the system picks. Each connection gets the next canned answer (the last
// one again once they run out); an empty answer closes the connection without a word. The
// head of every request is kept, so a test can check what the client sent.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lingqiao {

class HttpTestServer {
 public:
  explicit HttpTestServer(std::vector<std::string> answers);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  std::string Address(const std::string& path) const;
  // The heads received so far (request line and headers, up to the blank line), in order.
  std::vector<std::string> Requests() const;

  // A complete answer: status line, the given headers, Content-Length unless noLength, body.
  static std::string Answer(const std::string& status, const std::string& body,
                            const std::string& headers = "", bool noLength = false);

 private:
  void Serve();
  void ServeOne(SOCKET client, const std::string& answer);

  std::vector<std::string> answers_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port of 127.0.0.1 that nothing listens on: bound once, then let go.
int ClosedPort();

}  // namespace lingqiao
