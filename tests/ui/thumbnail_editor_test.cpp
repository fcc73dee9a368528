// Coordinate picking on the thumbnail, the editor's set-up and hints, and the command tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "engine/script_line.h"
#include "engine/script_program.h"
#include "text/encoding.h"
#include "ui/editor/sci_messages.h"
#include "ui/thumbnail_points.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;

// A command's call format, or a block word's.
std::string CallFormat(const std::string& name) {
  for (const ScriptCommand& c : ScriptCommands()) {
    if (c.name == name) return std::string(c.callFormat);
  }
  for (const BlockWord& w : BlockWords()) {
    if (w.word == name) return std::string(w.callFormat);
  }
  return "(no such command)";
}

// The tree's index of the block words' top item: after the commands.
int BlockWordsTop() { return static_cast<int>(ScriptCommands().size()) + 1; }

struct Gesture {
  int pressX, pressY;  // pressX < -1000: no press
  int releaseX, releaseY;
};

struct PickCase {
  int width, height;  // the picture shown; 0×0: none
  std::vector<Gesture> gestures;
  const char* lines;  // what the editor holds afterwards
};

class ThumbnailTest : public ControllerTest {};

TEST_F(ThumbnailTest, ClicksAndDragsInsertTheirLines) {
  constexpr int kNoPress = -10000;
  const PickCase cases[] = {
      {0, 0, {{100, 200, 100, 200}}, "屏幕点击(400,800)\r\n"},
      {0, 0, {{10, 20, 10, 21}}, "屏幕滑动(40,80,40,84)\r\n"},
      {0, 0, {{0, 0, 177, 317}}, "屏幕滑动(0,0,708,1268)\r\n"},
      {0, 0, {{1, 1, 1, 1}, {2, 2, 2, 2}}, "屏幕点击(4,4)\r\n屏幕点击(8,8)\r\n"},
      {0, 0, {{kNoPress, 0, 0, 0}}, "屏幕点击(0,0)\r\n"},
      {0, 0, {{0, 0, -5, 10}}, "屏幕滑动(0,0,-20,40)\r\n"},
      // A 720×1280 screen: exactly four times, as without a picture.
      {720, 1280, {{100, 200, 100, 200}}, "屏幕点击(400,800)\r\n"},
      {720, 1280, {{0, 0, 177, 317}}, "屏幕滑动(0,0,708,1268)\r\n"},
      // A 1080×1920 screen: six times.
      {1080, 1920, {{100, 200, 100, 200}}, "屏幕点击(600,1200)\r\n"},
      {1080, 1920, {{10, 20, 10, 21}}, "屏幕滑动(60,120,60,126)\r\n"},
      // A landscape screen: each way by its own scale, rounded.
      {1280, 720, {{90, 160, 90, 160}}, "屏幕点击(640,360)\r\n"},
      {1280, 720, {{1, 1, 1, 1}}, "屏幕点击(7,2)\r\n"},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.lines);
    controller_ = std::make_unique<ui::MainController>(view_, adb_,
                                                       ui::ProgramPaths{programFolder_, "adb"});
    if (c.width > 0) ShowPicture(c.width, c.height);
    view_.SetEditorText("");
    for (const Gesture& g : c.gestures) {
      if (g.pressX > -1000) controller_->OnThumbnailButtonDown(g.pressX, g.pressY);
      controller_->OnThumbnailButtonUp(g.releaseX, g.releaseY);
    }
    EXPECT_EQ(view_.EditorText(), c.lines);
    EXPECT_EQ(view_.Caret(), view_.editor.Message(sci::kGetTextLength));
    EXPECT_FALSE(view_.editorFocused);
  }
}

