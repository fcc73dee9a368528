/*
 * Turns a command line into words and redirections in one pass. A Splitter keeps a read position
 * into the line and fills one ShellLine, stopping at the first error. Run drives the loop:
 * ReadRedirect consumes an operator at the start of a word, and ReadWord and ReadDoubleQuoted
 * append characters while moving the same position forward. JoinShellWords goes the other way and
 * quotes only the words IsPlain rejects. Each Splitter serves a single Run call, because Run moves
 * its result out.
 */
#include "shell_words.h"

namespace lingqiao::sim {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// kIn is parsed so that "<F" is consumed, but its target is then dropped, as with adb's
// "</dev/null".
enum class Redirect { kNone, kIn, kOut, kAppend, kErr };

class Splitter {
 public:
  explicit Splitter(std::string_view line) : line_(line) {}

  ShellLine Run() {
    while (result_.error.empty()) {
      while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
      if (at_ >= line_.size()) break;
      // '#' starts a comment only where a word would begin; "a#b" stays one word, because ReadWord
      // does not stop at '#'.
      if (line_[at_] == '#') break;  // a comment runs to the end of the line
      Redirect redirect = ReadRedirect();
      if (!result_.error.empty()) break;
      if (redirect == Redirect::kNone) {
        std::string word;
        // A quoted empty word like '' is kept: "echo ''" gives {"echo", ""}.
        if (ReadWord(word)) result_.words.push_back(std::move(word));
        continue;
      }
      // "2>&1" is consumed and nothing is recorded; both streams end up in the one text anyway.
      if (redirect == Redirect::kErr && line_.substr(at_, 2) == "&1") {
        at_ += 2;
        continue;
      }
      while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
      std::string target;
      // A missing or empty target is refused: ">" at the end and "> ''" both fail, while an error
      // set by ReadWord, e.g. "> |", is kept.
      if (at_ >= line_.size() || !ReadWord(target) || target.empty()) {
        if (result_.error.empty()) result_.error = "syntax error: missing redirection target";
        break;
      }
      if (redirect == Redirect::kOut || redirect == Redirect::kAppend) {
        result_.stdoutFile = target;
        result_.appendStdout = redirect == Redirect::kAppend;
      } else if (redirect == Redirect::kErr) {
        result_.stderrFile = target;
      }
    }
    // A refused line keeps no words, so it never runs in part.
    if (!result_.error.empty()) result_.words.clear();
    return std::move(result_);
  }

 private:
  // Two-character operators are tried first, so "2>" is not read as "2" and ">", and ">>" is not
  // read as two ">".
  Redirect ReadRedirect() {
    std::string_view rest = line_.substr(at_);
    auto take = [&](std::size_t n, Redirect r) {
      at_ += n;
      return r;
    };
    if (rest.substr(0, 2) == "2>") return take(2, Redirect::kErr);
    if (rest.substr(0, 2) == ">>") return take(2, Redirect::kAppend);
    if (rest.substr(0, 1) == ">") return take(1, Redirect::kOut);
    if (rest.substr(0, 1) == "<") return take(1, Redirect::kIn);
    return Redirect::kNone;
  }

  // Reads one word from a non-blank character; false when the line was refused.
  bool ReadWord(std::string& word) {
    while (at_ < line_.size()) {
      const char c = line_[at_];
      // Stopping before < and > splits "a>f" into the word "a" and a redirect with no blank
      // between them.
      if (IsBlank(c) || c == '<' || c == '>') return true;
      // Unquoted, these are refused; inside quotes they are kept, because the quoted part is
      // consumed whole below.
      if (c == ';' || c == '&' || c == '|' || c == '(' || c == ')') {
        result_.error = std::string("syntax error: '") + c + "' is not supported";
        return false;
      }
      ++at_;
      // Quoted and unquoted parts join: a'b c'd gives "ab cd".
      if (c == '\'') {
        const std::size_t end = line_.find('\'', at_);
        if (end == std::string_view::npos) return Unterminated();
        word.append(line_.substr(at_, end - at_));
        at_ = end + 1;
      } else if (c == '"') {
        if (!ReadDoubleQuoted(word)) return Unterminated();
      } else if (c == '\\') {
        if (at_ < line_.size()) {
          // A backslash-newline continues the line and adds nothing; a lone backslash at the end
          // of the line is dropped.
          if (line_[at_] != '\n') word.push_back(line_[at_]);
          ++at_;
        }
      } else {
        word.push_back(c);
      }
    }
    return true;
  }

  // Any other backslash is kept together with the next character, so "a\nb" in quotes keeps both
  // the backslash and the n. Returns false when the line ends before the closing quote.
  bool ReadDoubleQuoted(std::string& word) {
    while (at_ < line_.size()) {
      const char c = line_[at_++];
      if (c == '"') return true;
      if (c == '\\' && at_ < line_.size()) {
        const char next = line_[at_];
        if (next == '$' || next == '`' || next == '"' || next == '\\') {
          word.push_back(next);
          ++at_;
          continue;
        }
        if (next == '\n') {
          ++at_;
          continue;
        }
      }
      word.push_back(c);
    }
    return false;
  }

  bool Unterminated() {
    result_.error = "syntax error: unterminated quoted string";
    return false;
  }

  std::string_view line_;
  std::size_t at_ = 0;
  ShellLine result_;
};

// True for characters that need no quoting. Bytes from 0x80 up count as plain, so UTF-8 text
// passes unquoted; an empty word must be quoted as '' to survive a re-split.
bool IsPlain(const std::string& word) {
  if (word.empty()) return false;
  for (unsigned char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.' || c == '/' || c == ':' || c == ',' ||
                       c == '=' || c == '+' || c == '%' || c == '@' || c >= 0x80;
    if (!plain) return false;
  }
  return true;
}

}  // namespace

ShellLine SplitShellWords(std::string_view line) { return Splitter(line).Run(); }

// {"echo","it's"} gives echo 'it'\''s', which SplitShellWords turns back into the same two words.
std::string JoinShellWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += ' ';
    if (IsPlain(word)) {
      out += word;
      continue;
    }
    out += '\'';
    for (char c : word) {
      if (c == '\'') {
        out += "'\\''";
      } else {
        out += c;
      }
    }
    out += '\'';
  }
  return out;
}

}  // namespace lingqiao::sim
