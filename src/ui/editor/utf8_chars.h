// Characters of the editor's UTF-8 text: how long each one is, what it decodes to, and which
// class it belongs to when the caret moves by words.
#pragma once

#include <cstddef>
#include <string>

namespace lingqiao::editor {

// The number of bytes of the character that starts at bytes[0] (at most `available` bytes
// are looked at): 2 to 4 for a well-formed multi-byte sequence, otherwise 1. A byte that does
// not start a well-formed sequence is a character of its own, so every position stays
// reachable and nothing is lost.
size_t Utf8CharLength(const char* bytes, size_t available);

// The code point of that character; U+FFFD for a byte that is not part of a well-formed
// sequence. `length` receives Utf8CharLength.
char32_t DecodeUtf8(const char* bytes, size_t available, size_t* length);

// Appends the character as UTF-16 (a surrogate pair above U+FFFF).
void AppendUtf16(std::u16string& out, char32_t c);

// Classes for word moves and double-click selection. Chinese and other non-ASCII characters
// count as word characters, as letters, digits and '_' do.
enum class CharClass { kSpace, kLineEnd, kWord, kPunctuation };
CharClass ClassOf(char32_t c);

// True for characters that take two columns in a Chinese font (CJK, full-width forms).
bool IsWide(char32_t c);

}  // namespace lingqiao::editor
