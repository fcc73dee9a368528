// The Scintilla messages and constants that the script editor answers and the main window
// sends, with Scintilla's published numbers, so that any Scintilla-compatible control could
// stand in for ours. Colours are 0xBBGGRR, as Scintilla takes them.
#pragma once

namespace lingqiao::sci {

// Text and document.
inline constexpr unsigned kAddText = 2001;         // wParam length, lParam bytes: insert at the caret
inline constexpr unsigned kClearAll = 2004;
inline constexpr unsigned kGetLength = 2006;
inline constexpr unsigned kGetCurrentPos = 2008;
inline constexpr unsigned kGetStyleAt = 2010;
inline constexpr unsigned kRedo = 2011;
inline constexpr unsigned kSelectAll = 2013;
inline constexpr unsigned kSetSavePoint = 2014;
inline constexpr unsigned kCanRedo = 2016;
inline constexpr unsigned kGotoPos = 2025;
inline constexpr unsigned kSetEolMode = 2031;
inline constexpr unsigned kSetTabWidth = 2036;
inline constexpr unsigned kSetCodePage = 2037;
inline constexpr unsigned kGetLineEndPosition = 2136;
inline constexpr unsigned kGetSelectionStart = 2143;
inline constexpr unsigned kGetSelectionEnd = 2145;
inline constexpr unsigned kGetLine = 2153;         // lParam 0 gives the length
inline constexpr unsigned kGetLineCount = 2154;
inline constexpr unsigned kGetModify = 2159;
inline constexpr unsigned kSetSel = 2160;
inline constexpr unsigned kLineFromPosition = 2166;
inline constexpr unsigned kPositionFromLine = 2167;
inline constexpr unsigned kReplaceSel = 2170;
inline constexpr unsigned kCanUndo = 2174;
inline constexpr unsigned kEmptyUndoBuffer = 2175;
inline constexpr unsigned kUndo = 2176;
inline constexpr unsigned kCut = 2177;
inline constexpr unsigned kCopy = 2178;
inline constexpr unsigned kPaste = 2179;
inline constexpr unsigned kClear = 2180;
inline constexpr unsigned kSetText = 2181;
inline constexpr unsigned kGetText = 2182;         // wParam = length + 1; fills a terminating zero
inline constexpr unsigned kGetTextLength = 2183;

// Looks.
inline constexpr unsigned kStyleSetFore = 2051;
inline constexpr unsigned kStyleSetBack = 2052;
inline constexpr unsigned kStyleSetSize = 2055;
inline constexpr unsigned kStyleSetFont = 2056;
inline constexpr unsigned kSetStyleBits = 2090;
inline constexpr unsigned kSetCaretLineVisible = 2096;
inline constexpr unsigned kSetCaretLineBack = 2098;
inline constexpr unsigned kSetIndentationGuides = 2132;
inline constexpr unsigned kCallTipSetBack = 2205;
inline constexpr unsigned kCallTipSetFore = 2206;
inline constexpr unsigned kCallTipSetForeHlt = 2207;
inline constexpr unsigned kSetMarginTypeN = 2240;
inline constexpr unsigned kSetMarginWidthN = 2242;
inline constexpr unsigned kSetMarginMaskN = 2244;
inline constexpr unsigned kSetMarginCursorN = 2248;

// Lexer.
inline constexpr unsigned kSetLexer = 4001;
inline constexpr unsigned kSetProperty = 4004;     // wParam key, lParam value, both zero-terminated
inline constexpr unsigned kSetKeywords = 4005;     // wParam list number, lParam the words

// Values.
inline constexpr int kEolCrLf = 0;                 // SC_EOL_CRLF
inline constexpr int kCodePageUtf8 = 65001;        // SC_CP_UTF8
inline constexpr int kLexerVb = 8;                 // SCLEX_VB
inline constexpr int kIndentGuidesNone = 0;        // SC_IV_NONE
inline constexpr int kMarginNumber = 1;            // SC_MARGIN_NUMBER
inline constexpr int kCursorReverseArrow = 7;      // SC_CURSORREVERSEARROW

// Styles: the Visual Basic lexer's (SCE_B_*) and the predefined ones (STYLE_*).
inline constexpr int kStyleVbDefault = 0;
inline constexpr int kStyleVbComment = 1;
inline constexpr int kStyleVbNumber = 2;
inline constexpr int kStyleVbKeyword = 3;
inline constexpr int kStyleVbString = 4;
inline constexpr int kStyleVbPreprocessor = 5;
inline constexpr int kStyleVbOperator = 6;
inline constexpr int kStyleVbIdentifier = 7;
inline constexpr int kStyleVbDate = 8;
inline constexpr int kStyleVbStringEol = 9;
inline constexpr int kStyleVbKeyword2 = 10;
inline constexpr int kStyleDefault = 32;
inline constexpr int kStyleLineNumber = 33;
inline constexpr int kStyleBraceLight = 34;
inline constexpr int kStyleIndentGuide = 37;

}  // namespace lingqiao::sci
