// The words of a Windows program's command line. The C runtime's argv has them in the ANSI
// code page, which loses every character that page cannot hold; the wide command line has
// them all, and each program turns them into its own encoding (GBK, UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

// The words after the program's name, split as Windows splits them (CommandLineToArgvW);
// nothing when the system cannot split the line.
std::vector<std::wstring> WideCommandLineWords();

// The same words, each made narrow by `narrow`; argv's words as they are when the system
// cannot split the line.
std::vector<std::string> CommandLineWords(int argc, char** argv, std::string (*narrow)(std::wstring_view));

}  // namespace lingqiao
