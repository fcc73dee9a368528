// The script editor's set-up, its call-format hints, the command tree, the marker of a faulty
// line and the thumbnail's coordinate picking.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/script_line.h"
#include "engine/script_program.h"
#include "text/encoding.h"
#include "text/text_helpers.h"
#include "ui/editor/sci_messages.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"

namespace lingqiao::ui {
namespace {

// The command tree: one top item with every command of the table as its children, in the
// tree's own order; then a second one with the words of the blocks.
constexpr char kTreeTop[] = "系统核心支持库";
constexpr char kBlockTreeTop[] = "流程控制";

// One item of the tree, by its index: a top item, a command or a block word.
struct TreeItem {
  std::string text;
  const ScriptCommand* command = nullptr;
  const BlockWord* word = nullptr;
};

std::vector<TreeItem> TreeItems() {
  std::vector<TreeItem> items{{kTreeTop}};
  for (const ScriptCommand* command : CommandTreeOrder()) items.push_back({std::string(command->name), command});
  items.push_back({kBlockTreeTop});
  for (const BlockWord& word : BlockWords()) items.push_back({std::string(word.word), nullptr, &word});
  return items;
}

// The item at an index; an empty one for no item.
TreeItem TreeItemAt(int item) {
  std::vector<TreeItem> items = TreeItems();
  if (item < 0 || item >= static_cast<int>(items.size())) return {};
  return std::move(items[static_cast<size_t>(item)]);
}

// The first list's own three words, then the words of the blocks, which the lexer colours as
// keywords.
const std::string& Keywords0() {
  static const std::string words = [] {
    std::string list = "手动变量 验证码变量 随机文本变量";
    for (const BlockWord& word : BlockWords()) list += " " + std::string(word.word);
    return list;
  }();
  return words;
}

// The words after whose line Enter indents one level more.
const std::string& IndentAfterWords() {
  static const std::string words = [] {
    std::string list;
    for (const BlockWord& word : BlockWords()) {
      if (word.opensBody) list += (list.empty() ? "" : " ") + std::string(word.word);
    }
    return list;
  }();
  return words;
}
constexpr char kKeywords1[] =
    "跳转： 按钮点击： 选择框点击： 链接点击： 文本框写内容： 多行文本框写内容： 单选框点击： "
    "手动输入() 屏蔽信息框() 屏蔽信息框() 网页缩放： 网页缩放： 隐藏滚动条() 隐藏滚动条() "
    "组合框置选中： 高级按钮点击： 高级按钮点击： 鼠标操作： 鼠标消息： 图片点击： DIV点击： "
    "表单提交： 鼠标消息： 键盘消息： 弹出网页： 文本框置焦点： 多行文本框置焦点：  延时： "
    "信息框： 验证码同步： 取随机文本： 置IE代理：";

// One message of the editor's set-up: numbers, or texts (GBK) given by address.
struct EditorSetting {
  unsigned message;
  intptr_t wParam;
  intptr_t lParam;
  const char* wText = nullptr;  // when set, wParam is this text's address
  const char* lText = nullptr;  // when set, lParam is this text's address
};

// The 35 settings of the window's layout, then Enter's indentation.
const std::array<EditorSetting, 37>& EditorSettings() {
  using namespace sci;
  static const std::array<EditorSetting, 37> settings = {{
      {kSetStyleBits, 5, 0},
      {kSetLexer, kLexerVb, 0},
      {kSetProperty, 0, 0, "styling.within.preprocessor", "1"},
      {kStyleSetFont, kStyleDefault, 0, nullptr, "宋体"},
      {kStyleSetSize, kStyleDefault, 9},
      {kCallTipSetBack, 0xE1FFFF, 0},
      {kCallTipSetFore, 0x000000, 0},
      {kCallTipSetForeHlt, 0xFF0000, 0},
      {kEmptyUndoBuffer, 0, 0},
      {kSetTabWidth, 4, 0},
      {kSetIndentationGuides, kIndentGuidesNone, 0},
      {kStyleSetFore, kStyleIndentGuide, 0x808080},
      {kStyleSetBack, kStyleIndentGuide, 0xFFFFFF},
      {kStyleSetFore, kStyleVbDefault, 0x000000},
      {kStyleSetFore, kStyleVbComment, 0x008000},
      {kStyleSetFore, kStyleVbNumber, 0x000080},
      {kStyleSetFore, kStyleVbKeyword, 0xFF0000},
      {kStyleSetFore, kStyleVbString, 0x808000},
      {kStyleSetFore, kStyleVbPreprocessor, 0xFF0000},
      {kStyleSetFore, kStyleVbOperator, 0xFF0000},
      {kStyleSetFore, kStyleVbDate, 0xFF8800},
      {kStyleSetFore, kStyleBraceLight, 0xFF0000},
      {kStyleSetBack, kStyleBraceLight, 0x0000FF},
      {kStyleSetFore, kStyleVbKeyword2, 0x000080},
      {kSetKeywords, 0, 0, nullptr, Keywords0().c_str()},
      {kSetKeywords, 1, 0, nullptr, kKeywords1},
      {kSetCaretLineBack, 0x6B75F5, 0},
      {kSetMarginTypeN, 1, kMarginNumber},
      {kSetMarginWidthN, 1, 20},
      {kSetMarginMaskN, 1, 4},
      {kStyleSetFont, kStyleLineNumber, 0, nullptr, "微软雅黑"},
      {kStyleSetSize, kStyleLineNumber, 10},
      {kStyleSetFore, kStyleLineNumber, 0x000000},
      {kStyleSetBack, kStyleLineNumber, 0xECECEC},
      {kSetMarginCursorN, 1, kCursorReverseArrow},
      {kSetProperty, 0, 0, "indent.automatic", "1"},
      {kSetProperty, 0, 0, "indent.after.words", IndentAfterWords().c_str()},
  }};
  return settings;
}

// The call-format text the command table, or the table of block words, holds for a line; empty
// for none.
std::string CallFormatOf(const std::string& line) {
  std::string callFormat;
  DescribeScriptLine(line, callFormat);
  if (!callFormat.empty()) return callFormat;
  // The editor's line comes with its line end; the script's lines are cut there.
  const std::string_view withoutEnd = std::string_view(line).substr(0, line.find("\r\n"));
  if (const BlockWord* word = BlockWordOfLine(withoutEnd)) callFormat = std::string(word->callFormat);
  return callFormat;
}

// The marker of the line the check before a run found a fault on: the line's background.
constexpr int kErrorLineMarker = 2;  // the number margin's mask (4) holds it
constexpr intptr_t kErrorLineBack = 0xC8C8FF;  // RGB 255,200,200

std::string Decimal(long long v) { return std::to_string(v); }

}  // namespace

void MainController::FillCommandTree() {
  MainView& view = shared_->view;
  const std::vector<TreeItem> items = TreeItems();
  int top = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const bool isTop = items[i].command == nullptr && items[i].word == nullptr;
    view.AddTreeItem(items[i].text, isTop ? -1 : top);
    if (isTop) top = static_cast<int>(i);
  }
  // The commands' group last: a tree that scrolls to what was expanded (Wine's does) then shows
  // its top.
  view.ExpandTreeItem(top);
  view.ExpandTreeItem(0);
}

