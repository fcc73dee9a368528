// The program's settings, kept beside the program in "lingqiao.ini": one "key=value" line
// each, in GBK, as a user may read and edit it in Notepad.
//
// A missing file, or one that cannot be read, is no error: every value is then its default.
// Lines that are not "key=value" (a damaged file, a note a user wrote) are passed over; a
// key given twice counts as its last line. Saving writes the values read and set, through a
// whole-file replace, so that a program ending in the middle of it leaves the old file whole.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lingqiao::ui {

// The settings file in a program folder.
std::string SettingsFileIn(const std::string& programFolder);

// The "key=value" lines of a settings text, in the order they stand. A key is one or more
// letters, digits, "_", "." or "-" (blanks around it and around the value are dropped); a
// value ends at its line. Every other line is left out.
using SettingValues = std::vector<std::pair<std::string, std::string>>;
SettingValues ParseSettings(std::string_view text);
// The text that ParseSettings reads back as `values`: their lines in order, CR LF after each.
std::string FormatSettings(const SettingValues& values);

// The settings of one file. Any thread: each call holds the object's own lock.
class Settings {
 public:
  explicit Settings(std::string path) : path_(std::move(path)) {}

  // Reads the file; what it holds replaces what was read or set before.
  void Load();
  // The value of `key`; `fallback` when the file has none.
  std::string Get(std::string_view key, std::string_view fallback = {}) const;
  // Sets the value (in memory; Save writes it). A key that is not one (see ParseSettings), or a
  // value that would not read back the same (a line end or NUL in it, a blank at either end),
  // is not taken: false.
  bool Set(std::string_view key, std::string_view value);
  // Writes every value to the file; false when it could not be written (the file is then as
  // it was).
  bool Save() const;
  const std::string& Path() const { return path_; }

 private:
  const std::string path_;
  mutable std::mutex mutex_;
  SettingValues values_;
};

}  // namespace lingqiao::ui
