// Helpers shared by the editor's tests: UTF-8 literals as std::string, and the settings the
// main window gives its script editor when it is created.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/editor/sci_messages.h"

namespace lingqiao::editor::testing {

// u8"..." as the bytes the editor holds.
inline std::string U8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

inline const std::string& Keywords0() {
  static const std::string words = U8(
      u8"手动变量 验证码变量 随机文本变量 如果屏幕有文本 如果屏幕没有文本 如果屏幕有图片 如果屏幕没有图片 "
      u8"否则 结束如果 重复 结束重复 跳出重复 继续重复 运行脚本 结束脚本 脚本失败");
  return words;
}

// The words after whose line Enter indents one level more.
inline const std::string& IndentAfterWords() {
  static const std::string words = U8(u8"如果屏幕有文本 如果屏幕没有文本 如果屏幕有图片 如果屏幕没有图片 否则 重复");
  return words;
}

inline const std::string& Keywords1() {
  static const std::string words = U8(
      u8"跳转： 按钮点击： 选择框点击： 链接点击： 文本框写内容： 多行文本框写内容： 单选框点击： "
      u8"手动输入() 屏蔽信息框() 屏蔽信息框() 网页缩放： 网页缩放： 隐藏滚动条() 隐藏滚动条() "
      u8"组合框置选中： 高级按钮点击： 高级按钮点击： 鼠标操作： 鼠标消息： 图片点击： DIV点击： "
      u8"表单提交： 鼠标消息： 键盘消息： 弹出网页： 文本框置焦点： 多行文本框置焦点：  延时： "
      u8"信息框： 验证码同步： 取随机文本： 置IE代理：");
  return words;
}

// The main window's settings for its script editor, in the order it sends them: code page,
// line ends, caret line, then its 35 settings and Enter's indentation. `send(msg, wParam,
// lParam)` delivers one.
template <typename Send>
void ConfigureLikeScriptEditor(Send send) {
  static const std::string song = U8(u8"宋体");
  static const std::string yahei = U8(u8"微软雅黑");
  auto text = [](const std::string& s) { return reinterpret_cast<intptr_t>(s.c_str()); };
  send(sci::kSetCodePage, sci::kCodePageUtf8, 0);
  send(sci::kSetEolMode, sci::kEolCrLf, 0);
  send(sci::kSetCaretLineVisible, 0, 0);
  send(sci::kSetStyleBits, 5, 0);
  send(sci::kSetLexer, sci::kLexerVb, 0);
  send(sci::kSetProperty, reinterpret_cast<uintptr_t>("styling.within.preprocessor"), reinterpret_cast<intptr_t>("1"));
  send(sci::kStyleSetFont, sci::kStyleDefault, text(song));
  send(sci::kStyleSetSize, sci::kStyleDefault, 9);
  send(sci::kCallTipSetBack, 0xE1FFFF, 0);
  send(sci::kCallTipSetFore, 0x000000, 0);
  send(sci::kCallTipSetForeHlt, 0xFF0000, 0);
  send(sci::kEmptyUndoBuffer, 0, 0);
  send(sci::kSetTabWidth, 4, 0);
  send(sci::kSetIndentationGuides, sci::kIndentGuidesNone, 0);
  send(sci::kStyleSetFore, sci::kStyleIndentGuide, 0x808080);
  send(sci::kStyleSetBack, sci::kStyleIndentGuide, 0xFFFFFF);
  send(sci::kStyleSetFore, sci::kStyleVbDefault, 0x000000);
  send(sci::kStyleSetFore, sci::kStyleVbComment, 0x008000);
  send(sci::kStyleSetFore, sci::kStyleVbNumber, 0x000080);
  send(sci::kStyleSetFore, sci::kStyleVbKeyword, 0xFF0000);
  send(sci::kStyleSetFore, sci::kStyleVbString, 0x808000);
  send(sci::kStyleSetFore, sci::kStyleVbPreprocessor, 0xFF0000);
  send(sci::kStyleSetFore, sci::kStyleVbOperator, 0xFF0000);
  send(sci::kStyleSetFore, sci::kStyleVbDate, 0xFF8800);
  send(sci::kStyleSetFore, sci::kStyleBraceLight, 0xFF0000);
  send(sci::kStyleSetBack, sci::kStyleBraceLight, 0x0000FF);
  send(sci::kStyleSetFore, sci::kStyleVbKeyword2, 0x000080);
  send(sci::kSetKeywords, 0, text(Keywords0()));
  send(sci::kSetKeywords, 1, text(Keywords1()));
  send(sci::kSetCaretLineBack, 0x6B75F5, 0);
  send(sci::kSetMarginTypeN, 1, sci::kMarginNumber);
  send(sci::kSetMarginWidthN, 1, 20);
  send(sci::kSetMarginMaskN, 1, 4);
  send(sci::kStyleSetFont, sci::kStyleLineNumber, text(yahei));
  send(sci::kStyleSetSize, sci::kStyleLineNumber, 10);
  send(sci::kStyleSetFore, sci::kStyleLineNumber, 0x000000);
  send(sci::kStyleSetBack, sci::kStyleLineNumber, 0xECECEC);
  send(sci::kSetMarginCursorN, 1, sci::kCursorReverseArrow);
  send(sci::kSetProperty, reinterpret_cast<uintptr_t>("indent.automatic"), reinterpret_cast<intptr_t>("1"));
  send(sci::kSetProperty, reinterpret_cast<uintptr_t>("indent.after.words"), text(IndentAfterWords()));
}

}  // namespace lingqiao::editor::testing
