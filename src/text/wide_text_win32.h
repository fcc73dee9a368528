// Texts as the W functions of Windows take them, and back: paths and texts go through the W
// functions, so they are right whatever the Windows locale.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

// The system's texts (code page 936, GBK); in lingqiao_text.
std::wstring Wide(std::string_view gbk);
std::string Narrow(std::wstring_view wide);

// UTF-8, for the programs that speak it (adb-bridge, the fake adb, window-driver); in
// lingqiao_wide_utf8, which has no code page of its own. The system converts: a malformed
// byte becomes U+FFFD, as does a lone surrogate on the way back. Empty when the system
// cannot convert.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace lingqiao
