// The script editor's set-up, its call-format hints, the command tree and the thumbnail's
// coordinate picking.
#include <array>
#include <string>
#include <vector>

#include "engine/script_line.h"
#include "text/encoding.h"
#include "text/text_helpers.h"
#include "ui/editor/sci_messages.h"
#include "ui/main_controller.h"
#include "ui/main_controller_shared.h"

namespace lingqiao::ui {
namespace {

// The command tree: one top item, then every command of the table as its children, in the
// tree's own order.
constexpr char kTreeTop[] = "系统核心支持库";

// The tree item's text: the top item, a command's name, or empty for no item.
std::string TreeItemText(int item) {
  if (item == 0) return kTreeTop;
  const std::vector<const ScriptCommand*> commands = CommandTreeOrder();
  if (item < 1 || item > static_cast<int>(commands.size())) return {};
  return std::string(commands[static_cast<size_t>(item) - 1]->name);
}

constexpr char kKeywords0[] = "手动变量 验证码变量 随机文本变量";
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

const std::array<EditorSetting, 35>& EditorSettings() {
  using namespace sci;
  static const std::array<EditorSetting, 35> settings = {{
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
      {kSetKeywords, 0, 0, nullptr, kKeywords0},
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
  }};
  return settings;
}

// The call-format text the command table holds for a line; empty for none.
std::string CallFormatOf(const std::string& line) {
  std::string callFormat;
  DescribeScriptLine(line, callFormat);
  return callFormat;
}

std::string Decimal(long long v) { return std::to_string(v); }

}  // namespace

void MainController::FillCommandTree() {
  MainView& view = shared_->view;
  view.AddTreeItem(kTreeTop, -1);
  for (const ScriptCommand* command : CommandTreeOrder()) view.AddTreeItem(std::string(command->name), 0);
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

void MainController::ShowCallFormatForCaretLine() {
  MainView& view = shared_->view;
  const intptr_t line = view.SendEditor(sci::kLineFromPosition,
                                        static_cast<uintptr_t>(view.SendEditor(sci::kGetCurrentPos)));
  const intptr_t length = view.SendEditor(sci::kGetLine, static_cast<uintptr_t>(line), 0);
  std::string bytes(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  if (length > 0) {
    view.SendEditor(sci::kGetLine, static_cast<uintptr_t>(line),
                    reinterpret_cast<intptr_t>(bytes.data()));
  }
  bytes.resize(static_cast<size_t>(length > 0 ? length : 0));
  ShowHint(CallFormatOf(Utf8ToAnsi(bytes)));
}

void MainController::OnCommandTreeSelectionChanged() {
  const int item = shared_->view.SelectedTreeItem();
  // Only the commands, the children of the top item, have a call format.
  if (item < 1) return;
  const std::string name = TreeItemText(item);
  if (!name.empty()) ShowHint(CallFormatOf(name + "()"));
}

void MainController::OnCommandTreeDoubleClicked() {
  const int item = shared_->view.SelectedTreeItem();
  const std::string text = TreeItemText(item);
  // On an empty line the command takes that line; elsewhere it starts a line of its own.
  MainView& view = shared_->view;
  const intptr_t caret = view.SendEditor(sci::kGetCurrentPos);
  const intptr_t line = view.SendEditor(sci::kLineFromPosition, static_cast<uintptr_t>(caret));
  const bool onEmptyLine =
      view.SendEditor(sci::kPositionFromLine, static_cast<uintptr_t>(line)) == caret &&
      view.SendEditor(sci::kGetLineEndPosition, static_cast<uintptr_t>(line)) == caret;
  InsertEditorText((onEmptyLine ? "" : "\r\n") + text + "()");
  view.FocusEditor();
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
