// Drawing the editor with GDI: each style in its font, size and colours, the margins with
// the line numbers, the selection, the caret line and the lines a marker colours. Only the lines on screen are laid out
// and drawn.
#include <algorithm>
#include <string>

#include "text/encoding.h"
#include "ui/editor/editor_view_win32.h"

namespace lingqiao::editor {
namespace {

constexpr COLORREF kSelectionBack = RGB(173, 214, 255);
constexpr COLORREF kSelectionBackUnfocused = RGB(214, 214, 214);
// Lexer styles, the default style and the line numbers decide how tall a line is.
constexpr int kMeasuredStyles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, sci::kStyleDefault, sci::kStyleLineNumber};

COLORREF Gdi(Colour colour) { return static_cast<COLORREF>(colour & 0xFFFFFF); }  // the same byte order

void Fill(HDC dc, const RECT& area, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

const EditorView::StyleFont& EditorView::FontOf(int style) {
  int& index = styleFont_[static_cast<uint8_t>(style)];
  if (index >= 0) return fonts_[static_cast<size_t>(index)];
  const EditorLooks& looks = core_.looks();
  const std::u16string face = Utf8ToUtf16(looks.Font(style));
  const int size = looks.Size(style);
  for (size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i].face == face && fonts_[i].size == size) {
      index = static_cast<int>(i);
      return fonts_[i];
    }
  }
  LOGFONTW logical{};
  HDC screen = GetDC(nullptr);
  logical.lfHeight = -MulDiv(size, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  logical.lfWeight = FW_NORMAL;
  logical.lfCharSet = DEFAULT_CHARSET;
  logical.lfQuality = DEFAULT_QUALITY;
  face.copy(reinterpret_cast<char16_t*>(logical.lfFaceName), LF_FACESIZE - 1);
  StyleFont font;
  font.face = face;
  font.size = size;
  font.font = CreateFontIndirectW(&logical);
  if (!font.font) font.font = CreateFontW(logical.lfHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"");
  HGDIOBJ old = SelectObject(measureDc_, font.font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(measureDc_, &metrics);
  SelectObject(measureDc_, old);
  font.ascent = metrics.tmAscent;
  font.descent = metrics.tmDescent;
  fonts_.push_back(std::move(font));
  index = static_cast<int>(fonts_.size() - 1);
  return fonts_.back();
}

void EditorView::ForgetStyleFonts() { styleFont_.fill(-1); }

void EditorView::MeasureLines() {
  int ascent = 1, descent = 0;
  for (int style : kMeasuredStyles) {
    ascent = std::max(ascent, FontOf(style).ascent);
    descent = std::max(descent, FontOf(style).descent);
  }
  maxAscent_ = ascent;
  lineHeight_ = ascent + descent;
  SIZE space{};
  HGDIOBJ old = SelectObject(measureDc_, FontOf(sci::kStyleDefault).font);
  GetTextExtentPoint32W(measureDc_, L" ", 1, &space);
  SelectObject(measureDc_, old);
  spaceWidth_ = std::max<int>(1, space.cx);
  if (caretCreated_) {
    DestroyCaret();
    caretCreated_ = CreateCaret(hwnd_, nullptr, kCaretWidth, lineHeight_) != FALSE;
    if (caretCreated_) ShowCaret(hwnd_);
  }
}

// Runs break where the style changes and around tabs, which jump to the next tab stop.
EditorView::LineLayout EditorView::Layout(size_t line) {
  const Document& doc = core_.document();
  LineLayout layout;
  layout.start = doc.LineStart(line);
  const size_t end = doc.LineEnd(line);
  std::string bytes(end - layout.start, '\0');
  std::vector<uint8_t> styles(bytes.size());
  doc.CopyText(layout.start, end, bytes.data());
  doc.CopyStyles(layout.start, end, styles.data());
  layout.offsets.push_back(0);
  layout.xs.push_back(0);
  const int tabStop = std::max(1, core_.looks().tabWidth) * spaceWidth_;
  std::vector<int> extents;
  size_t i = 0;
  while (i < bytes.size()) {
    const int style = styles[i];
    if (bytes[i] == '\t') {
      const int x = layout.xs.back();
      layout.offsets.push_back(++i);
      layout.xs.push_back((x / tabStop + 1) * tabStop);
      continue;
    }
    LineLayout::Run run;
    run.style = style;
    run.x = layout.xs.back();
    std::vector<size_t> unitEnds, byteEnds;  // after each character of the run
    while (i < bytes.size() && styles[i] == style && bytes[i] != '\t') {
      size_t length = 1;
      const char32_t c = DecodeUtf8At(bytes, i, &length);
      AppendUtf16(run.text, c);
      i += length;
      unitEnds.push_back(run.text.size());
      byteEnds.push_back(i);
    }
    extents.assign(run.text.size(), 0);
    SIZE size{};
    HGDIOBJ old = SelectObject(measureDc_, FontOf(style).font);
    GetTextExtentExPointW(measureDc_, Wide(run.text), static_cast<int>(run.text.size()), 0, nullptr,
                          extents.data(), &size);
    SelectObject(measureDc_, old);
    for (size_t k = 0; k < unitEnds.size(); ++k) {
      layout.offsets.push_back(byteEnds[k]);
      layout.xs.push_back(run.x + extents[unitEnds[k] - 1]);
    }
    layout.runs.push_back(std::move(run));
  }
  return layout;
}

int EditorView::XOfPosition(size_t position) {
  const Document& doc = core_.document();
  const LineLayout layout = Layout(doc.LineFromPosition(position));
  const size_t offset = position - layout.start;
  auto it = std::lower_bound(layout.offsets.begin(), layout.offsets.end(), offset);
  if (it == layout.offsets.end()) return layout.Width();
  return layout.xs[static_cast<size_t>(it - layout.offsets.begin())];
}

size_t EditorView::PositionAtX(size_t line, int x) {
  const LineLayout layout = Layout(line);
  size_t k = 0;
  while (k + 1 < layout.xs.size() && x >= (layout.xs[k] + layout.xs[k + 1] + 1) / 2) ++k;
  return layout.start + layout.offsets[k];
}

size_t EditorView::LinesPerPage() { return std::max<size_t>(1, LinesOnScreen() - 1); }

// A number margin is as wide as it was set, or wider when the line numbers need more digits.
int EditorView::MarginWidth(int margin) {
  const MarginLook& look = core_.looks().Margin(margin);
  if (look.type != sci::kMarginNumber || look.width == 0) return look.width;
  const std::wstring nines(std::to_wstring(core_.document().LineCount()).size(), L'9');
  SIZE size{};
  HGDIOBJ old = SelectObject(measureDc_, FontOf(sci::kStyleLineNumber).font);
  GetTextExtentPoint32W(measureDc_, nines.c_str(), static_cast<int>(nines.size()), &size);
  SelectObject(measureDc_, old);
  return std::max(look.width, static_cast<int>(size.cx) + 6);
}

int EditorView::MarginsWidth() {
  int width = 0;
  for (int m = 0; m < EditorLooks::kMargins; ++m) width += MarginWidth(m);
  return width;
}

void EditorView::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd_, &paint);
  RECT client;
  GetClientRect(hwnd_, &client);
  PaintTo(dc, client);
  EndPaint(hwnd_, &paint);
}

