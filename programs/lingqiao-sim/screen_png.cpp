/*
 * Draws a Scene into a 720 by 1280 Canvas and turns the result into bytes, either as a PNG through
 * libpng or as a raw header followed by RGBA pixels. DrawScreen paints in layers: the background
 * for the front page's kind, each element of Elements in order, and the status bar. While the
 * popup shows, it then adds a half-dark veil with the popup's elements on top. DrawElement picks
 * each element's look from its style, and all text goes through LabelFont's Measure and Draw.
 */
#include "screen_png.h"

#include <png.h>

#include <algorithm>

#include "utf8_text.h"

namespace lingqiao::sim {
namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kTextDark = 0x212121;
constexpr uint32_t kTextGrey = 0x9e9e9e;
constexpr uint32_t kDivider = 0xe0e0e0;
constexpr uint32_t kAccent = 0x1e88e5;
constexpr uint32_t kTitleBar = 0x3f51b5;

void DrawCentredText(Canvas& canvas, const LabelFont& font, const std::string& text, Rect box,
                     int size, uint32_t colour) {
  const int width = font.Measure(text, size);
  // Text wider than the box starts at the box's left edge rather than at a negative offset.
  const int x = box.left + std::max(0, (box.right - box.left - width) / 2);
  font.Draw(canvas, text, x, box, size, colour);
}

void DrawIcon(Canvas& canvas, const LabelFont& font, const Element& e) {
  const int centre = (e.bounds.left + e.bounds.right) / 2;
  // A 112-pixel square centred in the cell, starting 12 pixels below its top.
  const Rect square{centre - 56, e.bounds.top + 12, centre + 56, e.bounds.top + 124};
  // The same square in a dark colour, moved 3 right and 5 down, is drawn first, so the icon covers
  // all of it but the offset edge, which shows as a shadow.
  canvas.FillRounded(Rect{square.left + 3, square.top + 5, square.right + 3, square.bottom + 5}, 26,
                     0x0d2538);
  canvas.FillRounded(square, 26, e.colour);
  // The label's first character large on the icon, as a stand-in for artwork.
  if (const std::size_t first = Utf8SequenceLength(e.text); first > 0) {
    DrawCentredText(canvas, font, e.text.substr(0, first), square, 60, kWhite);
  }
  // The label takes the cell's band from 132 pixels below its top, which is 58 pixels for a
  // 190-high cell.
  DrawCentredText(canvas, font, e.text, Rect{e.bounds.left, e.bounds.top + 132, e.bounds.right, e.bounds.bottom},
                  28, kWhite);
}

void DrawElement(Canvas& canvas, const LabelFont& font, const Element& e) {
  switch (e.style) {
    case ElementStyle::kIcon:
      DrawIcon(canvas, font, e);
      break;
    case ElementStyle::kTitle:
      font.Draw(canvas, e.text, e.bounds.left, e.bounds, 40, kWhite);
      break;
    case ElementStyle::kListItem:
      font.Draw(canvas, e.text, e.bounds.left + 40, e.bounds, 34, kTextDark);
      canvas.Fill(Rect{e.bounds.left + 40, e.bounds.bottom - 2, e.bounds.right, e.bounds.bottom}, kDivider);
      break;
    case ElementStyle::kEditField: {
      canvas.FillRounded(e.bounds, 10, kWhite);
      if (e.focused) canvas.Fill(Rect{e.bounds.left + 8, e.bounds.bottom - 6, e.bounds.right - 8, e.bounds.bottom - 2}, kAccent);
      const Rect inner{e.bounds.left + 20, e.bounds.top, e.bounds.right - 20, e.bounds.bottom};
      const bool empty = e.text.empty();
      font.Draw(canvas, empty ? e.hint : e.text, inner.left, inner, 32, empty ? kTextGrey : kTextDark);
      if (e.focused) {
        // The caret sits 2 pixels after the text, its offset capped at the inner width less 4. In
        // the browser's field, whose inner area is 36..540, a long text puts it at 538.
        const int caret = inner.left + (empty ? 0 : std::min(font.Measure(e.text, 32), inner.right - inner.left - 4)) + 2;
        canvas.Fill(Rect{caret, e.bounds.top + 20, caret + 3, e.bounds.bottom - 20}, kAccent);
      }
      break;
    }
    case ElementStyle::kButton:
      canvas.FillRounded(e.bounds, 10, e.ownColour ? e.colour : kAccent);
      DrawCentredText(canvas, font, e.text, e.bounds, 32, kWhite);
      break;
    case ElementStyle::kBodyText:
      DrawCentredText(canvas, font, e.text, e.bounds, 36, kTextDark);
      break;
    case ElementStyle::kDialog:
      canvas.FillRounded(e.bounds, 16, kWhite);
      break;
  }
}

void DrawBackground(Canvas& canvas, PageKind kind) {
  // This is the same band, 40 to 152, that scene.cpp uses for its title bar, so titles land on it.
  const Rect bar{0, kStatusBarHeight, kScreenWidth, 152};
  switch (kind) {
    case PageKind::kHome:
      // The home gradient covers the status bar's rows too; DrawStatusBar paints over them later.
      canvas.FillGradient(Rect{0, 0, kScreenWidth, kScreenHeight}, 0x16324f, 0x2a7f8f);
      return;
    case PageKind::kBrowser:
      canvas.Fill(bar, 0xeceff1);
      canvas.Fill(Rect{0, bar.bottom, kScreenWidth, bar.bottom + 2}, kDivider);
      return;
    case PageKind::kSettings:
    case PageKind::kContacts:
    case PageKind::kApp:
      canvas.Fill(bar, kTitleBar);
      return;
  }
}

void DrawStatusBar(Canvas& canvas, const LabelFont& font, PageKind kind) {
  const Rect bar{0, 0, kScreenWidth, kStatusBarHeight};
  canvas.Fill(bar, kind == PageKind::kHome ? 0x0f2438 : 0x283593);
  // A fixed clock keeps screenshots comparable from one run to the next.
  const int width = font.Measure("12:00", 26);
  font.Draw(canvas, "12:00", kScreenWidth - 24 - width, bar, 26, kWhite);
  canvas.Fill(Rect{kScreenWidth - 150, 12, kScreenWidth - 124, 28}, kWhite);  // battery
  // The battery's tip is 3 wide and 6 high at the body's right end, centred on the body's rows
  // 12..28.
  canvas.Fill(Rect{kScreenWidth - 124, 17, kScreenWidth - 121, 23}, kWhite);
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the string that png_set_write_fn registers in EncodePng, so every chunk
  // libpng writes is appended to that string.
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Output goes to a string in memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

}  // namespace

Canvas DrawScreen(const Scene& scene, const PackageList& packages, const LabelFont& font) {
  Canvas canvas(kScreenWidth, kScreenHeight, 0xfafafa);
  const PageKind kind = scene.Current().kind;
  DrawBackground(canvas, kind);
  for (const Element& e : scene.Elements(packages)) DrawElement(canvas, font, e);
  // The status bar comes after the elements, so nothing drawn for the page covers it.
  DrawStatusBar(canvas, font, kind);
  // A popup dims everything under it, as a dialog's window does.
  const std::vector<Element> popup = scene.PopupElements();
  if (!popup.empty()) {
    for (int y = 0; y < canvas.Height(); ++y) {
      // Coverage 128 of black brings each channel to about half its value; white becomes 127.
      for (int x = 0; x < canvas.Width(); ++x) canvas.Blend(x, y, 0x000000, 128);
    }
  }
  // Popup elements are drawn after the veil, so they keep full brightness.
  for (const Element& e : popup) DrawElement(canvas, font, e);
  return canvas;
}

std::string EncodePng(const Canvas& canvas) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  // On an error during the calls below, libpng jumps back to this setjmp. The write struct is then
  // freed and an empty string returned, the same result as a failed create above.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
    return std::string();
  }
  png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
  // The screen is flat colour: fast deflate with the Sub filter is small and cheap enough.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()),
               static_cast<png_uint_32>(canvas.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(canvas.Width()) * 3;
  for (int y = 0; y < canvas.Height(); ++y) {
    // libpng's row parameter is not const, hence the cast. Each row is width * 3 bytes, matching
    // the 8-bit RGB that IHDR declares.
    png_write_row(png, const_cast<png_bytep>(canvas.Rgb().data() + stride * y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string EncodeRawScreen(const Canvas& canvas) {
  std::string out;
  // Writes a 32-bit value as four bytes, lowest first, whatever the host's byte order.
  auto put = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(static_cast<uint32_t>(canvas.Width()));
  put(static_cast<uint32_t>(canvas.Height()));
  // The third header word is 1, so the pixels start 12 bytes in.
  put(1);
  // Sized once and written in place: a screen is some 3.7 MB, and a byte at a time through
  // push_back made each raw screencap cost more than drawing it.
  const std::vector<uint8_t>& rgb = canvas.Rgb();
  const std::size_t header = out.size();
  // Each pixel takes four bytes for its three of RGB: 720 by 1280 pixels give 3,686,400 bytes
  // after the 12-byte header.
  out.resize(header + rgb.size() / 3 * 4);
  char* pixel = out.data() + header;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3, pixel += 4) {
    pixel[0] = static_cast<char>(rgb[i]);
    pixel[1] = static_cast<char>(rgb[i + 1]);
    pixel[2] = static_cast<char>(rgb[i + 2]);
    // Alpha is always opaque.
    pixel[3] = static_cast<char>(0xff);
  }
  return out;
}

}  // namespace lingqiao::sim
