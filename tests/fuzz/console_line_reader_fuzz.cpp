// The console host's reading of its input: the stream cut into lines however the pipe hands
// it over, and each line through the interpreter's rules (variables, operators and
// redirections, built-in commands, argument splitting). An input is a byte of piece sizes
// and the stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lingqiao-console/console_syntax.h"
#include "fuzz_check.h"

using namespace lingqiao::console;

namespace {

std::vector<std::string> ReadAll(std::string_view stream, size_t piece) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  for (size_t at = 0; at < stream.size(); at += piece) {
    splitter.Append(stream.substr(at, piece));
    while (auto line = splitter.Next()) lines.push_back(*line);
  }
  splitter.Finish();
  while (auto line = splitter.Next()) lines.push_back(*line);
  FUZZ_CHECK(!splitter.Next());
  return lines;
}

std::optional<std::string> Lookup(std::string_view name) {
  if (name == "PATH") return std::string("/usr/bin:/bin");
  if (name.size() == 1) return std::string("%") + std::string(name) + "%";  // expands into more references
  return std::nullopt;
}

void ReadLine(const std::string& line) {
  const std::string expanded = ExpandVariables(line, Lookup);
  const ParsedLine parsed = ParseLine(expanded);
  if (!parsed.error.empty()) return;
  for (const Pipeline& pipeline : parsed.pipelines) {
    for (const SimpleCommand& command : pipeline.commands) {
      FUZZ_CHECK(command.text.size() <= expanded.size());
      for (const Redirection& r : command.redirections) FUZZ_CHECK(r.handle >= 0);
      const CommandName name = ClassifyCommand(command.text);
      switch (name.builtin) {
        case Builtin::kEcho: ParseEcho(name.word, name.bare, name.blankDelimiter); break;
        case Builtin::kCd: CdFolder(name.word); break;
        case Builtin::kExit: ParseExitCode(name.word); break;
        default: break;
      }
      const std::vector<std::string> args = SplitCommandLine(command.text);
      for (const std::string& arg : args) FUZZ_CHECK(arg.size() <= command.text.size());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 16 + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  // However the pipe cuts the stream, the same lines: split at LF, a CR before it dropped.
  const std::vector<std::string> lines = ReadAll(stream, piece);
  FUZZ_CHECK(lines == ReadAll(stream, stream.size() + 1));
  std::vector<std::string> expected;
  size_t start = 0;
  for (size_t lf; (lf = stream.find('\n', start)) != std::string_view::npos; start = lf + 1)
    expected.emplace_back(stream.substr(start, lf - start));
  if (start < stream.size()) expected.emplace_back(stream.substr(start));
  for (std::string& line : expected)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  FUZZ_CHECK(lines == expected);

  for (const std::string& line : lines) ReadLine(line);

  // The output side: LF becomes CR LF however the output is cut, and a CR LF stays.
  LineEndTranslator whole, cut;
  std::string cutOut;
  for (size_t at = 0; at < stream.size(); at += piece) cutOut += cut.Translate(stream.substr(at, piece));
  FUZZ_CHECK(cutOut == whole.Translate(stream));
  return 0;
}
