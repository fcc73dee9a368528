// A run session on a thread of its own, as the programs run one; Join gives its outcome.
#pragma once

#include <string>
#include <thread>

#include "engine/run_session.h"

namespace lingqiao::testing {

class SessionThread {
 public:
  SessionThread(AdbClient& adb, Reporter& reporter, std::string script)
      : thread_([this, &adb, &reporter, script = std::move(script)] { outcome_ = RunSession(adb, reporter).Run(script); }) {}
  ~SessionThread() {
    if (thread_.joinable()) thread_.join();
  }
  SessionThread(const SessionThread&) = delete;
  SessionThread& operator=(const SessionThread&) = delete;

  RunOutcome Join() {
    if (thread_.joinable()) thread_.join();
    return outcome_;
  }

 private:
  RunOutcome outcome_;
  std::thread thread_;
};

}  // namespace lingqiao::testing