TEST_F(ThumbnailTest, PointerHintUsesTheSameMapping) {
  struct {
    int width, height, x, y;
    const char* hint;
  } cases[] = {
      {0, 0, 45, 80, "软件提示：当前坐标 X：180 Y：320"},
      {0, 0, 100, 200, "软件提示：当前坐标 X：400 Y：800"},
      {720, 1280, 45, 80, "软件提示：当前坐标 X：180 Y：320"},
      {1080, 1920, 45, 80, "软件提示：当前坐标 X：270 Y：480"},
      {1280, 720, 45, 80, "软件提示：当前坐标 X：320 Y：180"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    controller_ = std::make_unique<ui::MainController>(view_, adb_,
                                                       ui::ProgramPaths{programFolder_, "adb"});
    if (c.width > 0) ShowPicture(c.width, c.height);
    controller_->OnThumbnailMouseMove(c.x, c.y);
    EXPECT_EQ(view_.Panel(0), c.hint);
  }
}

TEST_F(ThumbnailTest, APictureThatGoesAwayBringsBackTheScaleOfFour) {
  ShowPicture(1080, 1920);
  ShowPicture(0, 0);
  controller_->OnThumbnailMouseMove(45, 80);
  EXPECT_EQ(view_.Panel(0), "软件提示：当前坐标 X：180 Y：320");
}

TEST(PngSizeTest, ReadsTheHeaderAndRefusesWhatIsNotAPng) {
  EXPECT_EQ(ui::PngSize(PngOfSize(720, 1280)).width, 720);
  EXPECT_EQ(ui::PngSize(PngOfSize(720, 1280)).height, 1280);
  for (const std::string& bad : {std::string(), std::string("GIF89a"), PngOfSize(0, 10),
                                 PngOfSize(720, 1280).substr(0, 23),
                                 "x" + PngOfSize(720, 1280).substr(1)}) {
    EXPECT_EQ(ui::PngSize(bad).width, 0);
  }
  EXPECT_EQ(ui::ThumbnailToDevice(1, 1, {}).x, 4);
}

// --- Editor ---

class EditorTest : public ControllerTest {
 protected:
  // Puts the caret at `line` (from 0), at its end or at `column`.
  void CaretAt(int line, int column = -1) {
    const intptr_t pos = column < 0 ? view_.editor.Message(sci::kGetLineEndPosition, line)
                                    : view_.editor.Message(sci::kPositionFromLine, line) + column;
    view_.editor.Message(sci::kGotoPos, pos);
  }
};

TEST_F(EditorTest, ConfigureEditorSendsTheLayoutsSettingsThe35MessagesAndEntersIndentation) {
  using namespace sci;
  controller_->ConfigureEditor();
  struct Expected {
    unsigned message;
    uintptr_t w;
    intptr_t l;
    const char* wText;
    const char* lText;
  };
  // The first list's three words stay, the words of the blocks join them.
  const std::string k0 = "手动变量 验证码变量 随机文本变量 如果屏幕有文本 如果屏幕没有文本 如果屏幕有图片 "
                         "如果屏幕没有图片 否则 结束如果 重复 结束重复 跳出重复 继续重复 运行脚本 结束脚本 脚本失败";
  const std::string k1 = "跳转： 按钮点击： 选择框点击： 链接点击： 文本框写内容： 多行文本框写内容： 单选框点击： 手动输入() 屏蔽信息框() 屏蔽信息框() 网页缩放： 网页缩放： 隐藏滚动条() 隐藏滚动条() 组合框置选中： 高级按钮点击： 高级按钮点击： 鼠标操作： 鼠标消息： 图片点击： DIV点击： 表单提交： 鼠标消息： 键盘消息： 弹出网页： 文本框置焦点： 多行文本框置焦点：  延时： 信息框： 验证码同步： 取随机文本： 置IE代理：";
  const Expected expected[] = {
      {kSetCodePage, 65001, 0, nullptr, nullptr}, {kSetEolMode, 0, 0, nullptr, nullptr},
      {kSetCaretLineVisible, 0, 0, nullptr, nullptr},
      {kSetStyleBits, 5, 0, nullptr, nullptr}, {kSetLexer, 8, 0, nullptr, nullptr},
      {kSetProperty, 0, 0, "styling.within.preprocessor", "1"},
      {kStyleSetFont, 32, 0, nullptr, "宋体"}, {kStyleSetSize, 32, 9, nullptr, nullptr},
      {kCallTipSetBack, 0xE1FFFF, 0, nullptr, nullptr}, {kCallTipSetFore, 0, 0, nullptr, nullptr},
      {kCallTipSetForeHlt, 0xFF0000, 0, nullptr, nullptr}, {kEmptyUndoBuffer, 0, 0, nullptr, nullptr},
      {kSetTabWidth, 4, 0, nullptr, nullptr}, {kSetIndentationGuides, 0, 0, nullptr, nullptr},
      {kStyleSetFore, 37, 0x808080, nullptr, nullptr}, {kStyleSetBack, 37, 0xFFFFFF, nullptr, nullptr},
      {kStyleSetFore, 0, 0x000000, nullptr, nullptr}, {kStyleSetFore, 1, 0x008000, nullptr, nullptr},
      {kStyleSetFore, 2, 0x000080, nullptr, nullptr}, {kStyleSetFore, 3, 0xFF0000, nullptr, nullptr},
      {kStyleSetFore, 4, 0x808000, nullptr, nullptr}, {kStyleSetFore, 5, 0xFF0000, nullptr, nullptr},
      {kStyleSetFore, 6, 0xFF0000, nullptr, nullptr}, {kStyleSetFore, 8, 0xFF8800, nullptr, nullptr},
      {kStyleSetFore, 34, 0xFF0000, nullptr, nullptr}, {kStyleSetBack, 34, 0x0000FF, nullptr, nullptr},
      {kStyleSetFore, 10, 0x000080, nullptr, nullptr},
      {kSetKeywords, 0, 0, nullptr, k0.c_str()},
      {kSetKeywords, 1, 0, nullptr, k1.c_str()},
      {kSetCaretLineBack, 0x6B75F5, 0, nullptr, nullptr}, {kSetMarginTypeN, 1, 1, nullptr, nullptr},
      {kSetMarginWidthN, 1, 20, nullptr, nullptr}, {kSetMarginMaskN, 1, 4, nullptr, nullptr},
      {kStyleSetFont, 33, 0, nullptr, "微软雅黑"}, {kStyleSetSize, 33, 10, nullptr, nullptr},
      {kStyleSetFore, 33, 0x000000, nullptr, nullptr}, {kStyleSetBack, 33, 0xECECEC, nullptr, nullptr},
      {kSetMarginCursorN, 1, 7, nullptr, nullptr},
      {kSetProperty, 0, 0, "indent.automatic", "1"},
      {kSetProperty, 0, 0, "indent.after.words", "如果屏幕有文本 如果屏幕没有文本 如果屏幕有图片 如果屏幕没有图片 否则 重复"},
  };
  ASSERT_EQ(view_.editorCalls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& call = view_.editorCalls[i];
    const Expected& e = expected[i];
    EXPECT_EQ(call.message, e.message);
    if (e.wText) {
      EXPECT_EQ(call.wText, e.wText);
    } else {
      EXPECT_EQ(call.wParam, e.w);
    }
    if (e.lText) {
      EXPECT_EQ(Utf8ToGbk(call.lText), e.lText);  // texts reach the editor in UTF-8
    } else {
      EXPECT_EQ(call.lParam, e.l);
    }
  }
  // The editor took them.
  EXPECT_EQ(view_.editor.Message(kStyleGetFore, 1), 0x008000);
  EXPECT_EQ(view_.editor.Message(kGetMarginWidthN, 1), 20);
  EXPECT_EQ(view_.editor.Message(kGetEolMode), kEolCrLf);
  // The block words are keywords: blue, as the first list's words.
  view_.SetEditorText("\t重复(3)\r\n屏幕点击(1,2)");
  EXPECT_EQ(view_.editor.Message(kGetStyleAt, 1), kStyleVbKeyword);
  EXPECT_EQ(view_.editor.Message(kGetStyleAt, view_.editor.Message(kPositionFromLine, 1)), kStyleVbIdentifier);
}

TEST_F(EditorTest, CaretLineShowsItsCommandsCallFormat) {
  const struct {
    const char* text;
    int line;
    const char* hint;  // a command's name, or "" for an empty hint
  } cases[] = {
      {"屏幕点击(100,200)", 0, "屏幕点击"},
      {"屏幕点击()", 0, "屏幕点击"},
      {"a\r\n延时(5)\r\nb", 1, "延时"},
      {"延时(5)\r\n\r\n延时(5)", 1, ""},
      {"没有括号", 0, ""},
      {"未知命令(1)", 0, ""},
      {"点击屏幕图片(图片1.png)", 0, "点击屏幕图片"},
      {"等待屏幕文本(设置,3000)", 0, "等待屏幕文本"},
      {"等待屏幕图片()", 0, "等待屏幕图片"},
      // The words of the blocks, with or without their arguments, indented or not.
      {"\t如果屏幕有文本(设置)", 0, "如果屏幕有文本"},
      {"如果屏幕没有图片()", 0, "如果屏幕没有图片"},
      {"重复(3)\r\n  否则", 1, "否则"},
      {"\t\t结束重复", 0, "结束重复"},
      {"否则\r\n延时(5)", 0, "否则"},
      {"运行脚本", 0, "运行脚本"},
      {"重复执行(3)", 0, ""},
      {"'重复(3)", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    view_.SetEditorText(c.text);
    view_.SetHintText("old hint");
    CaretAt(c.line);
    controller_->ShowCallFormatForCaretLine();
    EXPECT_EQ(view_.hintText, *c.hint ? CallFormat(c.hint) : "");
  }
  EXPECT_NE(CallFormat("屏幕点击").find("\r\n"), std::string::npos);  // two lines in the box
}

TEST_F(EditorTest, AfterADragTheHintIsTheCaretsLine) {
  view_.SetEditorText("屏幕点击(1,2)\r\n延时(5)");
  const intptr_t lineTwo = view_.editor.Message(sci::kPositionFromLine, 1);
  view_.editor.Message(sci::kSetSel, 2, lineTwo + 2);  // anchor on line 1, caret on line 2
  controller_->ShowCallFormatForCaretLine();
  EXPECT_EQ(view_.hintText, CallFormat("延时"));
}

TEST_F(EditorTest, TreeSelectionShowsACommandsFormatAndLeavesTheTopItemAlone) {
  controller_->OnMainWindowCreated();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.expanded, (std::vector<int>{BlockWordsTop(), 0}));
  // Every command of the table is a child of the top item, the new ones after the twelve; then
  // the block words under theirs.
  ASSERT_EQ(view_.treeItems.size(), ScriptCommands().size() + 2 + BlockWords().size());
  EXPECT_EQ(view_.treeItems[13].first, "等待屏幕文本");
  EXPECT_EQ(view_.treeItems[14].first, "点击屏幕图片");
  for (int item = 1; item <= 15; ++item) {
    view_.selectedTreeItem = item;
    controller_->OnCommandTreeSelectionChanged();
    EXPECT_EQ(view_.hintText, CallFormat(view_.treeItems[item].first)) << item;
  }
  for (size_t i = 0; i < BlockWords().size(); ++i) {
    view_.selectedTreeItem = BlockWordsTop() + 1 + static_cast<int>(i);
    controller_->OnCommandTreeSelectionChanged();
    EXPECT_EQ(view_.hintText, BlockWords()[i].callFormat);
  }
  view_.selectedTreeItem = 12;
  controller_->OnCommandTreeSelectionChanged();
  const int writes = view_.hintWrites;
  for (int item : {0, -1, BlockWordsTop()}) {
    view_.selectedTreeItem = item;
    controller_->OnCommandTreeSelectionChanged();
  }
  EXPECT_EQ(view_.hintWrites, writes);
  EXPECT_EQ(view_.hintText, CallFormat("延时"));
}

TEST_F(EditorTest, TreeDoubleClickInsertsTheItemAsALine) {
  const struct {
    int item;
    int line, column;  // the caret; column -1: the line's end
    const char* after;
  } cases[] = {
      {1, 2, -1, "a\r\nb\r\nc\r\n屏幕点击()\r\nd"},
      {12, 1, 1, "a\r\nb\r\n延时()\r\nc\r\nd"},
      {14, 0, -1, "a\r\n点击屏幕图片()\r\nb\r\nc\r\nd"},
      {0, 0, -1, "a\r\n系统核心支持库()\r\nb\r\nc\r\nd"},
      {-1, 3, -1, "a\r\nb\r\nc\r\nd\r\n()"},
  };
  controller_->OnMainWindowCreated();
  controller_->WaitForWorkers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    view_.SetEditorText("a\r\nb\r\nc\r\nd");
    CaretAt(c.line, c.column);
    view_.selectedTreeItem = c.item;
    view_.editorFocused = false;
    controller_->OnCommandTreeDoubleClicked();
    EXPECT_EQ(view_.EditorText(), c.after);
    // The caret (a UTF-8 position) right after "()".
    const std::string utf8 = GbkToUtf8(view_.EditorText());
    const size_t caret = static_cast<size_t>(view_.Caret());
    EXPECT_EQ(utf8.substr(caret - 2, 2), "()");
    EXPECT_TRUE(view_.editorFocused);
  }
  // At the start of an empty line the command takes that line; the empty editor included.
  const struct {
    const char* before;
    int line, column;
    const char* after;
  } empty[] = {
      {"", 0, 0, "屏幕点击()"},
      {"a\r\n\r\nb", 1, 0, "a\r\n屏幕点击()\r\nb"},
      {"a\r\n", 1, 0, "a\r\n屏幕点击()"},
      {"a\r\nb", 1, 0, "a\r\n\r\n屏幕点击()b"},  // a line with text: still a break
  };
  view_.selectedTreeItem = 1;
  for (const auto& c : empty) {
    SCOPED_TRACE(c.after);
    view_.SetEditorText(c.before);
    CaretAt(c.line, c.column);
    controller_->OnCommandTreeDoubleClicked();
    EXPECT_EQ(view_.EditorText(), c.after);
  }
}

