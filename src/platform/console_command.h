// The system's hidden, long-lived command interpreter ("cmd" on Windows, lingqiao-console
// elsewhere) with its input and output on pipes of ours, and the one-shot variant.
//
// What the interpreter starts ends with it: it runs in a process group of its own (a job
// object on Windows), and when it is ended, or ends, so does every process still in there (a
// hung adb, say). A daemon that left on purpose is not in there any more and lives on: adb's
// server starts a session of its own on POSIX; on Windows a process whose starter has ended,
// or was a program of its own name, counts as such.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lingqiao {

class ConsoleCommand : public Console {
 public:
  // Starts the interpreter in the program's current folder. A failed start is not reported
  // here: IsRunning stays false.
  explicit ConsoleCommand(std::shared_ptr<Clock> clock = MakeRealClock());
  ~ConsoleCommand() override;
  ConsoleCommand(const ConsoleCommand&) = delete;
  ConsoleCommand& operator=(const ConsoleCommand&) = delete;

  bool Write(std::string_view line) override;
  std::string Read(int pauseMs = 0) override;
  bool IsRunning() override;
  bool Restart() override;
  void EndForGood() override;

 private:
  // Start, Stop and EndProcesses with lifeMutex_ held.
  void Start();
  void Stop();
  // Ends the interpreter and whatever it started that is still there.
  void EndProcesses();

  std::shared_ptr<Clock> clock_;
  // Guards starting and ending the processes against EndForGood from another thread.
  std::mutex lifeMutex_;
  bool endedForGood_ = false;
#ifdef _WIN32
  HANDLE job_ = nullptr;  // holds the interpreter and what it starts; none where jobs are refused
  PROCESS_INFORMATION process_{};
  HANDLE inputRead_ = nullptr;
  HANDLE outputRead_ = nullptr;
  HANDLE inputWrite_ = nullptr;
  HANDLE outputWrite_ = nullptr;
#else
  int pid_ = -1;
  bool exited_ = false;
  int inputWrite_ = -1;
  int outputRead_ = -1;
#endif
};

// Runs one line through a fresh interpreter ("cmd.exe /c" on Windows, "lingqiao-console /c"
// elsewhere), waits for it to end and returns everything it printed; empty when it printed
// nothing or could not be started.
std::string RunCommandOnce(std::string_view commandLine);

}  // namespace lingqiao
