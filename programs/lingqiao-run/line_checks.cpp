#include "line_checks.h"

#include <algorithm>

#include "engine/script_line.h"
#include "text/encoding.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace lingqiao {

std::optional<std::string> UnknownCommandName(std::string_view line) {
  // The interpreter's own pattern, so that the same lines count as unknown.
  RegexObject regex;
  regex.Execute(kLinePattern, line);
  if (regex.SubMatchCount() != 2) return std::nullopt;
  std::string name = regex.SubMatchText(1, 1);
  const auto& commands = ScriptCommands();
  const bool known = std::any_of(commands.begin(), commands.end(),
                                 [&](const ScriptCommand& c) { return c.name == name; });
  if (known) return std::nullopt;
  return name;
}

std::string WrittenName(std::string_view line) {
  // The pattern takes the first "(" that has a ")" after it with no line feed between.
  size_t open = std::string_view::npos;
  for (size_t at = line.find('('); at != std::string_view::npos; at = line.find('(', at + 1)) {
    const size_t close = line.find(')', at);
    if (close != std::string_view::npos && line.find('\n', at) > close) {
      open = at;
      break;
    }
  }
  if (open == std::string_view::npos) return {};
  // Forward by characters, so that no trail byte of a double-byte character counts as a blank
  // or a parenthesis.
  size_t start = 0;
  for (size_t i = 0; i < open;) {
    const size_t length = GbkCharLength(line, i);
    const char c = line[i];
    i += length;
    if (length == 1 && (c == ' ' || c == '\t' || c == '(' || c == ')')) start = i;
  }
  return std::string(line.substr(start, open - start));
}

std::vector<UnknownCommand> FindUnknownCommands(std::string_view scriptText) {
  std::vector<UnknownCommand> found;
  const std::vector<std::string> lines = SplitText(scriptText, "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<std::string> name = UnknownCommandName(lines[i])) {
      std::string written = name->empty() ? WrittenName(lines[i]) : std::string();
      found.push_back({static_cast<int>(i) + 1, std::move(*name), std::move(written)});
    }
  }
  return found;
}

std::string UnknownCommandProblem(const UnknownCommand& unknown) {
  if (!unknown.name.empty()) return "“" + unknown.name + "”不是已知的命令";
  // Only Chinese characters make a name: "foo(bar)" is a name to its writer, an empty one to
  // the interpreter.
  if (!unknown.written.empty()) return "“" + unknown.written + "”不是命令名（命令名都是中文）";
  return "“(”前没有命令名";
}

std::string UnknownCommandProblem(std::string_view line) {
  const std::optional<std::string> name = UnknownCommandName(line);
  if (!name) return {};
  return UnknownCommandProblem(UnknownCommand{0, *name, name->empty() ? WrittenName(line) : std::string()});
}

std::string QuotedLine(std::string_view gbk, size_t characters) { return QuotedText(gbk, characters); }

}  // namespace lingqiao
