// UTF-8 coding, charset-free and platform-free: the one decoder and encoder that the system's
// conversions (text/encoding.h), the fake adb and the simulator build on. Each of those treats
// bytes that are not UTF-8 in its own way, so the decoder reports them and leaves the choice
// to the caller, and DecodeUtf8 offers the two ways in use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lingqiao::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Character {
  char32_t code = kReplacement;  // U+FFFD when not valid
  std::size_t length = 0;        // bytes taken: the sequence, or its ill-formed part
  bool valid = false;
};

// The character that starts at bytes[pos] (pos < bytes.size()). Well-formed means the
// shortest form, no surrogate and nothing above U+10FFFF. Otherwise `length` is the
// "maximal subpart" (at least one byte): the longest start of a well-formed sequence,
// the part that Unicode's recommended practice replaces by one U+FFFD.
Character DecodeAt(std::string_view bytes, std::size_t pos);

// What DecodeUtf8 makes of bytes that are not UTF-8.
enum class Invalid {
  kReplace,      // each maximal subpart becomes one U+FFFD, as the Windows conversions do
  kByteAsCode,   // each such byte stands for the code point of its own value (U+0080..U+00FF)
};

std::u32string DecodeUtf8(std::string_view bytes, Invalid invalid);

// True when every byte belongs to a well-formed sequence.
bool IsValid(std::string_view bytes);

// Appends the code point's UTF-8 bytes; a surrogate or a value above U+10FFFF, which UTF-8
// cannot hold, is written as U+FFFD.
void Append(std::string& out, char32_t code);

}  // namespace lingqiao::utf8