// A block word writes its whole block, indented as the line it follows; the caret stays after
// the opening line. A command after an indented line or a block's opening line is indented too.
TEST_F(EditorTest, TreeDoubleClickWritesABlockWithItsClosingLine) {
  const int top = BlockWordsTop();
  auto wordItem = [top](const char* word) {
    for (size_t i = 0; i < BlockWords().size(); ++i) {
      if (BlockWords()[i].word == word) return top + 1 + static_cast<int>(i);
    }
    return -1;
  };
  const struct {
    const char* before;
    int line, column;  // the caret; column -1: the line's end
    int item;
    const char* after;
    const char* beforeCaret;  // the text up to the caret afterwards
  } cases[] = {
      {"a", 0, -1, wordItem("如果屏幕有文本"), "a\r\n如果屏幕有文本()\r\n结束如果", "a\r\n如果屏幕有文本()"},
      {"", 0, 0, wordItem("重复"), "重复()\r\n结束重复", "重复()"},
      {"\t延时(5)", 0, -1, wordItem("如果屏幕没有图片"), "\t延时(5)\r\n\t如果屏幕没有图片()\r\n\t结束如果",
       "\t延时(5)\r\n\t如果屏幕没有图片()"},
      {"重复(3)\r\n结束重复", 0, -1, wordItem("如果屏幕有图片"), "重复(3)\r\n\t如果屏幕有图片()\r\n\t结束如果\r\n结束重复",
       "重复(3)\r\n\t如果屏幕有图片()"},
      // Words without arguments are written bare; those that close nothing alone.
      {"重复()\r\n结束重复", 0, -1, wordItem("跳出重复"), "重复()\r\n\t跳出重复\r\n结束重复", "重复()\r\n\t跳出重复"},
      {"  如果屏幕有文本(a)", 0, -1, wordItem("否则"), "  如果屏幕有文本(a)\r\n      否则", "  如果屏幕有文本(a)\r\n      否则"},
      {"a", 0, -1, wordItem("运行脚本"), "a\r\n运行脚本()", "a\r\n运行脚本()"},
      // A command after a block's opening line, inside the block.
      {"\t重复(2)", 0, -1, 1, "\t重复(2)\r\n\t\t屏幕点击()", "\t重复(2)\r\n\t\t屏幕点击()"},
      // The top item of the words is a heading: nothing is written.
      {"a", 0, -1, top, "a", "a"},
  };
  controller_->OnMainWindowCreated();
  controller_->WaitForWorkers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    view_.SetEditorText(c.before);
    CaretAt(c.line, c.column);
    view_.selectedTreeItem = c.item;
    controller_->OnCommandTreeDoubleClicked();
    EXPECT_EQ(view_.EditorText(), c.after);
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(view_.EditorText()).substr(0, static_cast<size_t>(view_.Caret()))), c.beforeCaret);
  }
}

