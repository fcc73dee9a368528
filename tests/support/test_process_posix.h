// Runs a program for a test as a user runs it, through pipes: standard input given up front (or
// line by line), output and errors collected apart, in a process group of its own so that the
// test can signal it alone. Every wait has a deadline, so a hung program fails the test
// instead of hanging it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao::test_process {

// Variables set in the program on top of the test's own (or, with nothing, unset).
using Environment = std::map<std::string, std::optional<std::string>>;

struct Options {
  std::filesystem::path cwd{};  // empty: the test's own
  Environment env{};
  int timeoutMs = 20000;
  // Called with everything read from standard output so far, each time more arrives; it may
  // return a signal to send to the program (0 for none), sent once.
  std::function<int(const std::string&)> onOutput{};
};

struct Result {
  std::string out;
  std::string err;
  int exitCode = -1;          // 128 + signal when a signal ended it; -1: did not end in time (and was killed)
  double seconds = 0;         // from the start to the program's end
  double signalSeconds = -1;  // from the start to the signal onOutput asked for
};

// Runs `program` with `args`, writes `input` to its standard input and closes it. Reads until
// both pipes close or, since a server the program started may keep a copy of them open, until
// the program has ended and nothing more is waiting.
Result RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
           std::string_view input = {}, const Options& options = {});

// A program that keeps running while the test writes to it and reads what it prints.
class Session {
 public:
  Session(const std::filesystem::path& program, const std::vector<std::string>& args,
          const Options& options = {});
  ~Session();  // closes input, waits for the end (killing the program after the deadline)
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Write(std::string_view text);
  // Reads until the output so far (since the start) holds `needle`; returns all of it.
  // False when the deadline came first.
  bool ReadUntil(std::string_view needle, int timeoutMs = 10000);
  const std::string& Output() const { return out_; }
  void CloseInput();
  int Wait(int timeoutMs = 10000);  // exit code, -1 when it had to be killed

 private:
  int pid_ = -1;
  int in_ = -1;
  int outFd_ = -1;
  std::string out_;
  int exitCode_ = -1;
  bool waited_ = false;
};

// The folder of the running test program: the build's bin folder.
std::filesystem::path BinFolder();

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The processes (ids) whose environment holds `entry` ("NAME=value"), ended ones waiting to be
// reaped left out: what a program given a marker in its environment, and everything it
// started, still has running.
std::vector<int> ProcessesWithEnvironment(const std::string& entry);
// The same once they have had up to `limitMs` to end.
std::vector<int> ProcessesLeftWith(const std::string& entry, int limitMs = 3000);
// The command line of a running process, its words joined by blanks.
std::string CommandLineOf(int pid);

// Writes a shell script and makes it runnable.
void WriteScript(const std::filesystem::path& path, std::string_view body);

}  // namespace lingqiao::test_process
