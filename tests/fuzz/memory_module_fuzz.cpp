// The in-memory module loader over any buffer, in a simulated address space of 32 or 64 bits
// whose libraries export every name asked for (so that images get past their imports). A
// load either fails with nothing left reserved or succeeds, and then its exports are looked
// up and the image freed, leaving nothing reserved. An input is a byte of options and the
// image.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "simulated_address_space.h"
#include "skin/memory_module.h"

using namespace lingqiao;

namespace {

class AnyLibrarySpace final : public AddressSpace {
 public:
  explicit AnyLibrarySpace(int bits) : inner_(bits) {}

  int PointerBits() const override { return inner_.PointerBits(); }
  // Images larger than this find no room, as in a crowded process: the refusal is a path of
  // its own, and a large region costs every input its zero-filling and, since a fuzzed export
  // table may name as many entries as the region holds, every GetProc a walk over all of them.
  Address Allocate(Address preferred, std::size_t size) override {
    return size > kMostBytes ? 0 : inner_.Allocate(preferred, size);
  }
  bool Release(Address base) override { return inner_.Release(base); }
  std::uint8_t* Memory(Address base, std::size_t size) override { return inner_.Memory(base, size); }
  Address OpenLibrary(const char* name) override {
    return 0x60000000ull + (std::hash<std::string>()(name) & 0xFFFF) * 0x10000;
  }
  Address LibraryFunction(Address library, const char* name) override {
    return library + 0x1000 + (std::hash<std::string>()(name) & 0xFFF);
  }
  Address LibraryFunctionByOrdinal(Address library, std::uint16_t ordinal) override {
    return library + 0x2000 + ordinal;
  }
  Address HostAddress(const void* bytes, std::size_t length) override { return inner_.HostAddress(bytes, length); }
  // No code runs: every call (the entry point, a resolver) answers 1.
  Address Call(Address function, const CallArguments& arguments) override { return inner_.Call(function, arguments); }

  std::size_t LiveRegions() const { return inner_.LiveRegions(); }

 private:
  static constexpr std::size_t kMostBytes = 128 << 10;  // the skin library needs 53,248
  testing::SimulatedAddressSpace inner_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::span<const std::uint8_t> image(data + 1, size - 1);
  AnyLibrarySpace space(options & 1 ? 64 : 32);
  MemoryModule module(space);
  const Address resolver = options & 2 ? 0x50001000 : 0;
  if (!module.Load(image, resolver, 7)) {
    FUZZ_CHECK(space.LiveRegions() == 0);
    FUZZ_CHECK(module.GetBase() == 0 && module.GetEntryPoint() == 0);
    return 0;
  }
  FUZZ_CHECK(space.LiveRegions() == 1 && module.GetBase() != 0);
  for (const char* name : {"SkinH_AttachRes", "SkinH_SetAero", "SkinH_AdjustAero", "1", "2", "-1", "65535", ""})
    module.GetProc(name);
  module.GetEntryPoint();
  // An image whose sections or relocations wrote over its own headers is refused by Free and
  // kept whole, as documented; any other is released.
  if (module.Free()) {
    FUZZ_CHECK(space.LiveRegions() == 0);
  } else {
    FUZZ_CHECK(space.LiveRegions() == 1 && module.GetBase() != 0);
  }
  return 0;
}
