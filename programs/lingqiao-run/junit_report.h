// The JUnit XML report of a run, as CI servers read it: one test suite per device, named by
// its address, holding one test case for the script; a failing line is a failure, a device
// that could not be used is an error, an interrupted run is skipped. The device's output log
// goes with its suite as system-out.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lingqiao {

struct JUnitSuite {
  enum class Result { kPassed, kFailed, kError, kSkipped };

  std::string address;  // GBK, like every text here
  std::string script;   // the test case's name: the script's file name
  Result result = Result::kPassed;
  std::string type;     // of a failure or error, a fixed ASCII word
  std::string message;  // one line
  std::string detail;   // the body of the failure, error or skip
  std::string log;      // lines joined by "\n"
  // Written as the suite's <properties> (name, value), before its test case; none: no element.
  std::vector<std::pair<std::string, std::string>> properties;
  double seconds = 0;   // the device's whole time: server start, connection, run
  std::chrono::system_clock::time_point began;
};

// The whole report, UTF-8. `seconds` is the whole run's time.
std::string JUnitXml(const std::vector<JUnitSuite>& suites, double seconds);

// A GBK text as XML character data (UTF-8): & < > and CR escaped, and in an attribute also the
// quotes, LF and tab, so that a reader gives back the same text. Characters XML 1.0 does not
// allow (control characters but tab, LF and CR; U+FFFE and U+FFFF) become U+FFFD.
std::string XmlText(std::string_view gbk, bool attribute);

// Seconds with three decimals and a dot, whatever the locale.
std::string XmlSeconds(double seconds);

}  // namespace lingqiao