void MainController::ConfigureEditor() {
  MainView& view = shared_->view;
  // The editor as the window lays it out: UTF-8, CR LF line ends, no caret line.
  view.SendEditor(sci::kSetCodePage, sci::kCodePageUtf8);
  view.SendEditor(sci::kSetEolMode, sci::kEolCrLf);
  view.SendEditor(sci::kSetCaretLineVisible, 0);
  for (const EditorSetting& s : EditorSettings()) {
    // Every text reaches the editor in UTF-8, as its text does.
    const std::string w = s.wText ? GbkToUtf8(s.wText) : std::string();
    const std::string l = s.lText ? GbkToUtf8(s.lText) : std::string();
    view.SendEditor(s.message,
                    s.wText ? reinterpret_cast<uintptr_t>(w.c_str()) : static_cast<uintptr_t>(s.wParam),
                    s.lText ? reinterpret_cast<intptr_t>(l.c_str()) : s.lParam);
  }
}

void MainController::ShowHint(const std::string& text) { shared_->view.SetHintText(text); }

std::string MainController::CaretLineText(bool beforeCaretOnly) {
  MainView& view = shared_->view;
  const intptr_t caret = view.SendEditor(sci::kGetCurrentPos);
  const intptr_t line = view.SendEditor(sci::kLineFromPosition, static_cast<uintptr_t>(caret));
  const intptr_t length = std::max<intptr_t>(0, view.SendEditor(sci::kGetLine, static_cast<uintptr_t>(line), 0));
  std::string bytes(static_cast<size_t>(length) + 1, '\0');
  if (length > 0) {
    view.SendEditor(sci::kGetLine, static_cast<uintptr_t>(line), reinterpret_cast<intptr_t>(bytes.data()));
  }
  intptr_t kept = length;
  if (beforeCaretOnly) {
    kept = std::clamp<intptr_t>(caret - view.SendEditor(sci::kPositionFromLine, static_cast<uintptr_t>(line)), 0, length);
  }
  bytes.resize(static_cast<size_t>(kept));
  return Utf8ToAnsi(bytes);
}

