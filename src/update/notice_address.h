// The address of the notice page, fixed when the program is built (the CMake cache variable
// LINGQIAO_NOTICE_URL, an https address). Empty when the build names none: no address is
// made up, and the program then does not look for updates.
#pragma once

#include <string_view>

namespace lingqiao {

std::string_view NoticeAddress();

}  // namespace lingqiao
