// lingqiao-run's own look at script lines and at a device's console: names that are no
// command, lines the interpreter cannot take, and the wait until the console has carried out
// everything written, through the recording console.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console_tracker.h"
#include "platform/console_text.h"
#include "platform/recording_console.h"
#include "line_checks.h"

namespace lingqiao {
namespace {

TEST(UnknownCommandName, OnlyForLinesTheInterpreterLetsPassDoingNothing) {
  struct Case {
    const char* line;
    std::optional<std::string> name;
  } cases[] = {
      {"屏幕点击(1,2)", std::nullopt},
      {"屏幕点机(1,2)", "屏幕点机"},           // a typo
      {"屏幕点击 (1,2)", ""},                  // a blank ends the name
      {"(1,2)", ""},
      {"abc屏幕点击(1,2)xyz", std::nullopt},  // text around the call is ignored
      {"你好屏幕点击(1,2)", "你好屏幕点击"},
      {"屏幕点击", std::nullopt},              // no match: the interpreter fails it anyway
      {"", std::nullopt},
      {"屏幕点击（1,2）", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownCommandName(c.line), c.name) << c.line;
}

// Command names are Chinese: a name written in other characters is a name to its writer and
// is said so, not taken for no name at all.
TEST(UnknownCommandProblem, SaysWhatWasWrittenBeforeTheParenthesis) {
  struct Case {
    const char* line;
    const char* written;
    const char* problem;
  } cases[] = {
      {"foo(bar)", "foo", "“foo”不是命令名（命令名都是中文）"},
      {"abc(1)", "abc", "“abc”不是命令名（命令名都是中文）"},
      {"说明ab(1)", "说明ab", "“说明ab”不是命令名（命令名都是中文）"},
      {"x 说明ab(1) y", "说明ab", "“说明ab”不是命令名（命令名都是中文）"},
      {"屏幕点击 (1,2)", "", "“(”前没有命令名"},
      {"(1,2)", "", "“(”前没有命令名"},
      {"屏幕点机(1,2)", "", "“屏幕点机”不是已知的命令"},
      {"ab(c(1)", "ab", "“ab”不是命令名（命令名都是中文）"},  // the first "(" with a ")" after it
      {"ab(c (1)", "ab", "“ab”不是命令名（命令名都是中文）"},
      {"屏幕点击(1,2)", "", ""},
      {"no call at all", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (UnknownCommandName(c.line).value_or("x").empty()) {
      EXPECT_EQ(WrittenName(c.line), c.written);
    }
    EXPECT_EQ(UnknownCommandProblem(c.line), c.problem);
  }
  // 誠 is D5 5C: its trail byte is no separator of the name.
  EXPECT_EQ(WrittenName("a \xD5\x5C" "b(1)"), "\xD5\x5C" "b");
}

TEST(FindUnknownCommands, NumbersLinesAsTheRunnerDoes) {
  const auto found = FindUnknownCommands("模拟按键(3)\r\n屏幕点机(1,2)\r\n\r\n 延时(1)\r\n延时 (1)\r\n");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].lineNumber, 2);
  EXPECT_EQ(found[0].name, "屏幕点机");
  EXPECT_EQ(found[1].lineNumber, 5);
  EXPECT_EQ(found[1].name, "");
}

TEST(QuotedLine, ShowsNulAndCutsLongLinesWithoutSplittingACharacter) {
  EXPECT_EQ(QuotedLine(std::string("ab\0cd", 5)), "ab\\0cd");
  EXPECT_EQ(QuotedLine("文本输入(abc)", 80), "文本输入(abc)");
  EXPECT_EQ(QuotedLine("文本输入(abc)", 3), "文本输…（共 13 字节）");
  EXPECT_EQ(QuotedLine(std::string(100000, 'a')), std::string(80, 'a') + "…（共 100000 字节）");
}

TEST(FitsConsoleLine, CountsCharactersAsTheInterpreterDoes) {
  EXPECT_TRUE(FitsConsoleLine(std::string(kConsoleLineLimit, 'a')));
  EXPECT_FALSE(FitsConsoleLine(std::string(kConsoleLineLimit + 1, 'a')));
  // A double-byte character is one character of the line.
  std::string wide;
  for (size_t i = 0; i < kConsoleLineLimit; ++i) wide += "中";
  EXPECT_EQ(ConsoleLineLength(wide), kConsoleLineLimit);
  EXPECT_TRUE(FitsConsoleLine(wide));
  EXPECT_FALSE(FitsConsoleLine(wide + "a"));
  EXPECT_FALSE(FitsConsoleLine(std::string("input text 'ab\0cd'", 19)));
  EXPECT_TRUE(FitsConsoleLine(""));
}

// Writes console lines for script lines 0 (the connection), 1, 2 and 3, two each.
void WriteScript(ConsoleTracker& tracker) {
  for (int line = 0; line <= 3; ++line) {
    tracker.SetScriptLine(line);
    tracker.Write("adb connect 127.0.0.1:6555");
    tracker.Write("adb -s 127.0.0.1:6555 shell input tap " + std::to_string(line) + " 1");
    tracker.Read();
  }
}

// A console that runs each line it is given as the Windows interpreter shows it (prompt, echo,
// output, blank line), as far as `runs` lets it: the first line it refuses starts and never
// ends, and the lines after it wait.
class FakeInterpreter {
 public:
  explicit FakeInterpreter(std::function<bool(const std::string&)> runs) : runs_(std::move(runs)) {
    auto console = std::make_unique<RecordingConsole>([this](const std::string& line) {
      if (stuck_) return std::string();
      std::string out = "C:\\adb>" + line + "\r\n";
      if (!runs_(line)) {
        stuck_ = true;  // echoed, started, never done
        return out;
      }
      if (line.rfind("echo ", 0) == 0) out += line.substr(5) + "\r\n";
      return out + "\r\nC:\\adb>";
    });
    recording_ = console.get();
    tracker_ = std::make_unique<ConsoleTracker>(std::move(console));
  }
  ConsoleTracker& Tracker() { return *tracker_; }
  RecordingConsole& Recording() { return *recording_; }

