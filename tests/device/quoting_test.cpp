#include "device/quoting.h"

#include "lingqiao-console/console_syntax.h"
#include "text/encoding.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace lingqiao {
namespace {

using Words = std::vector<std::string>;

bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

std::string ExpandVariables(const std::string& line, const std::map<std::string, std::string>& env) {
  std::string expanded;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%') {
      const size_t close = line.find('%', i + 1);
      if (close != std::string::npos) {
        auto it = env.find(line.substr(i + 1, close - i - 1));
        if (it != env.end()) {
          expanded += it->second;
          i = close;
          continue;
        }
      }
    }
    expanded.push_back(line[i]);
  }
  return expanded;
}

// Outside double quotes ^ makes the next character literal and & | < > would be operators
// (counted in `operators`, since a quoted word must never produce one).
std::string RemoveCarets(const std::string& line, int* operators) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (IsLead(c) && i + 1 < line.size()) {
      out.push_back(c);
      out.push_back(line[++i]);
    } else if (c == '"') {
      quoted = !quoted;
      out.push_back(c);
    } else if (!quoted && c == '^' && i + 1 < line.size()) {
      out.push_back(line[++i]);
      if (IsLead(out.back()) && i + 1 < line.size()) out.push_back(line[++i]);
    } else {
      if (!quoted && (c == '&' || c == '|' || c == '<' || c == '>')) ++*operators;
      out.push_back(c);
    }
  }
  return out;
}

// How the PC's interpreter reads a line: Windows' cmd replaces each %NAME% of a defined
// variable before it looks at carets; Wine's cmd does it the other way round.
enum class Order { kVariablesFirst, kCaretsFirst };
std::string InterpreterReads(const std::string& line, const std::map<std::string, std::string>& env,
                             int* operators, Order order) {
  if (order == Order::kVariablesFirst) return RemoveCarets(ExpandVariables(line, env), operators);
  return ExpandVariables(RemoveCarets(line, operators), env);
}

// CommandLineToArgvW's splitting.
Words SplitArgv(const std::string& s) {
  Words args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inArg) args.push_back(cur);
      cur.clear();
      inArg = false;
      ++i;
      continue;
    }
    inArg = true;
    if (IsLead(c) && i + 1 < s.size()) {
      cur += s.substr(i, 2);
      i += 2;
    } else if (c == '\\') {
      size_t n = 0;
      while (i < s.size() && s[i] == '\\') ++n, ++i;
      if (i < s.size() && s[i] == '"') {
        cur.append(n / 2, '\\');
        if (n % 2) {
          cur.push_back('"');
          ++i;
        }
      } else {
        cur.append(n, '\\');
      }
    } else if (c == '"') {
      quoted = !quoted;
      ++i;
    } else {
      cur.push_back(c);
      ++i;
    }
  }
  if (inArg) args.push_back(cur);
  return args;
}

// The device's POSIX shell splitting words.
Words SplitShell(const std::string& s) {
  Words words;
  std::string cur;
  bool inWord = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else if (c == '\'') {
      inWord = true;
      const size_t close = s.find('\'', i + 1);
      cur += s.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '\\' && i + 1 < s.size()) {
      inWord = true;
      cur.push_back(s[++i]);
    } else {
      inWord = true;
      cur.push_back(c);
    }
  }
  if (inWord) words.push_back(cur);
  return words;
}

const std::map<std::string, std::string> kEnv = {
    {"s", "EXPANDED"}, {"PATH", "EXPANDED"}, {"x", "EXPANDED"}, {"a b", "EXPANDED"}};

Words ThroughInterpreter(const std::string& quoted, Order order = Order::kVariablesFirst) {
  int operators = 0;
  Words args = SplitArgv(InterpreterReads(quoted, kEnv, &operators, order));
  if (operators) args.push_back("<operator>");
  return args;
}

TEST(Quoting, PlainWordsStayAsTheyAre) {
  for (const char* w : {"100", "com.android.browser/.BrowserActivity", "hello%sworld", "a=b,c+d@e:f_g-h",
                        "/sdcard/jt.png", "127.0.0.1:6555"}) {
    EXPECT_EQ(QuoteForInterpreter(w), w);
    EXPECT_EQ(QuoteForDeviceShell(w), w);
    EXPECT_EQ(QuoteDeviceWord(w), w);
  }
}

TEST(Quoting, Table) {
  struct Case {
    std::string word, device, interpreter;
  } cases[] = {
      {"a b", "'a b'", "'a^\" ^\"b'"},
      {"it's", "'it'\\''s'", "'it'\\''s'"},
      {"a&b", "'a&b'", "'a^&b'"},
      {"%s%s", "%s%s", "%^\"^\"s%^\"^\"s"},
      {"设置", "'设置'", "'设置'"},
      {"", "''", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteForDeviceShell(c.word), c.device) << c.word;
    EXPECT_EQ(QuoteDeviceWord(c.word), c.interpreter) << c.word;
  }
  EXPECT_EQ(QuoteForInterpreter(""), "^\"^\"");
  EXPECT_EQ(QuoteForInterpreter("C:\\my files\\x.apk"), "C:\\my^\" ^\"files\\x.apk");
  EXPECT_EQ(QuoteForInterpreter("a\\\"b c\\"), "a\\\\\\^\"b^\" ^\"c\\");
  // A % before blanks: no "" of its own, which would make """ with the blanks' quote.
  EXPECT_EQ(QuoteForInterpreter("50% off%"), "50%^\" ^\"off%");
}

