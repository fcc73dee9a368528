#include "skin_description.h"

#include <charconv>
#include <map>

#include "skin/library/skin_format.h"

namespace lingqiao::skin {
namespace {

const std::map<std::string_view, Role> kRoles = {
    {"window", kWindow},
    {"text", kText},
    {"button.face", kButtonFace},
    {"button.hover", kButtonHover},
    {"button.pressed", kButtonPressed},
    {"button.disabled", kButtonDisabled},
    {"button.text", kButtonText},
    {"button.disabled-text", kButtonDisabledText},
    {"button.border", kButtonBorder},
    {"accent", kAccent},
    {"border", kBorder},
    {"tab.face", kTabFace},
    {"tab.hover", kTabHover},
    {"tab.selected", kTabSelected},
    {"tab.text", kTabText},
    {"tab.selected-text", kTabSelectedText},
    {"status.background", kStatusBar},
    {"status.text", kStatusText},
    {"status.separator", kStatusSeparator},
    {"group.border", kGroupBorder},
    {"group.text", kGroupText},
    {"list.background", kListBackground},
    {"list.text", kListText},
    {"edit.background", kEditBackground},
    {"edit.text", kEditText},
    {"edit.read-only", kReadOnlyBackground},
    {"shadow", kShadow},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<std::uint32_t> Colour(std::string_view v) {
  if (v.size() != 7 || v[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  const auto [end, ec] = std::from_chars(v.data() + 1, v.data() + 7, rgb, 16);
  if (ec != std::errc() || end != v.data() + 7) return std::nullopt;
  return rgb;
}

void Record(std::vector<std::uint8_t>& out, std::uint8_t tag, const std::vector<std::uint8_t>& data) {
  out.push_back(tag);
  out.push_back(static_cast<std::uint8_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SkinFromDescription(std::string_view description, std::string* error) {
  std::map<Role, std::uint32_t> colours;
  std::string face;
  int points = 0;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (!description.empty()) {
    ++lineNumber;
    const std::size_t newline = description.find('\n');
    const std::string_view line = Trim(description.substr(0, newline));
    description.remove_prefix(newline == std::string_view::npos ? description.size() : newline + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return fail("a name without a value");
    const std::string_view name = line.substr(0, space), value = Trim(line.substr(space));
    if (name == "font.face") {
      if (value.empty() || value.size() > kMaxFaceBytes) return fail("the font face must be 1 to 64 bytes");
      face = value;
    } else if (name == "font.size") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), points);
      if (ec != std::errc() || end != value.data() + value.size() || points < kMinPoints || points > kMaxPoints) {
        return fail("the font size must be 6 to 36 points");
      }
    } else if (auto role = kRoles.find(name); role != kRoles.end()) {
      const auto rgb = Colour(value);
      if (!rgb) return fail("a colour is written #RRGGBB");
      if (!colours.emplace(role->second, *rgb).second) return fail("given twice: " + std::string(name));
    } else {
      return fail("unknown setting: " + std::string(name));
    }
  }
  lineNumber = 0;
  for (const auto& [name, role] : kRoles) {
    if (!colours.count(role)) return fail("missing: " + std::string(name));
  }
  if (face.empty() || points == 0) return fail("missing: font.face or font.size");

  std::vector<std::uint8_t> out = {'.', 'S', 'H', 'E', kMajorVersion, kMinorVersion, 0, 0};
  for (const auto& [role, rgb] : colours) {
    Record(out, role, {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)});
  }
  Record(out, kTagFontFace, std::vector<std::uint8_t>(face.begin(), face.end()));
  Record(out, kTagFontSize, {std::uint8_t(points)});
  const std::size_t records = colours.size() + 2;
  out[6] = std::uint8_t(records);
  out[7] = std::uint8_t(records >> 8);
  const std::uint32_t sum = Fnv1a(out.data(), out.size());
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(sum >> (8 * i)));
  return out;
}

}  // namespace lingqiao::skin
