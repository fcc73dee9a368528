// The undo history: a list of steps, each the insertions and deletions of one user action,
// with the selection before and after it. Typing continues the step it started, so one undo
// takes back a whole typed run, as users of code editors expect; a run ends with the line end
// typed into it, so each typed line is undone on its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lingqiao::editor {

struct Selection {
  size_t anchor = 0;
  size_t caret = 0;
  size_t Start() const { return anchor < caret ? anchor : caret; }
  size_t End() const { return anchor < caret ? caret : anchor; }
  bool Empty() const { return anchor == caret; }
  bool operator==(const Selection&) const = default;
};

struct EditAction {
  bool insert = true;
  size_t position = 0;
  std::string text;
};

// What made a step. Steps of the same kind that follow on from each other are merged:
// typing continues after the last typed character (unless that was a line end), Backspace
// before the last deleted one, Delete at the same place.
enum class StepKind { kSingle, kTyping, kDeleteBack, kDeleteForward };

struct UndoStep {
  StepKind kind = StepKind::kSingle;
  std::vector<EditAction> actions;
  Selection before;
  Selection after;
};

class UndoHistory {
 public:
  // Records one change. It joins the step in progress when `kind` may be merged with it and
  // the change follows on from the last one; otherwise it starts a new step with
  // `before` as the selection to restore. Steps that could be redone are dropped.
  void Record(StepKind kind, EditAction action, const Selection& before);
  // Adds a change to the step just recorded (a replacement's insertion after its deletion).
  void RecordMore(EditAction action);
  // The selection that redoing the last step restores.
  void SetSelectionAfter(const Selection& after);
  // The next change starts a step of its own.
  void BreakMerging() { mergeOpen_ = false; }

  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ < steps_.size(); }
  // The step to undo or redo; the position moves past it.
  const UndoStep& TakeUndo();
  const UndoStep& TakeRedo();

  void Clear();  // the save point becomes the empty history
  void SetSavePoint();
  bool IsModified() const { return savePoint_ != static_cast<long long>(current_); }

 private:
  std::vector<UndoStep> steps_;
  size_t current_ = 0;       // steps_[0, current_) are done
  long long savePoint_ = 0;  // the value of current_ when saved; -1 once unreachable
  bool mergeOpen_ = false;
};

}  // namespace lingqiao::editor
