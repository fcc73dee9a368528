#include "text/command_line_win32.h"

#include <windows.h>
#include <shellapi.h>

namespace lingqiao {

namespace {

// The split line, program name first; false when the system could not split it.
bool SplitCommandLine(std::vector<std::wstring>& words) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return false;
  for (int i = 0; i < count; ++i) words.emplace_back(wide[i]);
  LocalFree(wide);
  return true;
}

}  // namespace

std::vector<std::wstring> WideCommandLineWords() {
  std::vector<std::wstring> words;
  if (!SplitCommandLine(words) || words.empty()) return {};
  words.erase(words.begin());
  return words;
}

std::vector<std::string> CommandLineWords(int argc, char** argv, std::string (*narrow)(std::wstring_view)) {
  std::vector<std::string> words;
  std::vector<std::wstring> wide;
  if (!SplitCommandLine(wide)) {
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
  }
  for (size_t i = 1; i < wide.size(); ++i) words.push_back(narrow(wide[i]));
  return words;
}

}  // namespace lingqiao