// Drawn into a bitmap first and copied at once, so nothing flickers while typing.
void EditorView::PaintTo(HDC target, const RECT& area) {
  if (area.right <= 0 || area.bottom <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, area.right, area.bottom);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  SetBkMode(dc, TRANSPARENT);
  Fill(dc, area, Gdi(core_.looks().Back(sci::kStyleDefault)));
  const size_t lines = core_.document().LineCount();
  for (size_t line = topLine_, y = 0; line < lines && static_cast<long>(y) < area.bottom; ++line, y += lineHeight_) {
    PaintLine(dc, line, static_cast<int>(y), area.right);
  }
  PaintMargins(dc, area);
  BitBlt(target, 0, 0, area.right, area.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void EditorView::PaintLine(HDC dc, size_t line, int y, int right) {
  const EditorLooks& looks = core_.looks();
  const Document& doc = core_.document();
  const LineLayout layout = Layout(line);
  scrollWidth_ = std::max(scrollWidth_, layout.Width() + spaceWidth_);
  const int left = TextLeft();
  const int origin = left - xOffset_;
  const size_t caretLine = doc.LineFromPosition(core_.selection().caret);
  // A marker's background (the check's error line) shows over the caret line's.
  Colour back = looks.caretLineVisible && line == caretLine ? looks.caretLineBack : looks.Back(sci::kStyleDefault);
  looks.MarkedBackground(doc.Markers(line), back);
  Fill(dc, {left, y, right, y + lineHeight_}, Gdi(back));
  for (const LineLayout::Run& run : layout.runs) {
    if (looks.Back(run.style) == looks.Back(sci::kStyleDefault)) continue;
    SIZE size{};
    HGDIOBJ old = SelectObject(dc, FontOf(run.style).font);
    GetTextExtentPoint32W(dc, Wide(run.text), static_cast<int>(run.text.size()), &size);
    SelectObject(dc, old);
    Fill(dc, {origin + run.x, y, origin + run.x + size.cx, y + lineHeight_}, Gdi(looks.Back(run.style)));
  }
  // The selection, with a space's width past the line end when it takes the line end too.
  const Selection& selection = core_.selection();
  const size_t lineEnd = doc.LineEnd(line);
  const size_t nextStart = doc.LineStart(line + 1);
  if (!selection.Empty() && selection.Start() <= lineEnd && selection.End() >= layout.start) {
    auto xAt = [&](size_t pos) {
      auto it = std::lower_bound(layout.offsets.begin(), layout.offsets.end(), pos - layout.start);
      return it == layout.offsets.end() ? layout.Width() : layout.xs[static_cast<size_t>(it - layout.offsets.begin())];
    };
    const int from = xAt(std::max(selection.Start(), layout.start));
    int to = xAt(std::min(selection.End(), lineEnd));
    if (selection.End() > lineEnd && nextStart > lineEnd) to += spaceWidth_;
    if (to > from) {
      Fill(dc, {origin + from, y, origin + to, y + lineHeight_}, focused_ ? kSelectionBack : kSelectionBackUnfocused);
    }
  }
  const RECT clip{left, y, right, y + lineHeight_};
  for (const LineLayout::Run& run : layout.runs) {
    const StyleFont& font = FontOf(run.style);
    HGDIOBJ old = SelectObject(dc, font.font);
    SetTextColor(dc, Gdi(looks.Fore(run.style)));
    ExtTextOutW(dc, origin + run.x, y + maxAscent_ - font.ascent, ETO_CLIPPED, &clip, Wide(run.text),
                static_cast<UINT>(run.text.size()), nullptr);
    SelectObject(dc, old);
  }
}

void EditorView::PaintMargins(HDC dc, const RECT& area) {
  const EditorLooks& looks = core_.looks();
  const StyleFont& font = FontOf(sci::kStyleLineNumber);
  int x = 0;
  for (int m = 0; m < EditorLooks::kMargins; ++m) {
    const int width = MarginWidth(m);
    if (width == 0) continue;
    const RECT margin{x, 0, x + width, area.bottom};
    Fill(dc, margin, Gdi(looks.Back(sci::kStyleLineNumber)));
    if (looks.Margin(m).type == sci::kMarginNumber) {
      HGDIOBJ old = SelectObject(dc, font.font);
      SetTextColor(dc, Gdi(looks.Fore(sci::kStyleLineNumber)));
      SetTextAlign(dc, TA_RIGHT | TA_TOP);
      const size_t lines = core_.document().LineCount();
      for (size_t line = topLine_, y = 0; line < lines && static_cast<long>(y) < area.bottom; ++line, y += lineHeight_) {
        const std::wstring number = std::to_wstring(line + 1);
        ExtTextOutW(dc, x + width - 3, static_cast<int>(y) + maxAscent_ - font.ascent, ETO_CLIPPED, &margin,
                    number.c_str(), static_cast<UINT>(number.size()), nullptr);
      }
      SetTextAlign(dc, TA_LEFT | TA_TOP);
      SelectObject(dc, old);
    }
    x += width;
  }
  // The gap between the margins and the text takes the text's background.
  Fill(dc, {x, 0, std::min<LONG>(x + kTextGap, area.right), area.bottom}, Gdi(looks.Back(sci::kStyleDefault)));
}

}  // namespace lingqiao::editor
