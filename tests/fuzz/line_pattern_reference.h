// The script line pattern's meaning, written out by hand: the first "(" that a ")" follows
// later on the same line, the run of CJK characters (U+4E00..U+9FA5) right before it as the
// name, and everything up to that ")" as the arguments. The fuzz targets hold the regular
// expression against it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/encoding.h"

namespace lingqiao::fuzz {

struct ReferenceLine {
  std::string name;  // GBK, as the interpreter gets it back
  std::string args;
};

inline std::optional<ReferenceLine> ReferenceSplitLine(std::string_view gbkLine) {
  const std::u16string u = GbkToUtf16(gbkLine);
  for (size_t open = 0; open < u.size(); ++open) {
    if (u[open] != u'(') continue;
    size_t close = open + 1;
    while (close < u.size() && u[close] != u')' && u[close] != u'\n') ++close;
    if (close >= u.size() || u[close] != u')') continue;
    size_t first = open;
    while (first > 0 && u[first - 1] >= 0x4E00 && u[first - 1] <= 0x9FA5) --first;
    return ReferenceLine{Utf16ToGbk(u.substr(first, open - first)),
                         Utf16ToGbk(u.substr(open + 1, close - open - 1))};
  }
  return std::nullopt;
}

}  // namespace lingqiao::fuzz
