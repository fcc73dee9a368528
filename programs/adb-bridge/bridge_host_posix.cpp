/*
 * Implements BridgeHost for POSIX systems. It provides loopback TCP to the server, stdio-backed
 * local files, raw writes to descriptors 1 and 2, and starting the server program through
 * posix_spawn. MakeSystemHost hands out a PosixHost, whose ConnectServer wraps a connected socket
 * in a SocketStream and whose CreateLocalFile wraps an open FILE in a FileWriter; each wrapper
 * closes what it holds when destroyed. System faults reach the caller as strerror text in a reason
 * string, and the socket and descriptor loops retry calls interrupted by EINTR.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bridge_host.h"

// Passed to posix_spawn so the child inherits this process's environment, including the port
// variable LaunchServer sets just before spawning.
extern char** environ;

namespace lingqiao::bridge {
namespace {

class SocketStream final : public ServerStream {
 public:
  explicit SocketStream(int fd) : fd_(fd) {}
  ~SocketStream() override { close(fd_); }
  // Loops because send may take only part of the bytes; a 0 or an error other than EINTR ends with
  // false.
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE
      // and ending the process.
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // Sizes `out` to `max` to get a buffer, then trims it to what arrived (10 bytes for a 4096
  // request gives size 10); end of stream or an error leaves `out` empty and returns false.
  bool ReadSome(std::string& out, size_t max) override {
    out.resize(max);
    ssize_t n;
    do {
      n = recv(fd_, out.data(), max, 0);
    } while (n < 0 && errno == EINTR);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return n > 0;
  }

 private:
  int fd_;
};

class FileWriter final : public LocalWriter {
 public:
  explicit FileWriter(std::FILE* file) : file_(file) {}
  ~FileWriter() override {
    if (file_) std::fclose(file_);
  }
  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  // Nulls the pointer so the destructor does not close the file a second time.
  bool Close() override {
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
};

// Stops silently on a failed write; console output has no error path back to the session.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

class PosixHost final : public BridgeHost {
 public:
  std::unique_ptr<ServerStream> ConnectServer(int port, std::string& reason) override {
    // SOCK_CLOEXEC keeps this socket from leaking into the server process started by LaunchServer.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      reason = std::strerror(errno);
      return nullptr;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port reaching here comes from ServerPortFrom, so it is already within 1..65535 and fits
    // uint16_t.
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      reason = std::strerror(errno);
      close(fd);
      return nullptr;
    }
    return std::make_unique<SocketStream>(fd);
  }

  // "adb server" starts the server in the background and returns once it listens, printing
  // nothing; the messages about it are ours to print.
  bool LaunchServer(int port) override {
    const std::string program = ServerProgram();
    const std::string portText = std::to_string(port);
    // Overwrites any inherited value so the started server listens on the port the bridge will
    // then poll.
    setenv("ANDROID_ADB_SERVER_PORT", portText.c_str(), 1);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("server"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin, stdout and stderr all go to /dev/null, keeping its output out of the
    // bridge's own streams.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp, so the program is taken as a path with no PATH search.
    const bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // Waits for the started command itself to exit; its exit status is not looked at, so `ok` only
    // means the spawn worked.
    if (ok) waitpid(pid, nullptr, 0);
    return ok;
  }

  void Out(std::string_view bytes) override { WriteAll(1, bytes); }
  void Err(std::string_view bytes) override { WriteAll(2, bytes); }

  // The mtime comes from the stat made before reading and is cut to 32 bits; the whole file is
  // read into `bytes` in 64 KiB pieces.
  bool ReadLocalFile(const std::string& path, std::string& bytes, uint32_t& mtime,
                     std::string& reason) override {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      reason = std::strerror(errno);
      return false;
    }
    bytes.clear();
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    mtime = static_cast<uint32_t>(st.st_mtime);
    if (!ok) reason = "read error";
    return ok;
  }

  // stat follows symbolic links, so a link to a folder also counts as a folder.
  bool IsLocalFolder(const std::string& path) override {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::unique_ptr<LocalWriter> CreateLocalFile(const std::string& path, std::string& reason) override {
    // "wb" creates the file or truncates an existing one.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      reason = std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<FileWriter>(file);
  }

  // The result of remove is ignored; a missing file is not an error here.
  void RemoveLocalFile(const std::string& path) override { std::remove(path.c_str()); }
  bool WindowsPaths() const override { return false; }

  std::string ProgramPath() override {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not add a terminator, so the string is built from the returned length; on
    // failure the plain name is used.
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "adb-bridge";
  }

  double Seconds() override {
    // Steady-clock seconds; only differences between two calls mean anything, as in the transfer
    // timing.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  static std::string ServerProgram() {
    const std::string configured = EnvironmentValue("LINGQIAO_BRIDGE_SERVER_ADB");
    // An unset or empty LINGQIAO_BRIDGE_SERVER_ADB falls back to /usr/bin/adb.
    return configured.empty() ? "/usr/bin/adb" : configured;
  }
};

}  // namespace

std::unique_ptr<BridgeHost> MakeSystemHost() { return std::make_unique<PosixHost>(); }

std::vector<std::string> ProgramWords(int argc, char** argv) {
  std::vector<std::string> words;
  // Starts at 1 to skip the program's own name; the bytes are kept exactly as given.
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return words;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is set but empty looks the same as one that is not set.
  return value ? value : "";
}

}  // namespace lingqiao::bridge
