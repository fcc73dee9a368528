// Which kind of character a code point is when the caret moves by words, and how many columns
// it takes in a Chinese font.
#pragma once

namespace lingqiao::editor {

// Chinese and other non-ASCII characters count as word characters, as letters, digits and
// '_' do.
enum class CharClass { kSpace, kLineEnd, kWord, kPunctuation };
CharClass ClassOf(char32_t c);

// True for characters that take two columns in a Chinese font (CJK, full-width forms).
bool IsWide(char32_t c);

}  // namespace lingqiao::editor
