// A script file's bytes as the system's text. Script files are GBK with CR LF line ends, but
// files written by other editors come as UTF-8 (with or without a byte-order mark) or with
// lone line feeds; the main window and lingqiao-run recognise them the same way.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

struct DecodedScript {
  std::string text;                // GBK
  bool hadByteOrderMark = false;   // a UTF-8 byte-order mark was taken off
  bool convertedFromUtf8 = false;  // the bytes were UTF-8 with non-ASCII characters
};

// A file that is valid UTF-8 and holds non-ASCII characters (with or without a byte-order
// mark) was written by another editor: read as GBK its command names would match nothing and
// every line would pass silently, so it is converted. Anything else is taken as GBK. Line
// ends are left as they are.
DecodedScript DecodeScriptBytes(std::string_view bytes);

// The text with every line end a CR LF: a lone LF and a lone CR each become CR LF, CR LF
// stays. `changed` (when given) tells whether any line end was not CR LF.
std::string WithCrLfLineEnds(std::string_view text, bool* changed = nullptr);

}  // namespace lingqiao
