// The quoting, as a differential target: any word, quoted as the device layer quotes it, then
// read as the console host reads the line (cmd's rules: variables, carets, quotes, operators,
// argument splitting) and, for device words, as the device's shell splits what adb hands it,
// must come back as exactly that one word. A word holds no zero byte and no line feed (a
// script line cannot carry either); its GBK is made native as the console does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lingqiao-console/console_syntax.h"
#include "device/quoting.h"
#include "fuzz_check.h"
#include "shell_words.h"
#include "text/encoding.h"

using namespace lingqiao;

namespace {

// Every name a user could have set is set, so that any %NAME% the quoting lets through shows.
std::optional<std::string> AnyVariable(std::string_view name) {
  if (name.find_first_of("\"=") != std::string_view::npos) return std::nullopt;
  return std::string("<") + std::string(name) + ">";
}

// The arguments a program gets from the console host for one GBK console line.
std::vector<std::string> ConsoleArguments(std::string_view gbkLine) {
  const std::string expanded = console::ExpandVariables(GbkToNative(gbkLine), AnyVariable);
  const console::ParsedLine parsed = console::ParseLine(expanded);
  FUZZ_CHECK(parsed.error.empty());
  FUZZ_CHECK(parsed.pipelines.size() == 1 && parsed.pipelines[0].commands.size() == 1);
  const console::SimpleCommand& command = parsed.pipelines[0].commands[0];
  FUZZ_CHECK(command.redirections.empty());
  return console::SplitCommandLine(command.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string word(reinterpret_cast<const char*>(data), size);
  if (word.find_first_of(std::string("\0\n", 2)) != std::string::npos) return 0;
  const std::string native = GbkToNative(word);

  // A word for the PC's interpreter alone (paths, the device address).
  {
    const auto args = ConsoleArguments("adb install -r " + QuoteForInterpreter(word));
    FUZZ_CHECK(args.size() == 4 && args[3] == native);
  }

  // A device word: through the console to adb, then through the device's shell.
  {
    const auto args = ConsoleArguments("adb -s 127.0.0.1:6555 shell input text " + QuoteDeviceWord(word));
    FUZZ_CHECK(args.size() == 7);
    FUZZ_CHECK(args[6] == GbkToNative(QuoteForDeviceShell(word)));
    // adb hands the shell its arguments joined by blanks.
    const sim::ShellLine shell = sim::SplitShellWords(args[4] + " " + args[5] + " " + args[6]);
    FUZZ_CHECK(shell.error.empty() && shell.stdoutFile.empty() && shell.stderrFile.empty());
    FUZZ_CHECK(shell.words.size() == 3 && shell.words[2] == native);
  }

  // Inside single quotes of the caller's own (the ADB keyboard's broadcast).
  {
    const auto args = ConsoleArguments("adb shell am broadcast -a ADB_INPUT_TEXT --es msg " +
                                       QuoteForInterpreter("'" + EscapeInsideSingleQuotes(word) + "'"));
    FUZZ_CHECK(args.size() == 9);
    const sim::ShellLine shell = sim::SplitShellWords("am broadcast -a ADB_INPUT_TEXT --es msg " + args[8]);
    FUZZ_CHECK(shell.error.empty() && shell.words.size() == 7 && shell.words[6] == native);
  }

  // A coordinate: numeric ones pass as they are (the device's shell drops extra blanks).
  {
    const std::string quoted = QuoteCoordinate(word);
    const auto args = ConsoleArguments("adb shell input tap " + quoted + " 1");
    FUZZ_CHECK(args.size() >= 5 && args.back() == "1");
    std::string joined;
    for (size_t i = 2; i < args.size(); ++i) joined += (i > 2 ? " " : "") + args[i];
    const sim::ShellLine shell = sim::SplitShellWords(joined);
    FUZZ_CHECK(shell.error.empty() && shell.words.size() >= 3);
    if (quoted != word) FUZZ_CHECK(shell.words.size() == 4 && shell.words[2] == native);
  }
  return 0;
}
