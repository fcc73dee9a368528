// For the update notice's tests: a page fetcher that answers from a table, update actions that
// only write down what they were asked, and pages written as UTF-8.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "update/update_check.h"

namespace lingqiao {

// Pages are served as UTF-8, whatever the narrow literals of the tests become (GBK).
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class TablePageFetcher final : public PageFetcher {
 public:
  std::map<std::string, std::string> pages;  // address -> body; any other address gives ""
  std::vector<std::string> asked;

  std::string Fetch(const std::string& address) override {
    asked.push_back(address);
    const auto it = pages.find(address);
    return it == pages.end() ? std::string() : it->second;
  }
};

// Each call becomes one line: "notice <title>: <text>", "open <address>", "end".
class RecordingUpdateActions final : public UpdateActions {
 public:
  std::vector<std::string> calls;

  void ShowNotice(const std::string& text, const std::string& title) override {
    calls.push_back("notice " + title + ": " + text);
  }
  void OpenAddress(const std::string& address) override { calls.push_back("open " + address); }
  void EndProgram() override { calls.push_back("end"); }
};

}  // namespace lingqiao
