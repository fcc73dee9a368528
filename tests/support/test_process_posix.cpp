/*
 * Runs test programs as child processes on pipes. RunProgram does one complete run with given
 * input, and Session holds a conversation that writes input and reads output until a text appears.
 * The file also has helpers for temporary folders and scripts and for finding processes through
 * /proc. RunProgram and Session share Start, which forks and execs the program in its own process
 * group, and WaitWithDeadline, which reaps the program or kills it with SIGKILL at the deadline.
 * Both ignore SIGPIPE for the whole test process, so writing to a program that has closed its
 * input gives an error instead of ending the test.
 */
#include "test_process_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace lingqiao::test_process {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero, so a passed deadline reads as 0 both for poll's timeout and for ReadUntil's
// stop test; a negative timeout would make poll wait without limit.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Starts the program with three pipes; fills the parent's ends.
int Start(const std::filesystem::path& program, const std::vector<std::string>& args, const Options& options,
          int& in, int& out, int& err) {
  int pin[2], pout[2], perr[2];
  // O_CLOEXEC keeps these pipe ends out of programs that other children exec. dup2 onto 0, 1 and 2
  // makes copies without the flag, so only those copies survive into this child's program.
  if (pipe2(pin, O_CLOEXEC) != 0 || pipe2(pout, O_CLOEXEC) != 0 || pipe2(perr, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own process group, so that a Ctrl-C of the test run does not reach it twice.
    setpgid(0, 0);
    dup2(pin[0], 0);
    dup2(pout[1], 1);
    dup2(perr[1], 2);
    // Exit code 125 reports a failed chdir and 127 a failed execv; both happen before the program
    // itself runs.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(125);
    for (const auto& [name, value] : options.env) {
      // An entry with no value removes the variable from the child's environment; any other entry
      // sets or replaces it.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // argv[0] is the program's own path, followed by args.
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pin[0]);
  close(pout[1]);
  close(perr[1]);
  in = pin[1];
  out = pout[0];
  err = perr[0];
  return pid;
}

// The exit code, or 128 + the signal that ended it.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int WaitWithDeadline(int pid, Clock::time_point deadline) {
  int status = 0;
  while (true) {
    // Checked every 2 ms. -1 is returned both when waitpid fails and when the deadline forced a
    // SIGKILL, and in the second case the process is still reaped.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return ExitCodeOf(status);
    if (r < 0) return -1;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take only part of the text, so the rest goes out in further calls; EINTR retries,
    // and any other error, such as EPIPE once the program closed its input, returns false.
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Result RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args, std::string_view input,
           const Options& options) {
  signal(SIGPIPE, SIG_IGN);
  Result result;
  int in, out, err;
  const auto start = Clock::now();
  const int pid = Start(program, args, options, in, out, err);
  if (pid < 0) return result;
  const auto deadline = start + std::chrono::milliseconds(options.timeoutMs);
  const auto secondsSinceStart = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // All input is written and the pipe closed before any output is read, so the program sees end of
  // input right after it.
  WriteAll(in, input);
  close(in);
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  bool exited = false, killed = false, signalled = false;
  int status = 0;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // killed makes the SIGKILL go out once; the loop still reads until the pipes close or the
    // child is reaped.
    if (!exited && !killed && Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // A quiet 100 ms is used to check whether the child has ended. Once it has, a poll with no
    // wait ends the loop as soon as nothing is ready, even if a process it started still holds the
    // pipes open.
    if (poll(fds, 2, exited ? 0 : 100) <= 0) {
      if (exited) break;
      exited = waitpid(pid, &status, WNOHANG) == pid;
      continue;
    }
    for (int k = 0; k < 2; ++k) {
      // POLLHUP and POLLERR are included so that a closed pipe is read once more; that read
      // returns 0 or an error, which closes the pipe.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
        if (k == 0 && options.onOutput && !signalled) {
          // onOutput sees all standard output read so far; the first nonzero value it returns is
          // sent as a signal and its time is recorded, and it is not called again.
          if (const int sig = options.onOutput(result.out)) {
            kill(pid, sig);
            signalled = true;
            result.signalSeconds = secondsSinceStart();
          }
        }
      } else if (n == 0 || errno != EINTR) {
        // Reached on end of file or on an error other than EINTR; an interrupted read keeps its
        // pipe for the next round.
        close(fds[k].fd);
        fds[k].fd = -1;
      }
    }
  }
  // Pipe ends still open after the child ended are closed here; if the loop never saw the exit,
  // the wait that follows lasts only up to the same deadline.
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  // Both pipes closed: the program may still be on its way out, or hung with them closed.
  const int code = exited ? ExitCodeOf(status) : WaitWithDeadline(pid, deadline);
  result.seconds = secondsSinceStart();
  // Ended by the deadline's kill: it gave no exit code of its own.
  result.exitCode = killed && code == 128 + SIGKILL ? -1 : code;
  return result;
}

Session::Session(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const Options& options) {
  signal(SIGPIPE, SIG_IGN);
  int err;
  pid_ = Start(program, args, options, in_, outFd_, err);
  // The console writes everything to its output; its error stream stays unused.
  if (pid_ >= 0) close(err);
}

Session::~Session() {
  // Input is closed first, so a program that reads to the end of its input can finish before Wait
  // collects it.
  CloseInput();
  Wait();
  if (outFd_ >= 0) close(outFd_);
}

void Session::Write(std::string_view text) {
  if (in_ >= 0) WriteAll(in_, text);
}

bool Session::ReadUntil(std::string_view needle, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // out_ keeps everything read across calls, so the needle is looked for in all output so far,
  // including text that arrived before this call.
  while (out_.find(needle) == std::string::npos) {
    // Returns false once the output has closed or the time is up, and true as soon as the needle
    // is present.
    if (outFd_ < 0 || MillisecondsLeft(deadline) == 0) return false;
    pollfd fd{outFd_, POLLIN, 0};
    if (poll(&fd, 1, MillisecondsLeft(deadline)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(outFd_, buffer, sizeof buffer);
    if (n > 0) {
      out_.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      close(outFd_);
      outFd_ = -1;
    }
  }
  return true;
}

void Session::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

int Session::Wait(int timeoutMs) {
  if (!waited_ && pid_ >= 0) {
    // Read to the end of the output, so that a program blocked on a full pipe can end.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The needle is not expected in the output, so this reads until the output closes or the time
    // runs out; the read and WaitWithDeadline stop at about the same deadline.
    ReadUntil(std::string_view("\0end\0", 5), timeoutMs);
    exitCode_ = WaitWithDeadline(pid_, deadline);
    // waited_ makes later calls, the destructor's included, return the stored code without waiting
    // again.
    waited_ = true;
  }
  return exitCode_;
}

// Resolves /proc/self/exe, so the folder is that of the running test binary.
std::filesystem::path BinFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

TempFolder::TempFolder() {
  std::random_device random;
  while (true) {
    // Tries random names until create_directory makes a new folder; it returns false for a name
    // that exists, so an existing folder is never taken over. canonical resolves links in the temp
    // path.
    const auto p = std::filesystem::temp_directory_path() / ("lingqiao-console-test-" + std::to_string(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      path_ = std::filesystem::canonical(p);
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Errors go into ec and are ignored, so the destructor does not throw.
  std::filesystem::remove_all(path_, ec);
}

void WriteScript(const std::filesystem::path& path, std::string_view body) {
  {
    // The inner scope closes the file before its permissions change; the mode set is rwxr-x---.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "#!/bin/sh\n" << body;
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec);
}

namespace {

std::string ReadProcFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<int> ProcessesWithEnvironment(const std::string& entry) {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = dir.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::atoi(name.c_str());
    // The test process itself is skipped so that it is not counted.
    if (pid == getpid()) continue;
    // "PID (NAME) STATE ...": a zombie has ended already.
    const std::string stat = ReadProcFile(dir.path() / "stat");
    // The state is read after the last ')' because the name in parentheses may itself hold ')' or
    // spaces; a zombie (Z) still has an entry but is left out.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    // Entries are NUL-separated and each is compared whole, so "X=1" matches "X=1" but not "X=10";
    // a file that cannot be read gives an empty string and no match.
    const std::string environment = ReadProcFile(dir.path() / "environ");
    for (size_t at = 0; at < environment.size();) {
      const size_t end = std::min(environment.find('\0', at), environment.size());
      if (environment.compare(at, end - at, entry) == 0) {
        found.push_back(pid);
        break;
      }
      at = end + 1;
    }
  }
  return found;
}

std::vector<int> ProcessesLeftWith(const std::string& entry, int limitMs) {
  std::vector<int> left = ProcessesWithEnvironment(entry);
  // Checks again every 50 ms until no process has the entry or limitMs has passed, and returns
  // those still found.
  for (int waited = 0; !left.empty() && waited < limitMs; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = ProcessesWithEnvironment(entry);
  }
  return left;
}

std::string CommandLineOf(int pid) {
  // The NULs between arguments become spaces, which also leaves a trailing space after the last
  // one.
  std::string line = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : line) {
    if (c == '\0') c = ' ';
  }
  return line;
}

}  // namespace lingqiao::test_process