TEST(Quoting, ALeadByteThatFormsNoCharacterDoesNotHideTheNextByte) {
  // The interpreter reads such a lead byte alone and the next byte as itself: an operator
  // after it must be escaped like any other (a malformed script file once let "\xE1>" through
  // as a redirection). A whole double-byte character still keeps its trail byte as it is.
  for (char c : std::string("&<>()")) {  // below 0x40: never a trail byte
    for (const char* lead : {"\xE1", "\x81", "\xFE"}) {
      const std::string word = std::string("L") + lead + c + "x";
      EXPECT_NE(QuoteForInterpreter(word).find(std::string("^") + c), std::string::npos) << word;
    }
  }
  // Such a byte is sent as the "?" the interpreter would make of it: kept, it could pair with
  // the ^ or \ written after it ("\xB6^" is a character) and hide that.
  EXPECT_EQ(QuoteForInterpreter("\xE1\"x"), "?\\^\"x");
  EXPECT_EQ(QuoteForInterpreter("\xB6 \xB3\xC0"), "?^\" ^\"\xB3\xC0");
  EXPECT_EQ(QuoteForInterpreter("\x81\x7C"), "\x81\x7C");
  EXPECT_EQ(QuoteForInterpreter("\x80"), "\x80");
}

// Words that once came back changed from the console host, which reads a line with the rules
// of the interpreter and of CommandLineToArgvW ("" inside quotes is a literal quote).
TEST(Quoting, TheConsoleHostReadsTheWordBack) {
  const auto anyName = [](std::string_view name) -> std::optional<std::string> {
    if (name.find('"') != std::string_view::npos) return std::nullopt;
    return "<" + std::string(name) + ">";
  };
  std::vector<std::string> words = {"% e", "50% off%", "a%\t%b", "%  %x%"};
#ifndef _WIN32
  // Malformed GBK: in UTF-8 a lone lead byte becomes the "?" the quoting sends for it. Where
  // the native text is GBK itself the byte stays, and the word cannot come back as it was.
  words.insert(words.end(), {"L~\xE1>", "\xB6 \xB3\xC0", "\xE1\"&x"});
#endif
  for (const std::string& word : words) {
    const std::string line = GbkToNative("adb install -r " + QuoteForInterpreter(word));
    const console::ParsedLine parsed = console::ParseLine(console::ExpandVariables(line, anyName));
    ASSERT_TRUE(parsed.error.empty()) << word;
    ASSERT_EQ(parsed.pipelines.size(), 1u) << word;
    ASSERT_EQ(parsed.pipelines[0].commands.size(), 1u) << word;
    EXPECT_TRUE(parsed.pipelines[0].commands[0].redirections.empty()) << word;
    const Words args = console::SplitCommandLine(parsed.pipelines[0].commands[0].text);
    EXPECT_EQ(args, (Words{"adb", "install", "-r", GbkToNative(word)})) << word;
  }
}

TEST(Quoting, Coordinates) {
  EXPECT_EQ(QuoteCoordinate("100"), "100");
  EXPECT_EQ(QuoteCoordinate(" 200"), " 200");
  EXPECT_EQ(QuoteCoordinate("-1.5"), "-1.5");
  EXPECT_EQ(QuoteCoordinate(""), "");
  EXPECT_EQ(QuoteCoordinate("1&reboot"), "'1^&reboot'");
  EXPECT_EQ(QuoteCoordinate("abc"), "abc") << "plain: the device's input tool refuses it";
}

TEST(Quoting, RoundTripOverGeneratedWords) {
  // Blanks, quotes of both kinds, backslashes, every interpreter operator, percent signs
  // around variable names that are defined, and GBK characters whose trail byte is \ | ^.
  const std::vector<std::string> alphabet = {
      "a", "s", "x", "1", " ", "\t", "\"", "'", "\\", "&", "|", "<", ">", "^", "(", ")", "%",
      "%s%", "!", ";", "$", "`", "*", "设", "\x81\x5C", "\x81\x7C", "\x81\x5E", "PATH", "a b"};
  std::mt19937 rng(20261211);
  for (int n = 0; n < 5000; ++n) {
    std::string word;
    const int len = static_cast<int>(rng() % 9);
    for (int k = 0; k < len; ++k) word += alphabet[rng() % alphabet.size()];
    for (Order order : {Order::kVariablesFirst, Order::kCaretsFirst}) {
      EXPECT_EQ(ThroughInterpreter(QuoteForInterpreter(word), order), Words{word}) << "[" << word << "]";
      const Words viaAdb = ThroughInterpreter(QuoteDeviceWord(word), order);
      ASSERT_EQ(viaAdb.size(), 1u) << "[" << word << "]";
      EXPECT_EQ(SplitShell(viaAdb[0]), Words{word}) << "[" << word << "]";
    }
    const std::string inQuotes = "'" + EscapeInsideSingleQuotes(word) + "'";
    EXPECT_EQ(SplitShell(inQuotes), Words{word});
  }
}

}  // namespace
}  // namespace lingqiao
