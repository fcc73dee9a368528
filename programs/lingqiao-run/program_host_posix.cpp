#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "exit_codes.h"
#include "platform/path.h"
#include "program_host.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

// A signal handler can reach nothing else; the flag is lock-free, so storing to it is safe.
std::atomic<StopFlag*> g_interruptTarget{nullptr};
// The first signal that raised the flag.
std::atomic<int> g_stopSignal{0};

extern "C" void OnInterrupt(int signal) {
  int none = 0;
  g_stopSignal.compare_exchange_strong(none, signal);
  if (StopFlag* stop = g_interruptTarget.load()) stop->store(true);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(NativeToGbk(argv[i]));
  return args;
}

bool SameFileName(std::string_view a, std::string_view b) { return a == b; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::vector<char> buf(PATH_MAX + 1);
  if (getcwd(buf.data(), buf.size()) == nullptr) return path;
  return JoinPath(NativeToGbk(buf.data()), path);
}

bool IsReadableFile(const std::string& path) {
  const int fd = open(GbkToNative(path).c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

std::string ProgramFileProblem(const std::string& path) {
  const std::string native = GbkToNative(path);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) return "文件不存在";
  if (S_ISDIR(st.st_mode)) return "这是一个文件夹";
  if (!S_ISREG(st.st_mode)) return "不是普通文件";
  if (access(native.c_str(), X_OK) != 0) return "没有执行权限";
  return {};
}

std::string WritableFileProblem(const std::string& path) {
  const std::string native = GbkToNative(path);
  const std::string parent = ParentFolderOf(path);
  const std::string folder = parent.empty() ? "." : GbkToNative(parent);
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return "文件夹 " + NativeToGbk(folder) + " 不存在";
  if (!S_ISDIR(st.st_mode)) return NativeToGbk(folder) + " 不是文件夹";
  if (stat(native.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "这是一个文件夹";
    // Without waiting for a reader, should it be a pipe.
    const int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "文件无法写入（" + NativeToGbk(std::strerror(errno)) + "）";
    close(fd);
    return {};
  }
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return "无法在文件夹 " + NativeToGbk(folder) + " 中写入文件（" + NativeToGbk(std::strerror(errno)) + "）";
  close(fd);
  unlink(native.c_str());
  return {};
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(GbkToNative(a).c_str(), &sa) == 0 && stat(GbkToNative(b).c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string StopName() { return g_stopSignal.load() == SIGTERM ? "SIGTERM" : "Ctrl-C"; }

int StopExitCode() { return g_stopSignal.load() == SIGTERM ? kExitTerminated : kExitInterrupted; }

std::string StopExitCodeLines() {
  return "  130  按了 Ctrl-C：立即结束所有运行（ADB 服务继续运行），不写 END 行，删除临时文件夹\n"
         "  143  收到 SIGTERM：与 Ctrl-C 相同\n";
}

void InstallInterruptHandler(StopFlag& stop) {
  g_interruptTarget.store(&stop);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second Ctrl-C ends the program at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A reader that goes away (| head) must not end the runs half-way.
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace lingqiao
