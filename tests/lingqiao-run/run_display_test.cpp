#include "run_display.h"
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <string>

namespace lingqiao {
namespace {

using testing::RecordingSink;

TEST(RunDisplay, OneDeviceOffTerminalWritesPlainLines) {
  RecordingSink sink(false);
  RunDisplay display(sink, {"127.0.0.1:6555"});
  display.OutputLine(0, "START：开始执行代码");
  display.ConsoleLine(0, "adb connect 127.0.0.1:6555");
  display.RunState(0, "正在执行第：1行代码");
  display.Status(0, "连接成功：127.0.0.1:6555");
  display.Warning("警告");
  EXPECT_EQ(sink.out,
            "START：开始执行代码\n> adb connect 127.0.0.1:6555\n运行状态：正在执行第：1行代码\n"
            "软件提示：连接成功：127.0.0.1:6555\n");
  EXPECT_EQ(sink.err, "警告\n");
}

TEST(RunDisplay, SeveralDevicesNameTheirDevice) {
  RecordingSink sink(false);
  RunDisplay display(sink, {"127.0.0.1:6555", "127.0.0.1:21503"});
  display.OutputLine(1, "END：代码执行完毕");
  display.RunState(0, "代码运行完成");
  EXPECT_EQ(sink.out, "[127.0.0.1:21503] END：代码执行完毕\n[127.0.0.1:6555] 运行状态：代码运行完成\n");
  // Each device keeps its own log for the report: no prefix, no run states.
  display.Status(0, "连接成功：127.0.0.1:6555");
  display.ConsoleLine(0, "adb connect 127.0.0.1:6555");
  display.OutputLine(0, "START：开始执行代码");
  EXPECT_EQ(display.DeviceLog(0), "软件提示：连接成功：127.0.0.1:6555\n> adb connect 127.0.0.1:6555\nSTART：开始执行代码");
  EXPECT_EQ(display.DeviceLog(1), "END：代码执行完毕");
}

// On a terminal the run-state lines stay below the output: each new output line goes above them
// and they are drawn again.
TEST(RunDisplay, LiveRunStateLinesStayBelowTheOutput) {
  RecordingSink sink(true);
  RunDisplay display(sink, {"a:1", "b:2"});
  display.OutputLine(0, "x");  // no block yet
  display.RunState(1, "代码运行完成");
  const std::string block = "[a:1] 运行状态：\n[b:2] 运行状态：代码运行完成\n";
  EXPECT_EQ(sink.out, "[a:1] x\n" + block);
  sink.out.clear();
  display.OutputLine(0, "y");
  EXPECT_EQ(sink.out, "\x1b[2F\x1b[J[a:1] y\n" + block);
  sink.out.clear();
  display.Warning("w");
  EXPECT_EQ(sink.out, "\x1b[2F\x1b[J" + block);
  EXPECT_EQ(sink.err, "w\n");
}

// Text from scripts and devices reaches the terminal with its control characters written out,
// on both streams; the display's own cursor movements still reach it as they are.
TEST(RunDisplay, ControlCharactersOfTheTextsAreWrittenOut) {
  RecordingSink sink(true);
  RunDisplay display(sink, {"a:1"});
  display.RunState(0, "代码运行完成");
  display.OutputLine(0, "原因：屏幕上没有找到文本：a\x1b[31mb");
  display.ConsoleLine(0, "echo \x1b]0;title\x07");
  display.Warning("错误：第1行：\x1b[2J\r\n  下一行");
  EXPECT_EQ(sink.out, "运行状态：代码运行完成\n"
                      "\x1b[1F\x1b[J原因：屏幕上没有找到文本：a\\x1b[31mb\n运行状态：代码运行完成\n"
                      "\x1b[1F\x1b[J> echo \\x1b]0;title\\x07\n运行状态：代码运行完成\n"
                      "\x1b[1F\x1b[J运行状态：代码运行完成\n");
  EXPECT_EQ(sink.err, "错误：第1行：\\x1b[2J\\x0d\n  下一行\n");
}

TEST(RunDisplay, LiveRunStateLinesNeverWrap) {
  RecordingSink sink(true, 12);
  RunDisplay display(sink, {"a:1"});
  display.RunState(0, "正在执行第：1行代码");
  // 11 columns: 运行状态： takes 10, the next character would need two more.
  EXPECT_EQ(sink.out, "运行状态：\n");
}

TEST(FitToColumns, NeverSplitsADoubleByteCharacter) {
  EXPECT_EQ(FitToColumns("ab运行", 3), "ab");
  EXPECT_EQ(FitToColumns("ab运行", 4), "ab运");
  EXPECT_EQ(FitToColumns("ab", 10), "ab");
}

}  // namespace
}  // namespace lingqiao
