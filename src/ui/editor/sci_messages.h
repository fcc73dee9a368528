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
inline constexpr unsigned kGotoLine = 2024;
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
inline constexpr unsigned kGetCharAt = 2007;
inline constexpr unsigned kGetAnchor = 2009;
inline constexpr unsigned kGetEolMode = 2030;
inline constexpr unsigned kGetCodePage = 2137;
inline constexpr unsigned kLineLength = 2350;      // with the line end

// Markers: marker numbers 0 to 31, a mask with one bit for each.
inline constexpr unsigned kMarkerDefine = 2040;     // wParam the number, lParam the symbol
inline constexpr unsigned kMarkerSetFore = 2041;
inline constexpr unsigned kMarkerSetBack = 2042;
inline constexpr unsigned kMarkerAdd = 2043;        // wParam the line, lParam the number
inline constexpr unsigned kMarkerDelete = 2044;     // wParam the line, lParam the number (-1: all)
inline constexpr unsigned kMarkerDeleteAll = 2045;  // wParam the number (-1: all)
inline constexpr unsigned kMarkerGet = 2046;        // wParam the line: its mask
inline constexpr unsigned kMarkerNext = 2047;       // wParam the first line, lParam a mask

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
inline constexpr unsigned kStyleGetFore = 2481;
inline constexpr unsigned kStyleGetBack = 2482;
inline constexpr unsigned kStyleGetSize = 2485;
inline constexpr unsigned kStyleGetFont = 2486;    // lParam 0 gives the length
inline constexpr unsigned kGetStyleBits = 2091;
inline constexpr unsigned kGetCaretLineVisible = 2095;
inline constexpr unsigned kGetCaretLineBack = 2097;
inline constexpr unsigned kGetTabWidth = 2121;
inline constexpr unsigned kGetIndentationGuides = 2133;
inline constexpr unsigned kGetMarginTypeN = 2241;
inline constexpr unsigned kGetMarginWidthN = 2243;
inline constexpr unsigned kGetMarginMaskN = 2245;
inline constexpr unsigned kGetMarginCursorN = 2249;

// The view, in the window's pixels: answered by the window only (an EditorCore alone has no
// pixels and answers 0).
inline constexpr unsigned kPositionFromPoint = 2022;   // wParam x, lParam y
inline constexpr unsigned kGetFirstVisibleLine = 2152;
inline constexpr unsigned kPointXFromPosition = 2164;  // lParam the position
inline constexpr unsigned kPointYFromPosition = 2165;  // lParam the position: the top of its line
inline constexpr unsigned kTextHeight = 2279;          // wParam the line

// Lexer.
inline constexpr unsigned kSetLexer = 4001;
inline constexpr unsigned kSetProperty = 4004;     // wParam key, lParam value, both zero-terminated
inline constexpr unsigned kSetKeywords = 4005;     // wParam list number, lParam the words
inline constexpr unsigned kGetLexer = 4002;
inline constexpr unsigned kGetProperty = 4008;     // wParam key, lParam buffer (0 gives the length)

// Values.
inline constexpr int kEolCrLf = 0;                 // SC_EOL_CRLF
inline constexpr int kEolCr = 1;                   // SC_EOL_CR
inline constexpr int kEolLf = 2;                   // SC_EOL_LF
inline constexpr int kCodePageUtf8 = 65001;        // SC_CP_UTF8
inline constexpr int kLexerContainer = 0;          // SCLEX_CONTAINER: no styling of our own
inline constexpr int kLexerVb = 8;                 // SCLEX_VB
inline constexpr int kLexerVbScript = 28;          // SCLEX_VBSCRIPT
inline constexpr int kIndentGuidesNone = 0;        // SC_IV_NONE
inline constexpr int kMarginSymbol = 0;            // SC_MARGIN_SYMBOL
inline constexpr int kMarginNumber = 1;            // SC_MARGIN_NUMBER
inline constexpr int kMaxMargin = 4;               // SC_MAX_MARGIN: margins 0 to 4
inline constexpr int kCursorNormal = -1;           // SC_CURSORNORMAL
inline constexpr int kCursorArrow = 2;             // SC_CURSORARROW
inline constexpr int kCursorReverseArrow = 7;      // SC_CURSORREVERSEARROW
inline constexpr int kMarkCircle = 0;              // SC_MARK_CIRCLE
inline constexpr int kMarkBackground = 22;         // SC_MARK_BACKGROUND: the line's background
inline constexpr int kMarkerMax = 31;              // MARKER_MAX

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
inline constexpr int kStyleVbKeyword3 = 11;
inline constexpr int kStyleVbKeyword4 = 12;
inline constexpr int kStyleDefault = 32;
inline constexpr int kStyleLineNumber = 33;
inline constexpr int kStyleBraceLight = 34;
inline constexpr int kStyleIndentGuide = 37;

}  // namespace lingqiao::sci
