// The system's texts (code page 936, GBK) as the W functions of Windows take them, and back:
// paths and texts go through the W functions, so they are right whatever the Windows locale.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

std::wstring Wide(std::string_view gbk);
std::string Narrow(std::wstring_view wide);

}  // namespace lingqiao
