#include "text/command_line_win32.h"

#include <windows.h>
#include <shellapi.h>

namespace lingqiao {

std::vector<std::string> CommandLineWords(int argc, char** argv, std::string (*narrow)(std::wstring_view)) {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
  }
  for (int i = 1; i < count; ++i) words.push_back(narrow(wide[i]));
  LocalFree(wide);
  return words;
}

}  // namespace lingqiao