  void WriteScript() { lingqiao::WriteScript(*tracker_); }

 private:
  std::function<bool(const std::string&)> runs_;
  bool stuck_ = false;
  RecordingConsole* recording_ = nullptr;
  std::unique_ptr<ConsoleTracker> tracker_;
};

using Drained = ConsoleTracker::Drained;

TEST(ConsoleTracker, DrainEndsWhenTheMarkerComesBack) {
  FakeInterpreter console([](const std::string&) { return true; });
  console.WriteScript();
  const StopFlag stop{false};
  const Drained drained = console.Tracker().Drain(std::chrono::milliseconds(5000), stop);
  EXPECT_EQ(drained.end, Drained::End::kDone);
  EXPECT_EQ(drained.allowed, std::chrono::milliseconds(5000));  // nothing queued but the marker
  EXPECT_EQ(console.Recording().Lines().back().rfind("echo lingqiao-drain-", 0), 0u);
}

TEST(ConsoleTracker, DrainTimesOutNamingTheLineTheConsoleIsOn) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> runs;
    int scriptLine;
    bool started;
    size_t notStarted;
  } cases[] = {
      // Stuck in line 2's tap: its connect and tap have started, line 3's two have not.
      {"inside line 2", [](const std::string& l) { return l.find("tap 2") == std::string::npos; }, 2, true, 2},
      // Stuck in the connection's tap: line 1 has not started.
      {"in the connection", [](const std::string& l) { return l.find("tap 0") == std::string::npos; }, 1, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInterpreter console(c.runs);
    console.WriteScript();
    const StopFlag stop{false};
    const Drained drained = console.Tracker().Drain(std::chrono::milliseconds(20), stop);
    EXPECT_EQ(drained.end, Drained::End::kTimedOut);
    EXPECT_EQ(drained.scriptLine, c.scriptLine);
    EXPECT_EQ(drained.lineStarted, c.started);
    EXPECT_EQ(drained.notStarted, c.notStarted);
    // Each line still queued, and the one under way, gets its allowance.
    EXPECT_EQ(drained.allowed, std::chrono::milliseconds(20 * (c.notStarted + 1)));
  }
}

// Wine's cmd on piped input: it echoes no line, so the marker's output follows the prompt
// directly, and that prompt may come only with it (the line before was still running when the
// drain began); a marker written while a line still waited is dropped, `drops` times; from
// line `stuckAt` on (when given) nothing more comes.
RecordingConsole::Answerer WineCmd(int drops, std::string stuckAt = {}) {
  auto dropsLeft = std::make_shared<int>(drops);
  auto stuck = std::make_shared<bool>(false);
  return [=](const std::string& line) {
    if (*stuck || (!stuckAt.empty() && line.find(stuckAt) != std::string::npos)) {
      *stuck = true;
      return std::string();
    }
    std::string out = "\r\nZ:\\adb>";  // the prompt after the line before
    if (line.rfind("echo ", 0) != 0) return out;
    if (*dropsLeft > 0) {
      --*dropsLeft;
      return out;
    }
    return out + line.substr(5) + "\r\n";
  };
}

TEST(ConsoleTracker, DrainUnderAnInterpreterThatEchoesNothing) {
  for (int drops : {0, 1}) {
    SCOPED_TRACE(drops);
    auto console = std::make_unique<RecordingConsole>(WineCmd(drops));
    RecordingConsole& recording = *console;
    ConsoleTracker tracker(std::move(console));
    WriteScript(tracker);
    const StopFlag stop{false};
    const Drained drained = tracker.Drain(std::chrono::milliseconds(5000), stop);
    EXPECT_EQ(drained.end, Drained::End::kDone);
    // One line may still wait besides the one under way: Wine's cmd keeps no more.
    EXPECT_EQ(drained.allowed, std::chrono::milliseconds(2 * 5000));
    const std::vector<std::string> lines = recording.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("echo lingqiao-drain-", 0) == 0; }),
              drops + 1);
  }
  // Stuck in line 3's tap: the time allowed is that of the line under way and one more, not
  // one for every line written, and the line named is the last one written.
  auto console = std::make_unique<RecordingConsole>(WineCmd(0, "tap 3"));
  ConsoleTracker tracker(std::move(console));
  WriteScript(tracker);
  const StopFlag stop{false};
  const Drained drained = tracker.Drain(std::chrono::milliseconds(20), stop);
  EXPECT_EQ(drained.end, Drained::End::kTimedOut);
  EXPECT_EQ(drained.allowed, std::chrono::milliseconds(40));
  EXPECT_EQ(drained.scriptLine, 3);
  EXPECT_EQ(drained.notStarted, 1u);
}

