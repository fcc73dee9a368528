// PNG decoding with libpng. Its errors come back by longjmp into DecodePngPixels, so nothing
// between the setjmp and libpng's calls owns memory of its own: the rows are read one at a
// time straight into the picture. The end of the file is not read: a picture whose rows are
// all there is whole, with or without its closing chunk, as WIC also takes it.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/png_decoder.h"

namespace lingqiao::detail {
namespace {

struct Source {
  std::string_view bytes;
  size_t at = 0;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->bytes.size() - source->at) png_error(png, "cut short");
  std::memcpy(out, source->bytes.data() + source->at, count);
  source->at += count;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings (an unknown ancillary chunk, say) leave the picture usable and print nothing.
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

bool DecodePngPixels(std::string_view bytes, PngImage& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Source source{bytes, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFromSource);
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_read_info(png, info);
  // Everything to 8-bit RGBA: palettes and small grey depths expanded, tRNS to alpha, 16 bits
  // to their high byte, grey to three equal channels, an opaque alpha where the file has none.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected row size");
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.assign(size_t{width} * height * 4, 0);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, image.rgba.data() + size_t{y} * width * 4, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace lingqiao::detail
