#include "skin_format.h"

namespace lingqiao::skin {
namespace {

// Well-formed UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n;) {
    const uint8_t c = p[i];
    size_t extra;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (extra > n - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

uint32_t Fnv1a(const uint8_t* bytes, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

bool ParseSkin(const uint8_t* bytes, size_t length, Skin* out) {
  if (bytes == nullptr || length < 12 || length > kMaxSkinBytes) return false;
  if (bytes[0] != '.' || bytes[1] != 'S' || bytes[2] != 'H' || bytes[3] != 'E') return false;
  if (bytes[4] != kMajorVersion) return false;
  const uint32_t stored = uint32_t(bytes[length - 4]) | uint32_t(bytes[length - 3]) << 8 |
                          uint32_t(bytes[length - 2]) << 16 | uint32_t(bytes[length - 1]) << 24;
  if (Fnv1a(bytes, length - 4) != stored) return false;

  const size_t count = size_t(bytes[6]) | size_t(bytes[7]) << 8;
  const size_t end = length - 4;
  bool seen[256] = {};
  size_t at = 8;
  for (size_t r = 0; r < count; ++r) {
    if (end - at < 2) return false;
    const uint8_t tag = bytes[at];
    const size_t size = bytes[at + 1];
    const uint8_t* data = bytes + at + 2;
    if (end - at - 2 < size) return false;
    at += 2 + size;
    const bool known = (tag >= 1 && tag < kRoleCount) || tag == kTagFontFace || tag == kTagFontSize;
    if (!known) continue;  // a record of a later minor version
    if (seen[tag]) return false;
    seen[tag] = true;
    if (tag == kTagFontFace) {
      if (size == 0 || size > kMaxFaceBytes || !IsUtf8(data, size)) return false;
      for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) return false;
        out->face[i] = static_cast<char>(data[i]);
      }
      out->face[size] = 0;
    } else if (tag == kTagFontSize) {
      if (size != 1 || data[0] < kMinPoints || data[0] > kMaxPoints) return false;
      out->points = data[0];
    } else {
      if (size != 3) return false;
      out->colours[tag] = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16;
    }
  }
  if (at != end) return false;  // bytes beyond the counted records
  for (int role = 1; role < kRoleCount; ++role) {
    if (!seen[role]) return false;
  }
  if (!seen[kTagFontFace] || !seen[kTagFontSize]) return false;
  out->colours[0] = 0;
  return true;
}

}  // namespace lingqiao::skin
