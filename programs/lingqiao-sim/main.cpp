// lingqiao-sim: simulated Android devices that Debian's real adb connects to.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "journal.h"
#include "label_font.h"
#include "sim_options.h"
#include "sim_server.h"

namespace {

// Self-pipe: the signal handler writes to [1], and the server is given [0] to wait on.
int g_stopPipe[2] = {-1, -1};

// Does nothing but write, and keeps errno so the interrupted code sees its own value.
extern "C" void OnStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
  errno = saved;
}

bool InstallStopHandlers() {
  // Non-blocking, so a full pipe drops the byte instead of blocking the signal handler.
  if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SIGPIPE is ignored so that writing to a connection the host has closed returns an error
  // instead of ending the process.
  if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0) return false;
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}

// Written under another name and renamed, so that whoever waits for the file reads it whole.
bool WriteReadyFile(const std::string& path, const std::string& text) {
  // The temporary file sits in the same directory, so rename replaces the target in one step.
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  // fclose runs even when fputs failed, and either failure returns false.
  if (std::fclose(file) != 0 || !written) return false;
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lingqiao::sim;
  SimOptions options;
  std::string error;
  // Exit status is 2 for bad options, 1 for failures at run time and 0 otherwise.
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "lingqiao-sim: %s\n%s", error.c_str(), SimUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(SimUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(SimVersion().c_str(), stdout);
    return 0;
  }
  Journal journal;
  // With no path, the default Journal writes nothing.
  if (!options.journalPath.empty() && !journal.Open(options.journalPath, error)) {
    std::fprintf(stderr, "lingqiao-sim: journal %s\n", error.c_str());
    return 1;
  }
  if (!InstallStopHandlers()) {
    std::fprintf(stderr, "lingqiao-sim: cannot install signal handlers: %s\n", std::strerror(errno));
    return 1;
  }
  const LabelFont font(options.fontFiles);
  // A missing font is only a warning; the simulator still starts.
  if (!font.Loaded()) std::fputs("lingqiao-sim: no font found; the screen is drawn without labels\n", stderr);

  SimServer server(options, font, journal);
  if (!server.Listen(error)) {
    std::fprintf(stderr, "lingqiao-sim: cannot listen at %s\n", error.c_str());
    return 1;
  }
  std::string ready;
  for (int port : server.Ports()) ready += "listening 127.0.0.1:" + std::to_string(port) + "\n";
  for (int port : server.PlainPorts()) ready += "plain 127.0.0.1:" + std::to_string(port) + "\n";
  std::fputs(ready.c_str(), stdout);
  // Flushed at once because stdout may be a pipe, which is fully buffered.
  std::fflush(stdout);
  if (!options.readyFile.empty() && !WriteReadyFile(options.readyFile, ready)) {
    std::fprintf(stderr, "lingqiao-sim: cannot write %s: %s\n", options.readyFile.c_str(), std::strerror(errno));
    return 1;
  }
  // Run is given the read end of the stop pipe.
  if (!server.Run(g_stopPipe[0], error)) {
    std::fprintf(stderr, "lingqiao-sim: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
