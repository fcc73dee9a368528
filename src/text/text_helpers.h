// The shared text routines. Texts are GBK byte strings; positions count bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao {

// Splits at every separator. Pieces before a separator are kept even when empty; the rest
// after the last one only when it is not empty. A byte of 0x80 or more starts a double-byte
// character, inside which a separator is never found.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// Full-width ASCII forms (A3A1..A3FE) and the ideographic space (A1A1) count as their ASCII
// counterparts; then the text is read as atol reads it. The result saturates at the limits.
int32_t TextToInt(std::string_view text);

// UTF-8 text, read up to its first zero byte, as GBK.
std::string Utf8ToAnsi(std::string_view utf8);

// The text between the first openMarker at or after startPosition and the next closeMarker
// after it, exactly as it stands (nothing trimmed); empty when either marker is missing or
// empty. In both markers "#引号" stands for a double quote. Positions count bytes from 1; a
// startPosition of 1 or less searches from the beginning. A marker matches only at a character
// boundary, counted from the beginning of the text, never from the second byte of a double-byte
// character. ignoreCase folds the ASCII letters of single-byte characters only.
std::string TextBetween(std::string_view text, std::string_view openMarker, std::string_view closeMarker,
                        int startPosition = 0, bool ignoreCase = false);

// Standard Base64 (A-Z a-z 0-9 + /) decoded to bytes, after removing every ASCII space and
// full-width space (A1A1), then every CR LF pair. A final group may end in one or two "=".
// Anything else, a character outside the alphabet (lone CR, lone LF and tabs included), a "="
// before the end, or a length that is not a multiple of four, makes the text malformed:
// the result is then empty, as for the empty text.
std::string Base64Decode(std::string_view text);

// The text with its control characters (the bytes 0x00 to 0x1F and 0x7F, which no double-byte
// character holds) written out: a NUL as "\0", the others as "\x1b" and the like. Text from a
// script or a device so shows what it holds instead of moving a terminal's cursor, retitling
// its window or ringing its bell. With `keepLinesAndTabs` line feeds and tabs stay as they are.
std::string ShowControlCharacters(std::string_view gbk, bool keepLinesAndTabs = false);

// The text as a message quotes it: control characters written out as ShowControlCharacters
// does, and a text longer than `characters` characters (a double-byte one counts one and is
// never split) cut there, with "…（共 N 字节）" naming its whole length in bytes.
std::string QuotedText(std::string_view gbk, size_t characters);

}  // namespace lingqiao