TEST(ConsoleTracker, DrainEndsAtAStopAndWhenTheConsoleHasEnded) {
  FakeInterpreter stuck([](const std::string&) { return false; });
  stuck.WriteScript();
  const StopFlag stop{true};
  EXPECT_EQ(stuck.Tracker().Drain(std::chrono::milliseconds(60000), stop).end, Drained::End::kStopped);
  stuck.Recording().SetRunning(false);
  const StopFlag go{false};
  EXPECT_EQ(stuck.Tracker().Drain(std::chrono::milliseconds(60000), go).end, Drained::End::kConsoleEnded);
}

TEST(ConsoleTracker, RefusesLinesTheInterpreterCannotTakeAndSaysWhy) {
  FakeInterpreter console([](const std::string&) { return true; });
  ConsoleTracker& tracker = console.Tracker();
  EXPECT_FALSE(tracker.TakeRefused().refused);
  EXPECT_TRUE(tracker.Write(std::string(kConsoleLineLimit, 'a')));
  EXPECT_FALSE(tracker.Write(std::string(100000, 'b')));
  EXPECT_FALSE(tracker.Write(std::string("input text 'ab\0cd'", 19)));
  const ConsoleTracker::Refused first = tracker.TakeRefused();
  EXPECT_TRUE(first.refused);
  EXPECT_EQ(first.characters, 100000u);
  EXPECT_FALSE(first.holdsNul);
  EXPECT_FALSE(tracker.TakeRefused().refused);  // taken once
  EXPECT_EQ(console.Recording().Lines(), std::vector<std::string>{std::string(kConsoleLineLimit, 'a')});
}

}  // namespace
}  // namespace lingqiao
