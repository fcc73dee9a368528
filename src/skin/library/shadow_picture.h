// The shadow's picture: premultiplied BGRA pixels whose alpha falls off with the distance
// from the window's outline moved down a little. Portable, so that it is tested everywhere.
#pragma once

#include <stdint.h>

namespace lingqiao::skin {

// `pixels` holds width × height pixels, rows top to bottom. The window itself covers
// [spread, width − spread) × [spread, height − spread − offset): its pixels stay clear, so
// that a translucent window does not show its own shadow. The shadow's outline is that
// rectangle moved down by `offset`; the alpha is `maxAlpha` inside it and falls to 0 at
// `spread` pixels outside. `rgb` is 0x00RRGGBB.
void FillShadowPicture(uint32_t* pixels, int width, int height, int spread, int offset, uint32_t rgb,
                       int maxAlpha);

}  // namespace lingqiao::skin
