#include "text/script_text.h"

#include "text/encoding.h"

namespace lingqiao {

DecodedScript DecodeScriptBytes(std::string_view bytes) {
  DecodedScript script;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string_view body = bytes;
  if (body.substr(0, kBom.size()) == kBom && IsValidUtf8(body.substr(kBom.size()))) {
    script.hadByteOrderMark = true;
    body.remove_prefix(kBom.size());
  }
  if (HasNonAscii(body) && IsValidUtf8(body)) {
    script.text = Utf8ToGbk(body);
    script.convertedFromUtf8 = true;
  } else {
    script.text = std::string(body);
  }
  return script;
}

std::string WithCrLfLineEnds(std::string_view text, bool* changed) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  bool other = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      } else {
        other = true;
      }
    } else if (c == '\n') {
      out += "\r\n";
      other = true;
    } else {
      out += c;
    }
  }
  if (changed != nullptr) *changed = other;
  return out;
}

}  // namespace lingqiao
