// The in-memory module loader over any buffer, in a simulated address space of 32 or 64 bits
// whose libraries export everything asked for (so that images get past their imports) and
// whose calls all answer 1. A load either fails with nothing left reserved and no code of the
// image called, or succeeds; then the buffer held every section's raw data, the headers in
// the region are the buffer's own, the entry point was called once to attach, and the image
// frees, leaving nothing reserved. An input is a byte of options and the image.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "simulated_address_space.h"
#include "skin/image_headers.h"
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
  // Calls into a region: the image's entry point, which would run its code.
  std::size_t EntryCalls() const { return inner_.CallsIntoRegions(); }

 private:
  static constexpr std::size_t kMostBytes = 128 << 10;  // the skin library needs 53,248
  testing::SimulatedAddressSpace inner_;
};

// What a loaded image must have had, read from the buffer apart from the loader: the raw
// data of every section that has any, inside the buffer.
bool RawDataInside(std::span<const std::uint8_t> image, const pe::ImageHeaders& h) {
  const pe::Bytes bytes(image.data(), image.size());
  for (int i = 0; i < h.numberOfSections; ++i) {
    const std::uint64_t at = h.SectionTableOffset() + std::uint64_t(pe::kSectionHeaderSize) * i;
    std::uint32_t rawSize = 0, rawPointer = 0;
    if (!bytes.Read(at + pe::kSectionSizeOfRawData, &rawSize) || !bytes.Read(at + pe::kSectionPointerToRawData, &rawPointer)) {
      return false;
    }
    if (rawSize > 0 && std::uint64_t(rawPointer) + rawSize > image.size()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::span<const std::uint8_t> image(data + 1, size - 1);
  AnyLibrarySpace space(options & 1 ? 64 : 32);
  MemoryModule module(space);
  // Above every region the space gives, so that a call to it is never taken for the image's.
  const Address resolver = options & 2 ? (options & 1 ? 0x7FFD00001000ull : 0x7E001000) : 0;
  if (!module.Load(image, resolver, 7)) {
    // Every call answers 1, so no load fails at its entry point: whatever refused it did so
    // before the image's code would have run.
    FUZZ_CHECK(space.EntryCalls() == 0);
    FUZZ_CHECK(space.LiveRegions() == 0);
    FUZZ_CHECK(module.GetBase() == 0 && module.GetEntryPoint() == 0);
    return 0;
  }
  FUZZ_CHECK(space.LiveRegions() == 1 && module.GetBase() != 0);
  pe::ImageHeaders h;
  FUZZ_CHECK(pe::ReadImageHeaders(pe::Bytes(image.data(), image.size()), &h));
  FUZZ_CHECK(RawDataInside(image, h));
  const std::uint8_t* region = space.Memory(module.GetBase(), std::size_t(h.HeadersEnd()));
  FUZZ_CHECK(region != nullptr && std::equal(region, region + h.HeadersEnd(), image.data()));
  FUZZ_CHECK(space.EntryCalls() == (h.IsDll() && h.entryPoint != 0 ? 1u : 0u));
  for (const char* name : {"SkinH_AttachRes", "SkinH_SetAero", "SkinH_AdjustAero", "1", "2", "-1", "65535", ""})
    module.GetProc(name);
  module.GetEntryPoint();
  // Loading wrote nothing over the headers and no code of the image ran to change them, so
  // the image is detached and released.
  FUZZ_CHECK(module.Free());
  FUZZ_CHECK(space.LiveRegions() == 0);
  return 0;
}
