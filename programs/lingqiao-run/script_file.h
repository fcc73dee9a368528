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
  bool lineEndsConverted = false;  // a lone LF or lone CR was made a CR LF
};

// The file's text as the main window takes it in when it opens the file: UTF-8 files
// converted (DecodeScriptBytes, text/script_text.h), then every lone LF or lone CR made a
// CR LF, so that each line the user sees runs as a line of its own.
PreparedScript PrepareScript(std::string_view bytes);

}  // namespace lingqiao
