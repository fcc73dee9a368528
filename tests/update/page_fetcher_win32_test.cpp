// The notice page fetched with the real WinINet from a server of the test on 127.0.0.1.
#include "update/page_fetcher_wininet_win32.h"

#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include "http_test_server_win32.h"
#include "update_test_support.h"

namespace lingqiao {
namespace {


bool InUrlCache(const std::string& address) {
  const std::wstring wide(address.begin(), address.end());
  DWORD size = 0;
  if (GetUrlCacheEntryInfoW(wide.c_str(), nullptr, &size)) return true;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

TEST(WinInetPageFetcher, OneHttp10GetWithTheHeadersOfAFreshCopy) {
  HttpTestServer server({HttpTestServer::Answer("200 OK", "the page")});
  WinInetPageFetcher fetcher;
  EXPECT_EQ(fetcher.Fetch(server.Address("/notice/lingqiao.html?from=1.0")), "the page");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests[0];
  EXPECT_EQ(head.rfind("GET /notice/lingqiao.html?from=1.0 HTTP/1.0\r\n", 0), 0u) << head;
  for (const char* header : {"\r\nAccept: */*\r\n",
                             "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n",
                             "\r\nPragma: no-cache\r\n"}) {
    EXPECT_NE(head.find(header), std::string::npos) << header << " in\n" << head;
  }
  // Straight to the server: a request through a proxy names the whole address.
  EXPECT_EQ(head.find("http://"), std::string::npos) << head;
  EXPECT_EQ(head.find("Proxy-"), std::string::npos) << head;
}

TEST(WinInetPageFetcher, AnyStatusGivesItsWholeBody) {
  std::string big;
  for (int i = 0; big.size() < 300 * 1000; ++i) big += "line " + std::to_string(i) + " 行\r\n";
  const std::string withZero = std::string("before\0after", 12);
  struct Case {
    const char* what;
    std::string answer, body;
  } cases[] = {
      {"404", HttpTestServer::Answer("404 Not Found", "<html>[x]2.0[/x]</html>"), "<html>[x]2.0[/x]</html>"},
      {"500", HttpTestServer::Answer("500 Internal Server Error", "oops"), "oops"},
      {"no length, ended by the close", HttpTestServer::Answer("200 OK", big, "", true), big},
      {"a zero byte inside", HttpTestServer::Answer("200 OK", withZero), withZero},
      {"an empty body", HttpTestServer::Answer("200 OK", ""), ""},
  };
  for (const Case& c : cases) {
    HttpTestServer server({c.answer});
    WinInetPageFetcher fetcher;
    const std::string body = fetcher.Fetch(server.Address("/"));
    EXPECT_EQ(body.size(), c.body.size()) << c.what;
    EXPECT_TRUE(body == c.body) << c.what;
    EXPECT_EQ(server.Requests().size(), 1u) << c.what;
  }
}

TEST(WinInetPageFetcher, EveryFetchAsksTheServerAgainAndNothingIsCached) {
  // The answers invite a cache to keep them for an hour.
  const std::string cacheable = "Cache-Control: max-age=3600\r\nExpires: Thu, 01 Jan 2099 00:00:00 GMT\r\n";
  HttpTestServer server({HttpTestServer::Answer("200 OK", "first", cacheable),
                         HttpTestServer::Answer("200 OK", "second", cacheable)});
  WinInetPageFetcher fetcher;
  EXPECT_EQ(fetcher.Fetch(server.Address("/n")), "first");
  EXPECT_EQ(fetcher.Fetch(server.Address("/n")), "second");
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_FALSE(InUrlCache(server.Address("/n")));
}

TEST(WinInetPageFetcher, NothingWhenThereIsNoPage) {
  WinInetPageFetcher fetcher;
  EXPECT_EQ(fetcher.Fetch("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/notice"), "");

  HttpTestServer silent({""});  // takes the request, closes without an answer
  EXPECT_EQ(fetcher.Fetch(silent.Address("/notice")), "");

  // Addresses that are not http or https are not fetched at all.
  HttpTestServer server({HttpTestServer::Answer("200 OK", "page")});
  const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
  for (const std::string& address : {std::string(), std::string("not an address"), "ftp://" + hostPort + "/",
                                     "file://" + hostPort + "/", std::string("http://")}) {
    EXPECT_EQ(fetcher.Fetch(address), "") << address;
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST(WinInetPageFetcher, AnErrorPageWithTheMarkersLeadsToTheUpdate) {
  const std::string page = Utf8(
      u8"<html><title>404 页面不存在</title>最新：[软件版本]1.1[/软件版本]"
      u8"[软件下载地址1]https://dl.test/新版.zip[/软件下载地址1]</html>");
  HttpTestServer server({HttpTestServer::Answer("404 Not Found", page, "Content-Type: text/html; charset=utf-8\r\n")});
  WinInetPageFetcher fetcher;
  RecordingUpdateActions actions;
  CheckForUpdate(server.Address("/notice.html"), fetcher, actions);
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"notice 更新提示: 软件有更新！请点击确定后打开下载地址",
                                                     "open https://dl.test/新版.zip", "end"}));
}

}  // namespace
}  // namespace lingqiao
