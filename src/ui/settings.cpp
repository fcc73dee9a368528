#include "ui/settings.h"

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/script_files.h"

namespace lingqiao::ui {
namespace {

bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '_' && c != '.' && c != '-') return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A value keeps what a line can hold: no line end, and no NUL, which would cut it short for
// anything reading the file as text.
bool IsValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void Put(SettingValues& values, std::string_view key, std::string_view value) {
  for (auto& [k, v] : values) {
    if (k == key) {
      v = std::string(value);
      return;
    }
  }
  values.emplace_back(std::string(key), std::string(value));
}

}  // namespace

std::string SettingsFileIn(const std::string& programFolder) { return JoinPath(programFolder, "lingqiao.ini"); }

SettingValues ParseSettings(std::string_view text) {
  SettingValues values;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (IsKey(key) && IsValue(value)) Put(values, key, value);
  }
  return values;
}

std::string FormatSettings(const SettingValues& values) {
  std::string text;
  for (const auto& [key, value] : values) text += key + "=" + value + "\r\n";
  return text;
}

void Settings::Load() {
  SettingValues values = ParseSettings(ReadWholeFile(path_));
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = std::move(values);
}

std::string Settings::Get(std::string_view key, std::string_view fallback) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [k, v] : values_) {
    if (k == key) return v;
  }
  return std::string(fallback);
}

bool Settings::Set(std::string_view key, std::string_view value) {
  const std::string_view trimmed = Trimmed(value);
  if (!IsKey(key) || !IsValue(value) || trimmed.size() != value.size()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  Put(values_, key, value);
  return true;
}

bool Settings::Save() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ReplaceFileContent(path_, FormatSettings(values_));
}

}  // namespace lingqiao::ui
