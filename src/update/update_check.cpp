#include "update/update_check.h"

#include "text/text_helpers.h"

namespace lingqiao {
namespace {

constexpr std::string_view kVersionOpen = "[软件版本]";
constexpr std::string_view kVersionClose = "[/软件版本]";
constexpr std::string_view kDownloadOpen = "[软件下载地址1]";
constexpr std::string_view kDownloadClose = "[/软件下载地址1]";

// "软件有更新！请点击确定后打开下载地址" in code page 936, kept encoded; decoded when shown.
constexpr std::string_view kStoredMessage = "yO28/tPQuPzQwqOhx+u147v3yLe2qLrztPK/qs/C1Ni12Na3";
constexpr std::string_view kNoticeTitle = "更新提示";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  size_t rest;
  if (StartsWithIgnoringCase(address, "http://")) {
    rest = 7;
  } else if (StartsWithIgnoringCase(address, "https://")) {
    rest = 8;
  } else {
    return false;
  }
  if (address.size() == rest) return false;
  for (size_t i = 0; i < address.size(); ++i) {
    const auto b = static_cast<unsigned char>(address[i]);
    if (b <= 0x20 || b == 0x7F) return false;
    if (b >= 0x80) {
      // A double-byte character; the full-width space is a blank.
      if (i + 1 < address.size() && b == 0xA1 && static_cast<unsigned char>(address[i + 1]) == 0xA1) return false;
      ++i;
    }
  }
  return true;
}

void CheckForUpdate(const std::string& noticeAddress, PageFetcher& fetcher, UpdateActions& actions) {
  if (noticeAddress.empty()) return;
  const std::string page = Utf8ToAnsi(fetcher.Fetch(noticeAddress));
  const std::string version = TextBetween(page, kVersionOpen, kVersionClose);
  const std::string downloadAddress = TextBetween(page, kDownloadOpen, kDownloadClose);
  if (version.empty() || version == kProgramVersion) return;
  actions.ShowNotice(Base64Decode(kStoredMessage), std::string(kNoticeTitle));
  if (IsWebAddress(downloadAddress)) actions.OpenAddress(downloadAddress);
  actions.EndProgram();
}

}  // namespace lingqiao
