#include "engine/script_check.h"

#include <algorithm>
#include <map>
#include <utility>

namespace lingqiao {
namespace {

ProgramError FaultAt(size_t index, std::string reason) {
  LineFailure failure;
  failure.kind = LineFailure::Kind::kOther;
  failure.text = std::move(reason);
  return ProgramError{static_cast<int>(index) + 1, std::move(failure)};
}

// Walks the scripts depth first. Each script is read once; the depth it was checked at is kept,
// so that a script met first deep down and then nearer the top gets its own sub-scripts read.
class Checker {
 public:
  Checker(SubScriptSource& source, ScriptCheck& check) : source_(source), check_(check) {}

  void Add(std::string path, std::string folder, std::string_view text) {
    check_.scripts.push_back(CheckedScript{std::move(path), std::move(folder), ReadScriptProgram(text), {}});
    states_.emplace_back();
  }

  // The first fault of script `index`, run at `depth`.
  std::optional<ProgramError> Check(size_t index, int depth) {
    states_[index].inProgress = true;
    states_[index].depth = depth;
    std::optional<ProgramError> fault = Walk(index, depth);
    states_[index].inProgress = false;
    states_[index].fault = fault;
    return fault;
  }

 private:
  struct State {
    bool inProgress = false;
    int depth = 0;
    std::optional<ProgramError> fault;
  };

  std::optional<ProgramError> Walk(size_t index, int depth) {
    // check_.scripts grows below: each use goes through the index.
    const size_t statements = check_.scripts[index].program.statements.size();
    const size_t seen = std::min(check_.scripts[index].program.faultSeenAt, statements);
    check_.scripts[index].runs.assign(statements, -1);
    for (size_t i = 0; i < seen && depth < kMaxScriptDepth; ++i) {
      const Statement& statement = check_.scripts[index].program.statements[i];
      if (statement.kind != StatementKind::kRunScript) continue;
      const std::string name = statement.text;
      std::string looked;
      const std::string path = source_.Find(name, check_.scripts[index].folder, looked);
      if (path.empty()) return FaultAt(i, "找不到脚本文件：" + name + "（找过：" + looked + "）");
      size_t sub = 0;
      const auto known = byPath_.find(path);
      if (known != byPath_.end()) {
        sub = known->second;
        if (!states_[sub].inProgress && depth + 1 < states_[sub].depth) Check(sub, depth + 1);
      } else {
        std::string text;
        if (!source_.Read(path, text)) return FaultAt(i, "脚本文件不能读取：" + path);
        sub = check_.scripts.size();
        byPath_[path] = sub;
        Add(path, source_.FolderOf(path), text);
        Check(sub, depth + 1);
      }
      check_.scripts[index].runs[i] = static_cast<int>(sub);
      // A script still being checked (one that runs itself) reports its own fault where it was
      // first named.
      if (const std::optional<ProgramError>& inner = states_[sub].fault) {
        return FaultAt(i, "脚本“" + name + "”第" + std::to_string(inner->line) + "行：" + inner->Reason());
      }
    }
    return check_.scripts[index].program.error;
  }

  SubScriptSource& source_;
  ScriptCheck& check_;
  std::vector<State> states_;
  std::map<std::string, size_t> byPath_;
};

}  // namespace

ScriptCheck CheckScript(std::string_view scriptText, const std::string& folder, SubScriptSource& source) {
  ScriptCheck check;
  Checker checker(source, check);
  checker.Add(std::string(), folder, scriptText);
  check.error = checker.Check(0, 1);
  return check;
}

}  // namespace lingqiao
