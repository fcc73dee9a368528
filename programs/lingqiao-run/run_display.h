// What the user sees of the runs: the output-box lines as they happen, and the run-state
// panel of each device, either as live run-state lines below the output (on a terminal) or as
// lines of their own. With several devices every line names its device.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "terminal.h"

namespace lingqiao {

class RunDisplay {
 public:
  RunDisplay(TextSink& sink, std::vector<std::string> addresses);

  void OutputLine(int device, const std::string& line);
  void Status(int device, const std::string& text);
  void RunState(int device, const std::string& text);
  // A line written into the device's console (dry run).
  void ConsoleLine(int device, const std::string& line);
  // Warnings and errors, on standard error.
  void Warning(const std::string& text);

  // The lines written for one device so far (output, status texts, console lines; not the run
  // states, which are a panel), without the device's prefix, joined by "\n".
  std::string DeviceLog(int device) const;

 private:
  std::string Prefix(int device) const;
  std::string RunStateText(int device) const;  // with mutex_ held
  void Keep(int device, const std::string& line);
  void EmitOut(const std::string& text);
  void EmitErr(const std::string& text);
  void EraseBlock();
  void DrawBlock();

  TextSink& sink_;
  const std::vector<std::string> addresses_;
  const bool several_;
  const bool live_;
  mutable std::mutex mutex_;
  std::vector<std::string> states_;
  std::vector<std::string> logs_;
  bool blockDrawn_ = false;
};

// The text cut to at most `columns` terminal columns; a GBK double-byte character takes two
// and is never split.
std::string FitToColumns(const std::string& gbk, int columns);

}  // namespace lingqiao
