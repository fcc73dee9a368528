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

std::vector<UnknownCommand> FindUnknownCommands(std::string_view scriptText) {
  std::vector<UnknownCommand> found;
  const std::vector<std::string> lines = SplitText(scriptText, "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<std::string> name = UnknownCommandName(lines[i])) {
      found.push_back({static_cast<int>(i) + 1, std::move(*name)});
    }
  }
  return found;
}

std::string QuotedLine(std::string_view gbk, size_t characters) {
  std::string quoted;
  size_t i = 0;
  for (size_t n = 0; i < gbk.size() && n < characters; ++n) {
    const size_t length = GbkCharLength(gbk, i);
    if (gbk[i] == '\0') {
      quoted += "\\0";
    } else {
      quoted.append(gbk.substr(i, length));
    }
    i += length;
  }
  if (i < gbk.size()) quoted += "…（共 " + std::to_string(gbk.size()) + " 字节）";
  return quoted;
}

}  // namespace lingqiao
