// What the script library list holds, apart from any window: the names of the script
// folder's files, each once, in the order they joined. Given the folder's names as
// they are now, it says which rows go and which names join, so the list follows the folder.
#pragma once

#include <string>
#include <vector>

namespace lingqiao::ui {

// True when two file names are the same for the file system: letter case aside (GBK names,
// compared by characters, since a GBK character's second byte may be a letter).
bool SameFileName(const std::string& a, const std::string& b);

class ScriptLibrary {
 public:
  struct Change {
    std::vector<int> removedRows;    // rows to remove, highest first, so each index holds
    std::vector<std::string> added;  // names to append, in this order
    bool Empty() const { return removedRows.empty() && added.empty(); }
  };

  // Takes the folder's names as they are now, in the file system's order, and answers what
  // the list must do to show them: the rows whose file has gone are removed, the new names
  // appended; the rows that stay keep their places. A name given twice joins once.
  Change Follow(const std::vector<std::string>& names);

  const std::vector<std::string>& Rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

}  // namespace lingqiao::ui
