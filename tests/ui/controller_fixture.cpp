/*
 * Builds the fixture's test doubles: a PNG of a chosen size, a gate that can stall the recording
 * console's thread on one line, and a ControllerTest that wires a MainController to a
 * RecordingView and to an AdbClient whose console replies through Answer. Each console line first
 * goes through the gate and then gets an adb-like reply chosen from device_. The destructor opens
 * the gate before it waits for the workers, so a console thread held at the gate cannot keep that
 * wait from ending.
 */
#include "controller_fixture.h"

#include <filesystem>

#include "platform/file_system.h"
#include "platform/path.h"
#include "text/encoding.h"
#include "text/text_helpers.h"

namespace lingqiao::testing {
namespace {

// Appends v big-endian, most significant byte first, as PNG stores lengths and sizes; for example,
// 13 gives the bytes 00 00 00 0D.
void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string PngOfSize(int width, int height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  Put32(png, 13);
  png += "IHDR";
  Put32(png, static_cast<uint32_t>(width));
  Put32(png, static_cast<uint32_t>(height));
  // The header's bit depth 8 and colour type 6, then compression, filter and interlace all zero.
  png += std::string("\x08\x06\x00\x00\x00", 5);
  Put32(png, 0);  // the header's check sum, which nothing here reads
  // An empty IEND chunk: a zero length, its type and its four check bytes; the explicit length 12
  // is needed because the text starts with NULs.
  png += std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  return png;
}

// Arms the gate: it closes and forgets any earlier hold, so the next line holding word stops in
// Pass.
void Gate::HoldAt(std::string word) {
  std::lock_guard<std::mutex> lock(mutex_);
  word_ = std::move(word);
  open_ = false;
  held_ = false;
}

void Gate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

void Gate::WaitUntilHeld() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return held_; });
}

// An open gate, an unarmed gate or a line without word passes at once; otherwise the console
// thread marks itself held, wakes WaitUntilHeld and blocks until Open, after which any later
// matching line passes.
void Gate::Pass(const std::string& line) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (open_ || word_.empty() || line.find(word_) == std::string::npos) return;
  held_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_; });
}

ControllerTest::ControllerTest(bool waitingClock)
    : clock_(std::make_shared<CountingClock>(waitingClock)) {
  const std::string sep(1, PathSeparator());
  programFolder_ = MakeUniqueFolder(TempFolder(), "lingqiao-ui-");
  EXPECT_FALSE(programFolder_.empty());
  programFolder_.pop_back();
  scriptFolder_ = programFolder_ + sep + "Wexil";
  std::filesystem::create_directory(FsPath(scriptFolder_));
  auto console = std::make_unique<RecordingConsole>(
      [this](const std::string& line) { return Answer(line); });
  // The raw pointer is taken before ownership moves into the AdbClient, and it stays valid only
  // while adb_ lives.
  console_ = console.get();
  adb_ = std::make_shared<AdbClient>(std::move(console), clock_);
  ui::ProgramPaths paths{programFolder_, programFolder_ + sep + "Orvane" + sep + "adb"};
  controller_ = std::make_unique<ui::MainController>(view_, adb_, paths);
  // As where no adb server answers: the console's answers are all there is, whatever adb
  // server this machine runs.
  controller_->SetReadinessProbe([](const std::string&) { return DeviceReadiness::kUnknown; });
  // Guarded because the view may call this when controller_ does not exist.
  view_.onModifiedChanged = [this] {
    if (controller_) controller_->OnEditorModifiedChanged();
  };
}

// Opening the gate first lets a held console return, so WaitForWorkers can end; owner rights are
// added back so that remove_all can take folders a test locked, and the error codes keep failures
// from throwing.
ControllerTest::~ControllerTest() {
  gate_.Open();
  controller_->WaitForWorkers();
  controller_.reset();
  adb_.reset();
  std::error_code ignored;
  std::filesystem::permissions(FsPath(programFolder_), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(FsPath(programFolder_), ignored);
}

std::string ControllerTest::Answer(const std::string& line) {
  gate_.Pass(line);
  if (EndsWith(line, " version")) {
    return device_.adbStarts ? "Android Debug Bridge version 1.0.41\r\n" : "";
  }
  const size_t connect = line.find(" connect ");
  if (connect != std::string::npos) {
    const std::string address = line.substr(connect + 9);
    return device_.reachable.count(address) ? "already connected to " + address + "\r\n"
                                            : "failed to connect to " + address + "\r\n";
  }
  const size_t pull = line.find(" pull /sdcard/jt.png ");
  if (pull != std::string::npos && !device_.screen.empty()) {
    WriteWholeFile(line.substr(pull + 21), device_.screen);
  }
  return {};
}

// Clears the console lines so that a test sees only the lines of its own steps.
void ControllerTest::StartAndConnect() {
  controller_->RunStartup();
  ASSERT_EQ(view_.OutputLines().back(), "连接成功！");
  ClearConsole();
}

// A width of 0 leaves the screen empty, so the pull writes nothing and the picture shown is
// expected to be empty.
void ControllerTest::ShowPicture(int width, int height) {
  device_.screen = width > 0 ? PngOfSize(width, height) : std::string();
  controller_->RefreshThumbnail();
  ASSERT_EQ(view_.Picture(), device_.screen);
}

}  // namespace lingqiao::testing
