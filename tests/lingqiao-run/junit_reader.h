// A JUnit report as a CI server's parser reads it: read_junit.py (Python's own XML parser)
// prints every element, its attributes and its text, one element a line, in UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace lingqiao::testing {

// What read_junit.py prints for the report in `file`, its complaints included.
inline std::string ReadJUnitReport(const std::string& file) {
  std::string out;
  const std::string command = "python3 " LINGQIAO_SOURCE_DIR "/tests/lingqiao-run/read_junit.py '" + file + "' 2>&1";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
  }
  return out;
}

}  // namespace lingqiao::testing
