// A controller over the recording view and an AdbClient whose console is the recording
// console, in a program folder of its own (with its "Wexil" folder) under the temporary
// folder. The console answers as adb and an emulator would, from the settings below.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device/adb_client.h"
#include "platform/clock.h"
#include "platform/recording_console.h"
#include "text/encoding.h"
#include "recording_view.h"
#include "ui/main_controller.h"

namespace lingqiao::testing {

// A GBK path as the standard library's file functions take it. Through UTF-16, since a narrow
// path is read in whatever code page the C++ runtime picks, which is not always 936 on Windows.
inline std::filesystem::path FsPath(std::string_view gbk) { return std::filesystem::path(GbkToUtf16(gbk)); }

// The bytes of a PNG file of the given size: its header and its end, nothing between, which
// is all the capture and the coordinate picking look at.
std::string PngOfSize(int width, int height);

// What the recording console answers.
struct DeviceAnswers {
  bool adbStarts = true;
  std::set<std::string> reachable = {"127.0.0.1:6555"};
  std::string screen;  // the picture a capture pulls; empty: none arrives
};

// A gate that holds the console at the first line holding `word` until it is opened.
class Gate {
 public:
  void HoldAt(std::string word);
  void Open();
  // Waits (really) until the console stands at the gate.
  void WaitUntilHeld();
  // Called by the console with each line.
  void Pass(const std::string& line);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string word_;
  bool held_ = false;
  bool open_ = true;
};

// An emulator as the search finds it by its port.
inline FoundEmulator Found(const std::string& brand, const std::string& address) {
  FoundEmulator emulator;
  emulator.brand = brand;
  emulator.address = address;
  emulator.sources = kFoundByPortRule;
  return emulator;
}

class ControllerTest : public ::testing::Test {
 protected:
  // `waitingClock`: pauses really pass (for stops inside a wait); otherwise none waits.
  explicit ControllerTest(bool waitingClock = false);
  ~ControllerTest() override;

  // The adb server as started by the start-up thread, and the emulator connected.
  void StartAndConnect();
  // The thumbnail shows a picture of that size (0×0: a capture that gives nothing).
  void ShowPicture(int width, int height);
  std::vector<std::string> ConsoleLines() const { return console_->Lines(); }
  void ClearConsole() { console_->ClearLines(); }
  std::string Answer(const std::string& line);

  std::string programFolder_;
  std::string scriptFolder_;
  DeviceAnswers device_;
  Gate gate_;
  RecordingView view_;
  RecordingConsole* console_ = nullptr;  // owned by adb_
  std::shared_ptr<CountingClock> clock_;
  std::shared_ptr<AdbClient> adb_;
  std::unique_ptr<ui::MainController> controller_;
};

}  // namespace lingqiao::testing
