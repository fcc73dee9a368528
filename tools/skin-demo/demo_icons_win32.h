#pragma once

#include <windows.h>

namespace lingqiao::demo {

enum class IconSign { kPlay, kPlus, kDisk, kFolder };

// A 24×24 icon with an alpha channel; the caller destroys it.
HICON MakeIcon(COLORREF colour, IconSign sign);

}  // namespace lingqiao::demo
