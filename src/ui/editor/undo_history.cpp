#include "ui/editor/undo_history.h"

namespace lingqiao::editor {
namespace {

bool EndsLine(const std::string& text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// True when `next` continues the merged step `step` ends with. A typed run ends with the line
// end typed into it: what is typed on the next line is a step of its own.
bool FollowsOn(const UndoStep& step, const EditAction& next) {
  if (step.actions.empty()) return false;
  const EditAction& last = step.actions.back();
  switch (step.kind) {
    case StepKind::kTyping:
      return next.insert && last.insert && next.position == last.position + last.text.size() &&
             !EndsLine(last.text);
    case StepKind::kDeleteBack:
      return !next.insert && !last.insert && next.position + next.text.size() == last.position;
    case StepKind::kDeleteForward:
      return !next.insert && !last.insert && next.position == last.position;
    case StepKind::kSingle:
      return false;
  }
  return false;
}

}  // namespace

void UndoHistory::Record(StepKind kind, EditAction action, const Selection& before) {
  const bool merge = mergeOpen_ && kind != StepKind::kSingle && current_ == steps_.size() &&
                     current_ > 0 && savePoint_ != static_cast<long long>(current_) &&
                     steps_[current_ - 1].kind == kind && FollowsOn(steps_[current_ - 1], action);
  if (merge) {
    EditAction& last = steps_[current_ - 1].actions.back();
    if (kind == StepKind::kDeleteBack) {
      last.text.insert(0, action.text);
      last.position = action.position;
    } else {
      last.text += action.text;
    }
    return;
  }
  steps_.resize(current_);
  if (savePoint_ > static_cast<long long>(current_)) savePoint_ = -1;
  UndoStep step;
  step.kind = kind;
  step.before = before;
  step.actions.push_back(std::move(action));
  steps_.push_back(std::move(step));
  ++current_;
  mergeOpen_ = kind != StepKind::kSingle;
}

void UndoHistory::RecordMore(EditAction action) {
  if (current_ == 0) return;
  steps_[current_ - 1].actions.push_back(std::move(action));
}

void UndoHistory::SetSelectionAfter(const Selection& after) {
  if (current_ > 0) steps_[current_ - 1].after = after;
}

const UndoStep& UndoHistory::TakeUndo() {
  mergeOpen_ = false;
  return steps_[--current_];
}

const UndoStep& UndoHistory::TakeRedo() {
  mergeOpen_ = false;
  return steps_[current_++];
}

void UndoHistory::Clear() {
  steps_.clear();
  current_ = 0;
  savePoint_ = 0;
  mergeOpen_ = false;
}

void UndoHistory::SetSavePoint() {
  savePoint_ = static_cast<long long>(current_);
  mergeOpen_ = false;
}

}  // namespace lingqiao::editor