TEST_F(EditorTest, TheErrorLineIsMarkedAloneAndTheMarkFollowsItsLine) {
  constexpr uintptr_t kErrorMarkerMask = 1u << 2;
  auto marked = [this] {
    std::vector<intptr_t> lines;
    for (intptr_t line = view_.editor.Message(sci::kMarkerNext, 0, kErrorMarkerMask); line >= 0;
         line = view_.editor.Message(sci::kMarkerNext, static_cast<uintptr_t>(line) + 1, kErrorMarkerMask)) {
      lines.push_back(line);
    }
    return lines;
  };
  view_.SetEditorText("重复(3)\r\n延时(5)\r\n如果屏幕有文本(a)\r\n延时(5)");
  controller_->MarkErrorLine(3);
  EXPECT_EQ(marked(), std::vector<intptr_t>{2});
  // The caret goes to the line, so that the window shows it.
  EXPECT_EQ(view_.editor.Message(sci::kLineFromPosition, static_cast<uintptr_t>(view_.Caret())), 2);
  // Its background: light red, drawn for the line the marker is on.
  EXPECT_EQ(view_.editor.looks().Marker(2).symbol, sci::kMarkBackground);
  EXPECT_EQ(view_.editor.looks().Marker(2).back, 0xC8C8FFu);
  // A line typed above moves the mark down with its line; a new mark replaces the old one.
  view_.editor.Message(sci::kGotoPos, 0);
  view_.editor.NewLine();
  EXPECT_EQ(marked(), std::vector<intptr_t>{3});
  controller_->MarkErrorLine(1);
  EXPECT_EQ(marked(), std::vector<intptr_t>{0});
  controller_->MarkErrorLine(0);
  EXPECT_TRUE(marked().empty());
  // A mark past the text marks nothing; a new script takes the mark away.
  controller_->MarkErrorLine(99);
  EXPECT_TRUE(marked().empty());
  controller_->MarkErrorLine(2);
  view_.SetEditorText("延时(5)\r\n延时(5)");
  EXPECT_TRUE(marked().empty());
}

}  // namespace
}  // namespace lingqiao::testing
