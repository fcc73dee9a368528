// The commands that look for a colour pattern on the screen (colour_pattern.h): rows of the
// command table (script_commands.cpp). Each takes the whole text between its parentheses: the
// colour string holds commas of its own, and the numbers after it are told apart from it by
// where its last point ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/script_commands.h"

namespace lingqiao {

// 点击屏幕颜色(颜色串[,相似度][,左,上,右,下])
bool TapScreenColourOp(CommandCall& call);
// 等待屏幕颜色(颜色串,最长毫秒[,左,上,右,下])
bool WaitForScreenColourOp(CommandCall& call);

// The colour string of a line and the pieces after it: the last point ends with its colour,
// the first point's part being its colour alone and a later one's dx,dy,colour. The pieces
// follow SplitText's rules.
void SplitColourLine(std::string_view text, std::string& colours, std::vector<std::string>& numbers);

}  // namespace lingqiao