void MainController::ShowCallFormatForCaretLine() { ShowHint(CallFormatOf(CaretLineText(false))); }

void MainController::OnCommandTreeSelectionChanged() {
  const TreeItem item = TreeItemAt(shared_->view.SelectedTreeItem());
  // Only the commands and the words, not the top items, have a call format.
  if (item.command != nullptr) ShowHint(CallFormatOf(item.text + "()"));
  if (item.word != nullptr) ShowHint(std::string(item.word->callFormat));
}

void MainController::OnCommandTreeDoubleClicked() {
  const int index = shared_->view.SelectedTreeItem();
  const TreeItem item = TreeItemAt(index);
  MainView& view = shared_->view;
  // The top item of the block words is only a heading.
  if (index > 0 && item.command == nullptr && item.word == nullptr) return;
  // On an empty line the command takes that line; elsewhere it starts a line of its own,
  // indented as Enter would indent it.
  const intptr_t caret = view.SendEditor(sci::kGetCurrentPos);
  const intptr_t line = view.SendEditor(sci::kLineFromPosition, static_cast<uintptr_t>(caret));
  const bool onEmptyLine =
      view.SendEditor(sci::kPositionFromLine, static_cast<uintptr_t>(line)) == caret &&
      view.SendEditor(sci::kGetLineEndPosition, static_cast<uintptr_t>(line)) == caret;
  const std::string indentation = onEmptyLine ? std::string() : IndentationAfter(CaretLineText(true));
  const bool bare = item.word != nullptr && !item.word->takesArguments;
  const std::string opening = (onEmptyLine ? "" : "\r\n") + indentation + item.text + (bare ? "" : "()");
  InsertEditorText(opening);
  // A block's word brings its closing line, at the same indentation; the caret stays after the
  // opening line, ready for its arguments or for Enter.
  if (item.word != nullptr && !item.word->closedBy.empty()) {
    const intptr_t afterOpening = view.SendEditor(sci::kGetCurrentPos);
    InsertEditorText("\r\n" + indentation + std::string(item.word->closedBy));
    view.SendEditor(sci::kGotoPos, static_cast<uintptr_t>(afterOpening));
  }
  view.FocusEditor();
}

void MainController::MarkErrorLine(int lineNumber) {
  MainView& view = shared_->view;
  view.SendEditor(sci::kMarkerDefine, kErrorLineMarker, sci::kMarkBackground);
  view.SendEditor(sci::kMarkerSetBack, kErrorLineMarker, kErrorLineBack);
  view.SendEditor(sci::kMarkerDeleteAll, kErrorLineMarker);
  if (lineNumber < 1) return;
  view.SendEditor(sci::kMarkerAdd, static_cast<uintptr_t>(lineNumber - 1), kErrorLineMarker);
  view.SendEditor(sci::kGotoLine, static_cast<uintptr_t>(lineNumber - 1));
}

// --- Thumbnail ---

std::string MainController::DevicePointText(int x, int y) const {
  const DevicePoint p = ThumbnailToDevice(x, y, shared_->reporter.LastPictureSize());
  return Decimal(p.x) + "," + Decimal(p.y);
}

void MainController::OnThumbnailMouseMove(int x, int y) {
  const DevicePoint p = ThumbnailToDevice(x, y, shared_->reporter.LastPictureSize());
  ShowStatus("当前坐标 X：" + Decimal(p.x) + " Y：" + Decimal(p.y));
}

void MainController::OnThumbnailButtonDown(int x, int y) {
  pressX_ = x;
  pressY_ = y;
}

void MainController::OnThumbnailButtonUp(int x, int y) {
  if (x == pressX_ && y == pressY_) {
    InsertEditorText("屏幕点击(" + DevicePointText(x, y) + ")\r\n");
  } else {
    InsertEditorText("屏幕滑动(" + DevicePointText(pressX_, pressY_) + "," +
                     DevicePointText(x, y) + ")\r\n");
  }
}

}  // namespace lingqiao::ui
