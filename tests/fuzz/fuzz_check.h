// What the fuzz targets share: a check that stops the run on a broken property (libFuzzer
// then keeps the input), and a cursor that takes the pieces of one input apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                     \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

namespace lingqiao::fuzz {

// Reads an input front to back. Pieces end at a given byte (so that seeds made from real
// texts stay readable), numbers are single bytes; past the end everything is empty or 0.
class InputCursor {
 public:
  InputCursor(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The bytes up to the next `end` (which is dropped), or the rest.
  std::string_view Piece(char end) {
    const std::size_t at = rest_.find(end);
    const std::string_view piece = rest_.substr(0, at);
    rest_ = at == std::string_view::npos ? std::string_view() : rest_.substr(at + 1);
    return piece;
  }
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const std::uint8_t b = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view Rest() {
    const std::string_view all = rest_;
    rest_ = {};
    return all;
  }
  bool Empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace lingqiao::fuzz
