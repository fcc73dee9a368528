// lingqiao-console: the hidden command interpreter on Linux.
//   lingqiao-console           banner, then prompt, echo and output for each line read
//   lingqiao-console /c LINE   runs the one line and exits with its status
//   lingqiao-console --help | --version
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "console_host.h"
#include "version.h"

namespace {

using lingqiao::console::ConsoleHost;

// Reads lines from standard input while passing on output that programs started earlier
// write in the meantime. Lines end in LF, a CR before it is dropped; a last line without
// its line break still counts.
class LineReader {
 public:
  std::optional<std::string> Next(ConsoleHost& host) {
    while (true) {
      if (std::optional<std::string> line = lines_.Next()) return line;
      if (atEnd_) return std::nullopt;
      pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {host.PendingOutputFd(), POLLIN, 0}, {host.WatchedOutputFd(), 0, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        End();
        continue;
      }
      host.EndIfUnread(fds[2].revents);
      if (fds[1].revents & POLLIN) host.CopyPendingOutput();
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char chunk[4096];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          End();
        } else {
          lines_.Append(std::string_view(chunk, static_cast<size_t>(n)));
        }
      }
    }
  }

 private:
  void End() {
    atEnd_ = true;
    lines_.Finish();
  }

  lingqiao::console::LineSplitter lines_;
  bool atEnd_ = false;
};

bool IsBlankLine(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// Programs must never get the console's own input, and a closed handle 0, 1 or 2 would be
// taken by the next file opened.
void MakeSureStandardHandlesAreOpen() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

// A Linux exit status holds 0 to 255; other codes of the interpreter (9009 for an unknown
// command, exit -1) end the program with 255 rather than with their low byte.
int ExitStatus(int code) { return code >= 0 && code <= 255 ? code : 255; }

constexpr char kUsage[] =
    "usage: lingqiao-console [/c LINE]\n"
    "The command interpreter that lingqiao-run starts for each emulator, in place of the\n"
    "hidden cmd.exe of the Windows program; it is found beside lingqiao-run.\n"
    "Without arguments it prints a banner, then for each line read from standard input a\n"
    "prompt, the line and the output of the programs the line starts. A line is read as the\n"
    "Windows command interpreter reads it: quotes, ^ escapes, &, &&, ||, |, < and > redirections,\n"
    "and the built-in commands echo, cd and exit. Program output and errors\n"
    "come back on standard output, in the order written, with line ends as CR LF.\n"
    "  /c LINE     run the one line, then exit with its status (255 for a status above 255)\n"
    "  --help      print this text\n"
    "  --version   print the version\n";

}  // namespace

int main(int argc, char** argv) {
  MakeSureStandardHandlesAreOpen();
  // A reader that has gone away shows as a failed write, not as the end of the console.
  signal(SIGPIPE, SIG_IGN);
  ConsoleHost host(STDOUT_FILENO);

  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::fputs("lingqiao-console " LINGQIAO_VERSION "\n", stdout);
    return 0;
  }
  if (argc >= 2 && (std::string(argv[1]) == "/c" || std::string(argv[1]) == "/C")) {
    std::string line;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) line += ' ';
      line += argv[i];
    }
    host.RunLine(line);
    host.CopyPendingOutput();
    return ExitStatus(host.Ended() ? host.ExitCode() : host.LastStatus());
  }

  host.Print("Lingqiao Console [Version 1.0]\r\n\r\n");
  LineReader reader;
  while (!host.Ended()) {
    if (host.EchoOn()) host.Print(host.Prompt());
    const std::optional<std::string> line = reader.Next(host);
    if (!line) break;
    if (lingqiao::console::TypedLineLength(*line) > lingqiao::console::kTypedLineLimit) {
      // As the Windows interpreter: the line is refused whole; its echo, tens of kilobytes
      // perhaps, is left out too.
      host.Print(host.EchoOn() ? "\r\nThe input line is too long.\r\n\r\n" : "The input line is too long.\r\n");
      continue;
    }
    const bool echoed = host.EchoOn();
    if (echoed) host.Print(*line + "\r\n");
    host.RunLine(*line);
    // The blank line that separates a command's output from the next prompt.
    if (!host.Ended() && echoed && host.EchoOn() && !IsBlankLine(*line)) host.Print("\r\n");
  }
  host.CopyPendingOutput();
  return ExitStatus(host.Ended() ? host.ExitCode() : host.LastStatus());
}
