// Conversions between the system's own texts (code page 936, GBK), UTF-8 and UTF-16.
// Every boundary of the system goes through these: files, console, editor, terminal.
// They never fail: a character code page 936 cannot hold becomes "?", a malformed UTF-8
// sequence becomes one U+FFFD, as the Windows conversion functions do.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// The character that starts at utf8[pos]: its code point, and its length in bytes in
// `length`. Bytes that do not form a well-formed character give U+FFFD and the length of the
// ill-formed part (at least one byte), the part that Utf8ToUtf16 turns into one U+FFFD.
char32_t DecodeUtf8At(std::string_view utf8, size_t pos, size_t* length);
// Appends the code point in UTF-16: a surrogate pair above U+FFFF.
void AppendUtf16(std::u16string& out, char32_t codePoint);

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// Bytes of the character that starts at gbk[pos], as the conversion to UTF-16 (and so the
// interpreter reading a console line) reads it: 2 for a lead byte whose next byte completes a
// character with it, else 1. A lead byte before an ASCII byte, or before a byte that forms no
// character with it, stands alone, and that next byte is a character of its own.
size_t GbkCharLength(std::string_view gbk, size_t pos);
// True when the bytes hold at least one byte of 0x80 or more.
bool HasNonAscii(std::string_view bytes);

// The system's texts in the platform's own encoding and back: code page 936 on Windows
// (the bytes unchanged), UTF-8 elsewhere. Console lines and terminal output use these.
std::string GbkToNative(std::string_view gbk);
std::string NativeToGbk(std::string_view native);

}  // namespace lingqiao
