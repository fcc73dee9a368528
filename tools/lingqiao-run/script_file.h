// A script file's bytes made ready to run, with what the user should be told about them.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

struct PreparedScript {
  std::string text;                // GBK, as the main window would hand it to the runner
  bool hadByteOrderMark = false;   // a UTF-8 byte-order mark was taken off
  bool convertedFromUtf8 = false;  // the file was UTF-8 with non-ASCII characters
  int loneLineFeeds = 0;           // line feeds without a carriage return before them
  bool hasCrLf = false;
};

// The file's text as DecodeScriptBytes (text/script_text.h) gives it, UTF-8 files converted
// as the main window converts them. Line ends are left alone and counted: lone line feeds run
// as one line with the line after them.
PreparedScript PrepareScript(std::string_view bytes);

}  // namespace lingqiao
