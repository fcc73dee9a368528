// The notice page fetched with WinINet.
#pragma once

#include "update/update_check.h"

namespace lingqiao {

// One GET per Fetch: HTTP/1.0, "Accept: */*", the user agent of an old Internet Explorer,
// straight to the server (no proxy), asking for a fresh copy and keeping nothing in the cache.
// The body is read to its end whatever the status, so an error page counts like any other
// text. Only http and https addresses are fetched; a failed connection, request or read gives
// the empty text. No time-out of our own: WinINet's defaults hold, on a thread nobody waits for.
class WinInetPageFetcher final : public PageFetcher {
 public:
  std::string Fetch(const std::string& address) override;
};

}  // namespace lingqiao
