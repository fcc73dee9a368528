// The hidden command interpreter as the adb client uses it: lines go in, whatever output
// has arrived comes out. Real: ConsoleCommand. Recording: RecordingConsole.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

class Console {
 public:
  virtual ~Console() = default;
  // Sends one line (GBK; CR LF is added). False when the interpreter is not running or the
  // bytes could not be handed over.
  virtual bool Write(std::string_view line) = 0;
  // All output waiting now, possibly empty; never waits for more. `pauseMs` is paused before
  // each 256-byte piece.
  virtual std::string Read(int pauseMs = 0) = 0;
  virtual bool IsRunning() = 0;
  // Starts the interpreter afresh after it has ended, in the program's current folder; ends
  // the old one first if it still runs. False when no new one could be started (and where
  // there is nothing to start again).
  virtual bool Restart() { return false; }
  // Ends the interpreter at once, with everything it started and is still running, and never
  // starts it again. Callable from any thread, also while another one is inside Read or Write:
  // for a program that ends while its workers still use the console.
  virtual void EndForGood() {}
};

}  // namespace lingqiao
