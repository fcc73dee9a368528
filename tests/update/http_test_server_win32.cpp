#include "http_test_server_win32.h"

#include <ws2tcpip.h>

#include <algorithm>

namespace lingqiao {
namespace {

struct WinsockUser {
  WinsockUser() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockUser() { WSACleanup(); }
};

SOCKET BindLoopback(int& port) {
  static WinsockUser winsock;
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  port = ntohs(addr.sin_port);
  return s;
}

}  // namespace

HttpTestServer::HttpTestServer(std::vector<std::string> answers) : answers_(std::move(answers)) {
  listener_ = BindLoopback(port_);
  if (listener_ != INVALID_SOCKET && listen(listener_, 8) == 0) thread_ = std::thread([this] { Serve(); });
}

HttpTestServer::~HttpTestServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
}

std::string HttpTestServer::Address(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string HttpTestServer::Answer(const std::string& status, const std::string& body, const std::string& headers,
                                   bool noLength) {
  std::string answer = "HTTP/1.0 " + status + "\r\n" + headers;
  if (!noLength) answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return answer + "\r\n" + body;
}

void HttpTestServer::Serve() {
  size_t served = 0;
  while (!stop_) {
    // A short wait at a time, so that the destructor's stop is seen.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    timeval wait{0, 100 * 1000};
    if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
    const SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    const std::string& answer = answers_.empty() ? std::string() : answers_[std::min(served, answers_.size() - 1)];
    ++served;
    ServeOne(client, answer);
  }
}

void HttpTestServer::ServeOne(SOCKET client, const std::string& answer) {
  const DWORD timeoutMs = 60 * 1000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const int got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t end = head.find("\r\n\r\n");
    requests_.push_back(end == std::string::npos ? head : head.substr(0, end + 4));
  }
  for (size_t sent = 0; sent < answer.size();) {
    const int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // The end of the connection ends a body that has no length.
  shutdown(client, SD_SEND);
  closesocket(client);
}

int ClosedPort() {
  int port = 0;
  const SOCKET s = BindLoopback(port);
  if (s != INVALID_SOCKET) closesocket(s);
  return port;
}

}  // namespace lingqiao
