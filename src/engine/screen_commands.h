// The commands that look at the screen before they go on: a text in the UI dump, a picture in
// the screenshot (its colours agreeing, within an area where the line gives one). Rows of the
// command table (script_commands.cpp); the colour patterns' are in colour_commands.h.
#pragma once

#include <string>

#include "engine/script_commands.h"

namespace lingqiao {

// How long a wait pauses between two looks at the screen (each look takes a dump or a capture,
// a few hundred milliseconds of its own).
inline constexpr int kScreenPollMs = 200;

// 等待屏幕文本(文本,最长毫秒)
bool WaitForScreenTextOp(CommandCall& call);
// 点击屏幕图片(图片文件[,相似度][,左,上,右,下])
bool TapScreenImageOp(CommandCall& call);
// 等待屏幕图片(图片文件,最长毫秒[,左,上,右,下])
bool WaitForScreenImageOp(CommandCall& call);

// Where a file named in a script (a picture, an APK) is: the name itself when it is an absolute
// path, else the script's folder, then the program's "Wexil" folder where there is one. Empty
// when it is in none; `looked` then lists the places tried.
std::string FindScriptFile(const std::string& name, const ScriptContext& context, std::string& looked);

// A dry run's answer for a command that would read the screen (the context's describeOnly is
// set): says what the line would do, and the line succeeds.
bool DescribeInstead(CommandCall& call, const std::string& what);

}  // namespace lingqiao
