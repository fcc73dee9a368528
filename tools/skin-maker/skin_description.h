// The readable description a skin file is made from: one setting per line, "name value",
// colours as #RRGGBB, "font.face" and "font.size"; '#' at the start of a line begins a
// comment. Every colour and both font settings must be given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao::skin {

// The skin file's bytes, or std::nullopt with the line and the fault in `error`.
std::optional<std::vector<std::uint8_t>> SkinFromDescription(std::string_view description, std::string* error);

}  // namespace lingqiao::skin
