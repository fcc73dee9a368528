#include "ui/script_library.h"

#include <algorithm>

#include "text/encoding.h"

namespace lingqiao::ui {
namespace {

std::u16string Folded(const std::string& gbk) {
  std::u16string u = GbkToUtf16(gbk);
  for (char16_t& c : u) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return u;
}

}  // namespace

bool SameFileName(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }

ScriptLibrary::Change ScriptLibrary::Follow(const std::vector<std::string>& names) {
  std::vector<std::u16string> present;
  present.reserve(names.size());
  for (const std::string& name : names) present.push_back(Folded(name));
  auto isPresent = [&present](const std::u16string& folded) {
    return std::find(present.begin(), present.end(), folded) != present.end();
  };

  Change change;
  std::vector<std::u16string> kept;
  for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
    const std::u16string folded = Folded(rows_[static_cast<size_t>(row)]);
    if (isPresent(folded)) {
      kept.push_back(folded);
    } else {
      change.removedRows.push_back(row);
      rows_.erase(rows_.begin() + row);
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (std::find(kept.begin(), kept.end(), present[i]) != kept.end()) continue;
    kept.push_back(present[i]);
    rows_.push_back(names[i]);
    change.added.push_back(names[i]);
  }
  return change;
}

}  // namespace lingqiao::ui
