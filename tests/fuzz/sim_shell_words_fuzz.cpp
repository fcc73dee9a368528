// The simulated device shell's word splitting over any line, and its inverse: words joined
// for the shell split back into the same words. An input is a line; its NUL-separated
// pieces are also taken as words.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "shell_words.h"

using namespace lingqiao::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);

  const ShellLine split = SplitShellWords(line);
  if (split.error.empty()) {
    const ShellLine again = SplitShellWords(JoinShellWords(split.words));
    FUZZ_CHECK(again.error.empty() && again.words == split.words);
    FUZZ_CHECK(again.stdoutFile.empty() && again.stderrFile.empty());
  }

  std::vector<std::string> words;
  lingqiao::fuzz::InputCursor input(data, size);
  while (!input.Empty()) words.emplace_back(input.Piece('\0'));
  const ShellLine joined = SplitShellWords(JoinShellWords(words));
  FUZZ_CHECK(joined.error.empty());
  FUZZ_CHECK(joined.words == words);
  FUZZ_CHECK(joined.stdoutFile.empty() && joined.stderrFile.empty());
  return 0;
}
