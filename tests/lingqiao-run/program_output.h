// Reading what lingqiao-run printed, for the tests that run it as a user does.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace lingqiao::testing {

// The program's output is UTF-8; the literals of the tests are GBK.
inline std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace lingqiao::testing
