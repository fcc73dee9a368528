// adb-bridge's commands over a small host interface: a TCP stream to the adb server, the
// program's two output streams, local files, starting the server and a clock. The commands
// answer as Debian's adb 1.0.41 does, with the same texts and exit codes; the platform parts
// (POSIX sockets, Winsock, processes) live in bridge_host_*.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao::bridge {

// One connection to the adb server.
class ServerStream {
 public:
  virtual ~ServerStream() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // Reads up to `max` bytes into `out` (replacing it); false at the end of the stream or on
  // a fault.
  virtual bool ReadSome(std::string& out, size_t max) = 0;
};

// A local file being written by a pull.
class LocalWriter {
 public:
  virtual ~LocalWriter() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // Closes the file; false when the last bytes could not be written.
  virtual bool Close() = 0;
};

class BridgeHost {
 public:
  virtual ~BridgeHost() = default;
  // A connection to 127.0.0.1:port, or null with the system's reason ("Connection refused").
  virtual std::unique_ptr<ServerStream> ConnectServer(int port, std::string& reason) = 0;
  // Starts an adb server listening at the port and returns without waiting for it.
  virtual bool LaunchServer(int port) = 0;
  virtual void Out(std::string_view bytes) = 0;
  virtual void Err(std::string_view bytes) = 0;
  // The whole file and its modification time; false with the system's reason.
  virtual bool ReadLocalFile(const std::string& path, std::string& bytes, uint32_t& mtime,
                             std::string& reason) = 0;
  virtual bool IsLocalFolder(const std::string& path) = 0;
  virtual std::unique_ptr<LocalWriter> CreateLocalFile(const std::string& path,
                                                       std::string& reason) = 0;
  virtual void RemoveLocalFile(const std::string& path) = 0;
  virtual bool WindowsPaths() const = 0;
  virtual std::string ProgramPath() = 0;
  virtual double Seconds() = 0;  // a monotonic clock
  virtual void SleepMs(int ms) = 0;
};

// Runs one command line (the words after the program's name) against the server at `port`
// (ANDROID_ADB_SERVER_PORT's value, or 5037); returns the exit code.
int RunBridge(const std::vector<std::string>& words, BridgeHost& host, int port,
              std::string_view envSerial);

}  // namespace lingqiao::bridge
