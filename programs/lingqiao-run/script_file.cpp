/*
 * Decodes a script file's bytes and records what its line ends looked like before they are all
 * made CR LF.
 */
#include "script_file.h"

#include <utility>

#include "text/script_text.h"

namespace lingqiao {

PreparedScript PrepareScript(std::string_view bytes) {
  PreparedScript script;
  DecodedScript decoded = DecodeScriptBytes(bytes);
  script.hadByteOrderMark = decoded.hadByteOrderMark;
  script.convertedFromUtf8 = decoded.convertedFromUtf8;
  const std::string& text = decoded.text;
  // The line ends are counted on the decoded text before conversion. "a\r\nb\n" gives hasCrLf true
  // and one lone line feed.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (i > 0 && text[i - 1] == '\r') {
      script.hasCrLf = true;
    } else {
      ++script.loneLineFeeds;
    }
  }
  script.text = WithCrLfLineEnds(text, &script.lineEndsConverted);
  return script;
}

}  // namespace lingqiao
