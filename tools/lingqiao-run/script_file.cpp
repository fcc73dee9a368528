#include "script_file.h"

#include <utility>

#include "text/script_text.h"

namespace lingqiao {

PreparedScript PrepareScript(std::string_view bytes) {
  PreparedScript script;
  DecodedScript decoded = DecodeScriptBytes(bytes);
  script.text = std::move(decoded.text);
  script.hadByteOrderMark = decoded.hadByteOrderMark;
  script.convertedFromUtf8 = decoded.convertedFromUtf8;
  for (size_t i = 0; i < script.text.size(); ++i) {
    if (script.text[i] != '\n') continue;
    if (i > 0 && script.text[i - 1] == '\r') {
      script.hasCrLf = true;
    } else {
      ++script.loneLineFeeds;
    }
  }
  return script;
}

}  // namespace lingqiao
