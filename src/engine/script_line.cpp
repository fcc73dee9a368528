#include "engine/script_line.h"

#include <vector>

#include "text/encoding.h"
#include "text/text_helpers.h"

namespace lingqiao {
namespace {

// The call format's first line as a reason gives it, alike for every command: "调用格式：" and
// at once name(arguments). The hint box keeps the texts as first written, blanks and all (a
// blank after "调用格式：" in four of them, "屏幕点击 （" with a full-width bracket in one), so
// the form is tidied here rather than there.
std::string ReasonCallFormat(std::string_view callFormat) {
  constexpr std::string_view kLabel = "调用格式：";
  const std::string_view line = callFormat.substr(0, callFormat.find("\r\n"));
  if (line.substr(0, kLabel.size()) != kLabel) return std::string(line);
  std::string_view form = line.substr(kLabel.size());
  while (!form.empty() && form.front() == ' ') form.remove_prefix(1);
  // The name ends at the first bracket, ASCII or full-width, looked for by characters.
  constexpr std::string_view kWideBracket = "（";
  for (size_t i = 0; i < form.size(); i += GbkCharLength(form, i)) {
    const bool wide = form.substr(i, kWideBracket.size()) == kWideBracket;
    if (form[i] != '(' && !wide) continue;
    std::string_view name = form.substr(0, i);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(kLabel) + std::string(name) + "(" +
           std::string(form.substr(i + (wide ? kWideBracket.size() : 1)));
  }
  return std::string(kLabel) + std::string(form);
}

// Enough for every reason the program words itself, paths and all; a reason that quotes a
// script line's text or adb's answer may run to any length.
constexpr size_t kReasonCharacters = 300;

std::string ReasonBody(const LineFailure& failure) {
  using Kind = LineFailure::Kind;
  switch (failure.kind) {
    case Kind::kNone: return {};
    case Kind::kEmptyLine: return "这一行是空行（脚本中间不能有空行）";
    case Kind::kNotACommand: return "这一行不是“命令名(参数)”的格式";
    case Kind::kArguments: return "参数的格式不对，" + ReasonCallFormat(failure.callFormat);
    case Kind::kTextNotOnScreen: return "屏幕上没有找到文本：" + failure.text;
    case Kind::kNoDevice: return "没有连接模拟器，请先连接（重新连接）";
    case Kind::kDeviceGone: return failure.text;
    case Kind::kOther: return failure.text;
  }
  return {};
}

}  // namespace

std::string QuotedReason(std::string_view reason) { return QuotedText(reason, kReasonCharacters); }

std::string LineFailureReason(const LineFailure& failure) {
  const std::string body = ReasonBody(failure);
  return body.empty() ? std::string() : "原因：" + QuotedReason(body);
}

bool ExecuteScriptLine(AdbClient& adb, std::string_view line, const ScriptContext& context, LineFailure* failure) {
  LineFailure ignored;
  LineFailure& why = failure != nullptr ? *failure : ignored;
  why = {};
  const ParsedLine parsed = ParseScriptLine(line);
  if (!parsed.matched) {
    why.kind = line.empty() ? LineFailure::Kind::kEmptyLine : LineFailure::Kind::kNotACommand;
    return false;
  }
  const ScriptCommand* command = FindScriptCommand(parsed.name);
  if (command == nullptr) return true;
  // Only the exactly empty text fails here; a single blank is an argument.
  bool ok = false;
  if (!parsed.arguments.empty()) {
    const ArgumentRule rule = command->arguments;
    std::vector<std::string> args;
    if (rule.maxPieces == ArgumentRule::kWholeText) {
      args.push_back(parsed.arguments);
    } else {
      args = SplitText(parsed.arguments, ",");
    }
    const int count = static_cast<int>(args.size());
    // A comma with nothing after it names a piece left empty. SplitText drops that piece,
    // which is harmless after a full set (屏幕点击(100,200,) taps as it always has); short of
    // one it would pass the line as if the piece had been left out on purpose, where
    // 屏幕点击(100,) is refused for the same empty piece.
    // A line with an area has a second full set: the fullest form without one.
    const bool emptyLastPiece = rule.maxPieces != ArgumentRule::kWholeText &&
                                parsed.arguments.back() == ',' && count < rule.maxPieces &&
                                count != rule.piecesBeforeArea;
    if (rule.maxPieces == ArgumentRule::kWholeText ||
        (count >= rule.minPieces && count <= rule.maxPieces && !emptyLastPiece)) {
      CommandCall call{adb, parsed.arguments, args, context, why};
      ok = command->operation(call);
    }
  }
  if (!ok && why.kind == LineFailure::Kind::kNone) {
    why.kind = LineFailure::Kind::kArguments;
    why.callFormat = command->callFormat;
  }
  return ok;
}

}  // namespace lingqiao
