/*
 * Starts lingqiao-sim as a child process in a fresh temporary folder and points this process's
 * environment at a private adb server, then undoes both in the destructor. The constructor saves
 * the variables it overrides, spawns the simulator with its output in sim.log, and waits for the
 * simulator to write its ready file. It then reads the listening ports from that file, and later
 * calls index them by device number. Journal, Effects and EffectsAfter only read journal.jsonl,
 * which the simulator writes into the same folder, so they depend on that folder living as long as
 * the object.
 */
#include "simulated_emulators.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/console_command.h"
#include "platform/file_system.h"

extern char** environ;

namespace lingqiao {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::string SimulatedEmulators::AdbPath() { return ProgramFolder() + "/Orvane/adb"; }

SimulatedEmulators::SimulatedEmulators(int devices, const std::vector<std::string>& extraArgs) {
  folder_ = std::filesystem::temp_directory_path() /
            ("lingqiao-e2e-" + std::to_string(getpid()) + "-" + std::to_string(UnusedPort()));
  std::filesystem::create_directories(folder_);
  const std::pair<const char*, std::string> env[] = {
      {"HOME", folder_.string()},
      {"ANDROID_ADB_SERVER_PORT", std::to_string(AdbServerPort())},
      {"ADB_MDNS", "0"},
      {"ADB_USB", "0"},
      {"ADB_EMU", "0"}};
  for (const auto& [name, value] : env) {
    const char* old = std::getenv(name);
    // A saved value of "\x01" marks a variable that was not set before, so the destructor unsets
    // it again instead of giving it some value.
    savedEnv_.emplace_back(name, old ? old : "\x01");
    setenv(name, value.c_str(), 1);
  }

  std::vector<std::string> args = {ProgramFolder() + "/lingqiao-sim", "--journal",
                                   (folder_ / "journal.jsonl").string(), "--ready-file",
                                   (folder_ / "ready").string()};
  // Each "--port 0" pair asks for one device; the ports actually used are learned afterwards from
  // the ready file.
  for (int i = 0; i < devices; ++i) args.insert(args.end(), {"--port", "0"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to sim.log in the folder, and standard error is duplicated onto it, so
  // both streams end up in one file.
  posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "sim.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // On failure sim_ becomes -1, which skips the wait for the ready file as well as the kill and
  // wait in the destructor.
  if (posix_spawn(&sim_, argv[0], &actions, nullptr, argv.data(), environ) != 0) sim_ = -1;
  posix_spawn_file_actions_destroy(&actions);

  // Waits at most 200 × 50 ms, about ten seconds; if the file never appears, ReadText gives an
  // empty string, no port is found and Ready() is false.
  for (int i = 0; i < 200 && sim_ > 0 && !std::filesystem::exists(folder_ / "ready"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::istringstream ready(ReadText(folder_ / "ready"));
  for (std::string line; std::getline(ready, line);) {
    const size_t colon = line.rfind(':');
    if (colon != std::string::npos && line.rfind("listening ", 0) == 0)
      ports_.push_back(std::atoi(line.c_str() + colon + 1));
  }
  // Up before the clients come, as the demo has it.
  RunCommandOnce(AdbPath() + " start-server");
}

SimulatedEmulators::~SimulatedEmulators() {
  // Runs before the environment is restored, while ANDROID_ADB_SERVER_PORT still names the private
  // port.
  RunCommandOnce(AdbPath() + " kill-server");
  if (sim_ > 0) {
    kill(sim_, SIGTERM);
    waitpid(sim_, nullptr, 0);
  }
  for (const auto& [name, value] : savedEnv_) {
    if (value == "\x01") {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::error_code ec;
  // Errors go into ec and are ignored, so a folder that cannot be removed does not throw from the
  // destructor.
  std::filesystem::remove_all(folder_, ec);
}

void SimulatedEmulators::KillSimulator() {
  // sim_ is set to -1 afterwards, so the destructor neither signals nor waits for the ended
  // process again.
  if (sim_ <= 0) return;
  kill(sim_, SIGKILL);
  waitpid(sim_, nullptr, 0);
  sim_ = -1;
}

pid_t SimulatedEmulators::AdbServerPid() const {
  // adb's server runs as "adb -L tcp:PORT fork-server server ...".
  const char* port = std::getenv("ANDROID_ADB_SERVER_PORT");
  if (!port) return -1;
  const std::string listen = std::string("tcp:") + port;
  // Scans every numeric /proc entry; cmdline holds NUL-separated arguments, which are turned into
  // spaces so that " fork-server " and "tcp:PORT " can be found as whole words. The first match is
  // returned.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = ReadText(entry.path() / "cmdline");
    for (char& c : cmdline) {
      if (c == '\0') c = ' ';
    }
    if (cmdline.find(" fork-server ") != std::string::npos && cmdline.find(listen + " ") != std::string::npos)
      return static_cast<pid_t>(std::stol(name));
  }
  return -1;
}

std::vector<std::string> SimulatedEmulators::Journal() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadText(folder_ / "journal.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> SimulatedEmulators::Effects(size_t device) const {
  // A device's journal lines start with {"port":P, and lines holding a "service" key are left out,
  // so only effect lines remain; at() throws for a device index with no port.
  const std::string prefix = "{\"port\":" + std::to_string(ports_.at(device)) + ",";
  std::vector<std::string> effects;
  for (const std::string& line : Journal()) {
    if (line.rfind(prefix, 0) == 0 && line.find("\"service\":") == std::string::npos)
      effects.push_back(line);
  }
  return effects;
}

std::vector<std::string> SimulatedEmulators::EffectsAfter(size_t device, size_t count, int limitMs) const {
  std::vector<std::string> effects = Effects(device);
  // Re-reads the journal every 50 ms until more than count effects are there or limitMs has
  // passed; on timeout the shorter list is returned as it is.
  for (int waited = 0; effects.size() <= count && waited < limitMs; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    effects = Effects(device);
  }
  return effects;
}

}  // namespace lingqiao
