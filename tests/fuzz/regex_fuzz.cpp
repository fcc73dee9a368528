// RegexObject over any bytes: the system's patterns (the script line, the UI dump's text and
// bounds, the device list) and, since 点击屏幕文本 puts the user's text into its pattern
// unescaped, patterns made of any bytes too. An input is a selector byte, a text (the
// pattern, or the text put into the UI dump's pattern) ended by a NUL, and the subject.
#include <cstdint>
#include <string>

#include "device/adb_output.h"
#include "engine/script_line.h"
#include "fuzz_check.h"
#include "line_pattern_reference.h"
#include "text/encoding.h"
#include "text/regex_object.h"

using namespace lingqiao;

namespace {

// Whatever the pattern, the reads stay inside what the last Execute found.
void CheckReads(const RegexObject& regex, std::string_view subject, std::string_view replacement) {
  const int matches = regex.MatchCount();
  const int groups = regex.SubMatchCount();
  FUZZ_CHECK(matches >= 0 && groups >= 0);
  FUZZ_CHECK(matches > 0 || groups == 0);
  // Every match is a piece of the subject as the engine read it.
  const std::string read = Utf16ToGbk(GbkToUtf16(subject));
  for (int n = 1; n <= matches && n <= 64; ++n) {
    const std::string text = regex.MatchText(n);
    FUZZ_CHECK(read.find(text) != std::string::npos);
    for (int k = 1; k <= groups && k <= 16; ++k) regex.SubMatchText(n, k);
  }
  FUZZ_CHECK(regex.MatchText(0).empty() && regex.MatchText(matches + 1).empty());
  FUZZ_CHECK(regex.SubMatchText(1, 0).empty() && regex.SubMatchText(1, groups + 1).empty());
  FUZZ_CHECK(regex.SubMatchText(matches + 1, 1).empty());
  const std::string replaced = regex.Replace(replacement);
  if (matches == 0) FUZZ_CHECK(replaced.empty() || replaced == read);
}

void CheckLinePattern(std::string_view subject) {
  RegexObject regex;
  FUZZ_CHECK(regex.Execute(kLinePattern, subject));
  const auto expected = fuzz::ReferenceSplitLine(subject);
  if (!expected) {
    FUZZ_CHECK(regex.SubMatchCount() == 0 && regex.MatchCount() == 0);
    return;
  }
  FUZZ_CHECK(regex.SubMatchCount() == 2);
  FUZZ_CHECK(regex.SubMatchText(1, 1) == expected->name);
  FUZZ_CHECK(regex.SubMatchText(1, 2) == expected->args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputCursor input(data, size);
  const std::uint8_t selector = input.Byte();
  const std::string text(input.Piece('\0'));
  const std::string subject(input.Rest());

  switch (selector % 4) {
    case 0: {
      CheckLinePattern(subject);
      CheckLinePattern(text);
      break;
    }
    case 1: {
      RegexObject regex;
      regex.Execute(TextBoundsPattern(text), subject);
      CheckReads(regex, subject, "[$1]");
      regex.Execute(kBoundsPattern, regex.SubMatchText(1, 1));
      FUZZ_CHECK(regex.SubMatchCount() == 0 || regex.SubMatchCount() == 4);
      break;
    }
    case 2: {
      RegexObject regex;
      FUZZ_CHECK(regex.Execute(kBoundsPattern, subject));
      FUZZ_CHECK(regex.SubMatchCount() == 0 || regex.SubMatchCount() == 4);
      CheckReads(regex, subject, "$4$3$2$1");
      FUZZ_CHECK(regex.Execute("127.0.0.1:(.*?)device", subject));
      CheckReads(regex, subject, "$$1");
      break;
    }
    default: {
      // Any pattern, with the options the selector gives; a copy keeps its results while
      // the original runs another pattern.
      RegexObject regex;
      regex.Execute(text, subject, selector & 4, selector & 8, selector & 16, selector & 32);
      const RegexObject copy = regex;
      const int matches = copy.MatchCount();
      const std::string first = copy.MatchText(1);
      regex.Execute(kLinePattern, subject);
      FUZZ_CHECK(copy.MatchCount() == matches && copy.MatchText(1) == first);
      CheckReads(copy, subject, text);
      break;
    }
  }
  return 0;
}
