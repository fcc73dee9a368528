#include "update/page_fetcher_wininet_win32.h"

#include <windows.h>
#include <wininet.h>

#include <memory>

#include "text/wide_text_win32.h"

namespace lingqiao {
namespace {

constexpr wchar_t kUserAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

struct InternetHandleCloser {
  void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

struct WebAddress {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // path and query
};

bool CrackAddress(const std::wstring& address, WebAddress& out) {
  // Non-zero lengths with no buffers: the parts come back as pointers into `address`.
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.lpszHostName == nullptr || parts.dwHostNameLength == 0) return false;
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  out.port = parts.nPort;
  if (parts.lpszUrlPath != nullptr) out.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (out.object.empty()) out.object = L"/";
  if (parts.lpszExtraInfo != nullptr) out.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  return true;
}

}  // namespace

std::string WinInetPageFetcher::Fetch(const std::string& address) {
  WebAddress web;
  if (!CrackAddress(Wide(address), web)) return {};
  const InternetHandle session(InternetOpenW(kUserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session) return {};
  const InternetHandle connection(InternetConnectW(session.get(), web.host.c_str(), web.port, nullptr, nullptr,
                                                   INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return {};
  // RELOAD: from the server, never from the cache; PRAGMA_NOCACHE: no cache on the way either;
  // NO_CACHE_WRITE: the answer is not kept. NO_UI: this thread has no window to ask from.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;
  if (web.secure) flags |= INTERNET_FLAG_SECURE;
  const wchar_t* acceptTypes[] = {L"*/*", nullptr};
  const InternetHandle request(HttpOpenRequestW(connection.get(), L"GET", web.object.c_str(), L"HTTP/1.0", nullptr,
                                                acceptTypes, flags, 0));
  if (!request) return {};
  if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) return {};
  std::string body;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request.get(), buffer, sizeof buffer, &got)) return {};
    if (got == 0) break;
    body.append(buffer, got);
  }
  return body;
}

}  // namespace lingqiao
