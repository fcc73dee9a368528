#include "update/update_check.h"

#include <gtest/gtest.h>

#include "update_test_support.h"
#include "update/notice_address.h"

namespace lingqiao {
namespace {

using Calls = std::vector<std::string>;

constexpr char kAddress[] = "https://notice.test/lingqiao.html";
// What the user sees in the update case (GBK, as the system keeps its texts).
const std::string kNotice = "notice 更新提示: 软件有更新！请点击确定后打开下载地址";


Calls Check(const std::string& body, const std::string& address = kAddress) {
  TablePageFetcher fetcher;
  fetcher.pages[kAddress] = body;
  RecordingUpdateActions actions;
  CheckForUpdate(address, fetcher, actions);
  return actions.calls;
}

std::string PageWithVersion(const std::string& version) {
  return Utf8(u8"<p>[软件版本]") + version + Utf8(u8"[/软件版本]</p>\r\n") +
         Utf8(u8"<p>[软件下载地址1]https://dl.test/new.zip[/软件下载地址1]</p>");
}

TEST(CheckForUpdate, OnlyTheVersionTextOfThisProgramIsNoUpdate) {
  const Calls update = {kNotice, "open https://dl.test/new.zip", "end"};
  struct Case {
    std::string version;
    Calls calls;
  } cases[] = {
      {"1.0", {}},
      {"", {}},  // an empty field
      {"1.00", update}, {"v1.0", update}, {"1.0 ", update}, {"1.0\r\n", update}, {" 1.0", update},
      {"0.9", update},  // an older version too: any difference counts
      {"2.0", update},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(PageWithVersion(c.version)), c.calls) << "[" << c.version << "]";
}

TEST(CheckForUpdate, PagesAndWhatTheyLeadTo) {
  const Calls update = {kNotice, "open https://dl.test/x", "end"};
  const std::string download = Utf8(u8"[软件下载地址1]https://dl.test/x[/软件下载地址1]");
  struct Case {
    const char* what;
    std::string page;
    Calls calls;
  } cases[] = {
      {"two version fields, the first is ours", Utf8(u8"[软件版本]1.0[/软件版本][软件版本]2.0[/软件版本]") + download, {}},
      {"two version fields, the first is not", Utf8(u8"[软件版本]2.0[/软件版本][软件版本]1.0[/软件版本]") + download, update},
      {"close marker only before the open one", Utf8(u8"[/软件版本]2.0[软件版本]") + download, {}},
      {"no close marker", Utf8(u8"[软件版本]2.0") + download, {}},
      {"no markers", "<html><body>Maintenance</body></html>", {}},
      {"nothing fetched", "", {}},
      {"no download address", Utf8(u8"[软件版本]2.0[/软件版本]"), {kNotice, "end"}},
      {"empty download address", Utf8(u8"[软件版本]2.0[/软件版本][软件下载地址1][/软件下载地址1]"), {kNotice, "end"}},
      {"an error page's body", Utf8(u8"<html><title>404 Not Found</title>[软件版本]2.0[/软件版本]") + download, update},
      {"the page ends at its first zero byte",
       Utf8(u8"[软件版本]2.0[/软件版本]") + std::string(1, '\0') + download, {kNotice, "end"}},
      {"the download address as written, letters and all",
       Utf8(u8"[软件版本]2.0[/软件版本][软件下载地址1]HTTP://Dl.Test/A?b=1&c=2[/软件下载地址1]"),
       {kNotice, "open HTTP://Dl.Test/A?b=1&c=2", "end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.page), c.calls) << c.what;
}

TEST(CheckForUpdate, FindsTheMarkersAmongChineseTextAndConvertsTheAddress) {
  const std::string page = Utf8(
      u8"<html><head><meta charset=\"utf-8\"><title>墨茴灵桥 更新公告</title></head><body>\r\n"
      u8"最新版本：[软件版本]1.1[/软件版本]（修正了连接问题）\r\n"
      u8"下载地址：[软件下载地址1]https://下载.test/灵桥/新版.zip[/软件下载地址1]请尽快更新。</body></html>");
  EXPECT_EQ(Check(page), (Calls{kNotice, "open https://下载.test/灵桥/新版.zip", "end"}));
}

TEST(CheckForUpdate, FetchesTheGivenAddressOnceAndNothingWithoutOne) {
  TablePageFetcher fetcher;
  fetcher.pages[kAddress] = PageWithVersion("1.0");
  RecordingUpdateActions actions;
  CheckForUpdate(kAddress, fetcher, actions);
  EXPECT_EQ(fetcher.asked, std::vector<std::string>{kAddress});

  // A build with no notice address does not look.
  fetcher.asked.clear();
  fetcher.pages[""] = PageWithVersion("2.0");
  CheckForUpdate("", fetcher, actions);
  EXPECT_TRUE(fetcher.asked.empty());
  EXPECT_TRUE(actions.calls.empty());

  // What a build may compile in: nothing, or an https address.
  const std::string_view built = NoticeAddress();
  EXPECT_TRUE(built.empty() || built.starts_with("https://")) << built;
}

TEST(IsWebAddress, OnlyHttpAndHttpsWithoutBlanksOrControls) {
  struct Case {
    std::string address;
    bool web;
  } cases[] = {
      {"http://a.test/", true},
      {"https://a.test/dl?x=1&y=2#z", true},
      {"HTTPS://A.TEST/", true},
      {"hTtP://a", true},
      {"https://下载.test/新版.zip", true},
      {"", false},
      {"http://", false},
      {"https://", false},
      {"https:/a.test", false},
      {"http:\\\\a.test", false},
      {"ftp://a.test/x", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"C:\\Windows\\notepad.exe", false},
      {"\\\\server\\share\\setup.exe", false},
      {"notepad", false},
      {"javascript:alert(1)", false},
      {" http://a.test", false},
      {"http://a.test/x y", false},
      {"http://a.test/x　y", false},  // full-width space
      {"http://a.test/\t", false},
      {"http://a.test/\r\n", false},
      {"http://a.test/\x01", false},
      {"http://a.test/\x7F", false},
      {"http://a.test/\xA1", true},   // a lone lead byte at the end is no blank
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

TEST(CheckForUpdate, RefusedDownloadAddressesAreNotOpenedButTheProgramStillEnds) {
  for (const char* address : {"file:///C:/Windows/System32/calc.exe", "C:\\Windows\\notepad.exe",
                              "\\\\server\\share\\setup.exe", "http://a.test/x y"}) {
    const std::string page = Utf8(u8"[软件版本]2.0[/软件版本][软件下载地址1]") + address + Utf8(u8"[/软件下载地址1]");
    EXPECT_EQ(Check(page), (Calls{kNotice, "end"})) << address;
  }
}

}  // namespace
}  // namespace lingqiao
