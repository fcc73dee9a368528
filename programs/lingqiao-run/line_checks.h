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

// What stands right before the "(" the interpreter takes: the characters back to a blank, a
// parenthesis or the line's start ("foo" in "foo(bar)", "说明ab" in "说明ab(1)"), GBK. Empty
// when nothing does, or when the line does not match at all.
std::string WrittenName(std::string_view line);

struct UnknownCommand {
  int lineNumber;       // 1-based, as the runner counts lines
  std::string name;     // GBK, possibly empty
  std::string written;  // WrittenName: what the user wrote as the name, when `name` is empty
};

// What is wrong with the name of such a line, for the warning and the --strict error:
// "“(”前没有命令名", "“X”不是已知的命令", or, for a name written with other characters than
// Chinese ones, "“foo”不是命令名（命令名都是中文）".
std::string UnknownCommandProblem(const UnknownCommand& unknown);
// The same for one line; empty for a line the interpreter does not let pass doing nothing.
std::string UnknownCommandProblem(std::string_view line);
// Every such line of a script, in order.
std::vector<UnknownCommand> FindUnknownCommands(std::string_view scriptText);

// A line as messages quote it (QuotedText): control characters written out, a NUL byte as
// "\0", and a long line cut after `characters` characters with "…" and its full length in bytes.
std::string QuotedLine(std::string_view gbk, size_t characters = 80);

}  // namespace lingqiao
