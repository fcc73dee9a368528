// The JUnit report: its escaping case by case, and (where Python is at hand) a whole report of
// hostile texts read back by a real XML parser.
#include "junit_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "text/encoding.h"

#ifndef _WIN32
#include <unistd.h>

#include "junit_reader.h"
#endif

namespace lingqiao {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

TEST(XmlText, EscapesWhatAReaderWouldTakeForMarkupAndReplacesWhatXmlForbids) {
  struct Case {
    std::string gbk, text, attribute;
  } cases[] = {
      {"你好", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"a&b<c>d", "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
      {"x]]>y", "x]]&gt;y", "x]]&gt;y"},
      {"say \"hi\", it's", "say \"hi\", it's", "say &quot;hi&quot;, it&apos;s"},
      // A reader folds CR LF to LF everywhere, and LF and tab to blanks in an attribute.
      {"a\tb\nc\r\nd", "a\tb\nc&#13;\nd", "a&#9;b&#10;c&#13;&#10;d"},
      {"\x01\x1b[0m\x7f", kReplacement + kReplacement + "[0m\x7f", kReplacement + kReplacement + "[0m\x7f"},
      {std::string("a\0b", 3), "a" + kReplacement + "b", "a" + kReplacement + "b"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XmlText(c.gbk, false), c.text);
    EXPECT_EQ(XmlText(c.gbk, true), c.attribute);
  }
}

TEST(XmlSeconds, ThreeDecimalsWithADot) {
  const std::pair<double, const char*> cases[] = {
      {0, "0.000"}, {1.2346, "1.235"}, {1.2344, "1.234"}, {61.05, "61.050"}, {0.0004, "0.000"}, {-3, "0.000"}, {12345.6789, "12345.679"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(XmlSeconds(seconds), text) << seconds;
}

#ifndef _WIN32

// The report as a parser reads it back.
std::string ReadBack(const std::string& xml) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("lingqiao-junit-" + std::to_string(::getpid()) + ".xml");
  WriteWholeFile(file.string(), xml);
  const std::string out = testing::ReadJUnitReport(file.string());
  std::filesystem::remove(file);
  return out;
}

TEST(JUnitXml, AParserReadsBackEveryTextAsItWas) {
  JUnitSuite passed;
  passed.address = "127.0.0.1:6555";
  passed.script = "冒烟 & \"测试\".Wexil";
  passed.log = "START：开始执行代码\n> adb -s 127.0.0.1:6555 shell input text 'a^&b'\nEND：代码执行完毕";
  passed.seconds = 8.25;
  JUnitSuite failed = passed;
  failed.address = "127.0.0.1:21503";
  failed.result = JUnitSuite::Result::kFailed;
  failed.type = "line";
  failed.message = "第2行代码运行出错：点击屏幕文本(<设置> & 'x' \"y\"\x01)";
  failed.detail = "a.Wexil:2: 点击屏幕文本(<设置>]]>\x1b)";
  failed.log = "**错误：2行代码运行出错\r\n\ttab";
  JUnitSuite absent;
  absent.address = "127.0.0.1:26944";
  absent.script = "a.Wexil";
  absent.result = JUnitSuite::Result::kError;
  absent.type = "connection";
  absent.message = "连接失败，未运行";
  absent.detail = "连接模拟器端口：127.0.0.1:26944 失败";
  JUnitSuite skipped = absent;
  skipped.result = JUnitSuite::Result::kSkipped;
  skipped.type.clear();
  skipped.message = "已中断（Ctrl-C）";
  skipped.detail.clear();
  skipped.log.clear();

  const std::string out = ReadBack(JUnitXml({passed, failed, absent, skipped}, 9.5));
  // The literals here are GBK; the parser speaks UTF-8.
  const std::string utf8 =
      GbkToUtf8(
          "testsuites errors=\"1\" failures=\"1\" name=\"lingqiao-run\" skipped=\"1\" tests=\"4\" time=<s>\n"
          "  testsuite errors=\"0\" failures=\"0\" name=\"127.0.0.1:6555\" skipped=\"0\" tests=\"1\" time=<s> timestamp=<t>\n"
          "    testcase classname=\"127.0.0.1:6555\" name=\"冒烟 & \\\"测试\\\".Wexil\" time=<s> \"\"\n"
          "    system-out \"START：开始执行代码\\n> adb -s 127.0.0.1:6555 shell input text 'a^&b'\\nEND：代码执行完毕\"\n"
          "  testsuite errors=\"0\" failures=\"1\" name=\"127.0.0.1:21503\" skipped=\"0\" tests=\"1\" time=<s> timestamp=<t>\n"
          "    testcase classname=\"127.0.0.1:21503\" name=\"冒烟 & \\\"测试\\\".Wexil\" time=<s>\n"
          "      failure message=\"第2行代码运行出错：点击屏幕文本(<设置> & 'x' \\\"y\\\"") +
      kReplacement + GbkToUtf8(")\" type=\"line\" \"a.Wexil:2: 点击屏幕文本(<设置>]]>") + kReplacement +
      GbkToUtf8(
          ")\"\n"
          "    system-out \"**错误：2行代码运行出错\\r\\n\\ttab\"\n"
          "  testsuite errors=\"1\" failures=\"0\" name=\"127.0.0.1:26944\" skipped=\"0\" tests=\"1\" time=<s> timestamp=<t>\n"
          "    testcase classname=\"127.0.0.1:26944\" name=\"a.Wexil\" time=<s>\n"
          "      error message=\"连接失败，未运行\" type=\"connection\" \"连接模拟器端口：127.0.0.1:26944 失败\"\n"
          "    system-out \"\"\n"
          "  testsuite errors=\"0\" failures=\"0\" name=\"127.0.0.1:26944\" skipped=\"1\" tests=\"1\" time=<s> timestamp=<t>\n"
          "    testcase classname=\"127.0.0.1:26944\" name=\"a.Wexil\" time=<s>\n"
          "      skipped message=\"已中断（Ctrl-C）\" \"\"\n"
          "    system-out \"\"\n");
  EXPECT_EQ(out, utf8);
}

#endif

}  // namespace
}  // namespace lingqiao
