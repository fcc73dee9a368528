/*
 * Builds the JUnit XML report from per-device suites. JUnitXml totals the failures, errors and
 * skips, writes the root element, then has Suite write each device's testsuite with its single
 * testcase and its log. Every text value passes through XmlText, which turns GBK into UTF-16,
 * escapes it, replaces units XML forbids and returns UTF-8. Times pass through XmlSeconds.
 */
#include "junit_report.h"

#include <cstdint>
#include <ctime>

#include "text/encoding.h"

namespace lingqiao {
namespace {

// Stands in for any unit that XML 1.0 does not allow, so the report always stays well-formed.
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// XML 1.0's Char, for one UTF-16 unit outside a surrogate pair.
bool IsXmlChar(char16_t c) {
  // The ranges leave out the surrogates (0xD800–0xDFFF), 0xFFFE, 0xFFFF and every control below
  // 0x20 except tab, LF and CR.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD);
}

// Widens byte by byte, so this is right only for the ASCII entity texts passed to it.
std::u16string Ascii(const char* text) {
  std::u16string out;
  for (; *text; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

// The local time as xs:dateTime without a zone, as JUnit's timestamp has it.
std::string Timestamp(std::chrono::system_clock::time_point when) {
  // The format gives 19 characters, so the 32-byte buffer always has room.
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string Attribute(const char* name, const std::string& gbk) {
  return std::string(" ") + name + "=\"" + XmlText(gbk, true) + "\"";
}

std::string Count(const char* name, int n) {
  return std::string(" ") + name + "=\"" + std::to_string(n) + "\"";
}

const char* ElementOf(JUnitSuite::Result result) {
  switch (result) {
    case JUnitSuite::Result::kFailed: return "failure";
    case JUnitSuite::Result::kError: return "error";
    case JUnitSuite::Result::kSkipped: return "skipped";
    case JUnitSuite::Result::kPassed: break;
  }
  return nullptr;
}

std::string Suite(const JUnitSuite& s) {
  const bool failed = s.result == JUnitSuite::Result::kFailed;
  const bool error = s.result == JUnitSuite::Result::kError;
  const bool skipped = s.result == JUnitSuite::Result::kSkipped;
  const std::string seconds = XmlSeconds(s.seconds);
  // Each suite holds one case, so each flag counts as 0 or 1. For example, kFailed gives
  // failures="1" errors="0" skipped="0".
  std::string xml = "  <testsuite" + Attribute("name", s.address) + Count("tests", 1) +
                    Count("failures", failed) + Count("errors", error) + Count("skipped", skipped) +
                    " time=\"" + seconds + "\" timestamp=\"" + Timestamp(s.began) + "\">\n";
  if (!s.properties.empty()) {
    xml += "    <properties>\n";
    for (const auto& [name, value] : s.properties) {
      xml += "      <property" + Attribute("name", name.c_str()) + Attribute("value", value) + "/>\n";
    }
    xml += "    </properties>\n";
  }
  xml += "    <testcase" + Attribute("name", s.script) + Attribute("classname", s.address) +
         " time=\"" + seconds + "\"";
  // ElementOf gives nullptr for a passed case, which then closes itself with no child element.
  if (const char* element = ElementOf(s.result)) {
    const std::string tag = element;
    xml += ">\n      <" + tag + Attribute("message", s.message);
    if (!s.type.empty()) xml += Attribute("type", s.type);
    xml += ">";
    xml += XmlText(s.detail, false);
    xml += "</" + tag + ">\n    </testcase>\n";
  } else {
    xml += "/>\n";
  }
  // system-out follows the testcase inside the testsuite, whatever the result.
  xml += "    <system-out>";
  xml += XmlText(s.log, false);
  xml += "</system-out>\n  </testsuite>\n";
  return xml;
}

}  // namespace

std::string XmlText(std::string_view gbk, bool attribute) {
  const std::u16string in = GbkToUtf16(gbk);
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t c = in[i];
    // A complete pair is copied unchanged. A lone surrogate falls through and becomes U+FFFD at
    // the end of the loop.
    if (IsHighSurrogate(c) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
      out.push_back(c);
      out.push_back(in[++i]);
      continue;
    }
    switch (c) {
      case u'&': out += Ascii("&amp;"); continue;
      case u'<': out += Ascii("&lt;"); continue;
      case u'>': out += Ascii("&gt;"); continue;  // keeps "]]>" out of character data
      // A reader turns a raw CR LF into LF, and in an attribute a raw LF or tab into a blank.
      case u'\r': out += Ascii("&#13;"); continue;
      default: break;
    }
    // In character data, quotes, LF and tab come back unchanged, so only attributes escape them.
    if (attribute) {
      switch (c) {
        case u'"': out += Ascii("&quot;"); continue;
        case u'\'': out += Ascii("&apos;"); continue;
        case u'\n': out += Ascii("&#10;"); continue;
        case u'\t': out += Ascii("&#9;"); continue;
        default: break;
      }
    }
    out.push_back(IsXmlChar(c) && !IsHighSurrogate(c) && !IsLowSurrogate(c) ? c : kReplacement);
  }
  return Utf16ToUtf8(out);
}

std::string XmlSeconds(double seconds) {
  // Rounds to the nearest millisecond, and zero or negative gives 0. For example, 0.05 becomes 50
  // ms, "50" is padded to "050", giving "0.050".
  const int64_t ms = seconds > 0 ? static_cast<int64_t>(seconds * 1000 + 0.5) : 0;
  const std::string fraction = std::to_string(ms % 1000);
  return std::to_string(ms / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

std::string JUnitXml(const std::vector<JUnitSuite>& suites, double seconds) {
  int failures = 0, errors = 0, skipped = 0;
  for (const JUnitSuite& s : suites) {
    failures += s.result == JUnitSuite::Result::kFailed;
    errors += s.result == JUnitSuite::Result::kError;
    skipped += s.result == JUnitSuite::Result::kSkipped;
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Each suite is one test case, so the suite count is the test count.
  xml += "<testsuites name=\"lingqiao-run\"" + Count("tests", static_cast<int>(suites.size())) +
         Count("failures", failures) + Count("errors", errors) + Count("skipped", skipped) +
         " time=\"" + XmlSeconds(seconds) + "\">\n";
  for (const JUnitSuite& s : suites) xml += Suite(s);
  xml += "</testsuites>\n";
  return xml;
}

}  // namespace lingqiao
