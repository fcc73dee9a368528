// What lingqiao-run looks at in script lines besides what the interpreter does: names that
// are no command (the interpreter lets such a line pass doing nothing, so a typo goes
// unnoticed), and how a line is quoted back to the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

// The command name of a line that the interpreter would let pass doing nothing: it matches
// the line pattern but names none of the twelve commands (the name may be empty, as in
// "屏幕点击 (1,2)"). Nothing for a line that names a command or does not match at all.
std::optional<std::string> UnknownCommandName(std::string_view line);

struct UnknownCommand {
  int lineNumber;    // 1-based, as the runner counts lines
  std::string name;  // GBK, possibly empty
};
// Every such line of a script, in order.
std::vector<UnknownCommand> FindUnknownCommands(std::string_view scriptText);

// A line as messages quote it: a NUL byte written as "\0", and a long line cut after
// `characters` characters with "…" and its full length in bytes.
std::string QuotedLine(std::string_view gbk, size_t characters = 80);

}  // namespace lingqiao
