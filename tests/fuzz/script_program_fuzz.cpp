// A whole script read into a program: any text. Holds: the lines are SplitText's; a program
// read without a fault has a statement for every line, each block's lines point at each other
// and nest no deeper than allowed, and only a block word's line is anything but a command or
// a comment; a fault names a line of the script and says why.
#include <cstdint>
#include <string>

#include "engine/script_program.h"
#include "fuzz_check.h"
#include "text/text_helpers.h"

using namespace lingqiao;

namespace {

using Kind = StatementKind;

const Statement& At(const ScriptProgram& program, int index) {
  FUZZ_CHECK(index >= 0 && static_cast<size_t>(index) < program.statements.size());
  return program.statements[static_cast<size_t>(index)];
}

void CheckLinks(const ScriptProgram& program, int i) {
  const Statement& s = program.statements[static_cast<size_t>(i)];
  FUZZ_CHECK(s.depth >= 0 && s.depth <= kMaxBlockDepth);
  switch (s.kind) {
    case Kind::kIf: {
      const Statement& end = At(program, s.close);
      FUZZ_CHECK(s.close > i && end.kind == Kind::kEndIf && end.open == i && end.depth == s.depth);
      if (s.elseAt >= 0) {
        const Statement& otherwise = At(program, s.elseAt);
        FUZZ_CHECK(s.elseAt > i && s.elseAt < s.close && otherwise.kind == Kind::kElse && otherwise.open == i &&
                   otherwise.close == s.close);
      }
      FUZZ_CHECK(s.depth < kMaxBlockDepth);
      break;
    }
    case Kind::kRepeat: {
      const Statement& end = At(program, s.close);
      FUZZ_CHECK(s.close > i && end.kind == Kind::kEndRepeat && end.open == i && end.depth == s.depth);
      FUZZ_CHECK(s.rounds >= 0 || s.rounds == kEndlessRounds);
      FUZZ_CHECK(s.depth < kMaxBlockDepth);
      break;
    }
    case Kind::kElse:
      FUZZ_CHECK(At(program, s.open).kind == Kind::kIf && At(program, s.open).elseAt == i);
      break;
    case Kind::kEndIf:
    case Kind::kEndRepeat:
      FUZZ_CHECK(At(program, s.open).close == i);
      break;
    case Kind::kBreak:
    case Kind::kContinue: {
      const Statement& repeat = At(program, s.open);
      FUZZ_CHECK(repeat.kind == Kind::kRepeat && s.open < i && repeat.close > i && s.depth > repeat.depth);
      break;
    }
    case Kind::kCommand:
    case Kind::kComment:
      FUZZ_CHECK(BlockWordOfLine(program.lines[static_cast<size_t>(i)]) == nullptr);
      break;
    default:
      break;
  }
  if (s.kind != Kind::kCommand && s.kind != Kind::kComment) {
    FUZZ_CHECK(BlockWordOfLine(program.lines[static_cast<size_t>(i)]) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ScriptProgram program = ReadScriptProgram(text);
  FUZZ_CHECK(program.lines == SplitText(text, "\r\n"));
  if (program.error) {
    FUZZ_CHECK(program.error->line >= 1 && static_cast<size_t>(program.error->line) <= program.lines.size());
    FUZZ_CHECK(program.statements.size() <= program.faultSeenAt && program.faultSeenAt <= program.lines.size());
    FUZZ_CHECK(!program.error->Reason().empty());
    return 0;
  }
  FUZZ_CHECK(program.statements.size() == program.lines.size());
  for (size_t i = 0; i < program.statements.size(); ++i) CheckLinks(program, static_cast<int>(i));
  for (const std::string& line : program.lines) {
    const std::string indentation = IndentationAfter(line);
    FUZZ_CHECK(indentation.find_first_not_of(" \t") == std::string::npos);
  }
  return 0;
}
