// Shared pieces of the loader's tests: a small DLL to start from, and reading the region.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>

#include "pe_writer.h"
#include "simulated_address_space.h"
#include "skin/memory_module.h"

namespace lingqiao::testing {

// A DLL with a code section (its entry point 0x10 into it) and a data section of 0x200
// bytes, at the preferred address 0x10000000 (PE32) or 0x180000000 (PE32+).
struct SmallDll {
  explicit SmallDll(int bits) : bits(bits), writer(bits) {
    if (bits == 64) writer.imageBase = 0x180000000ull;
    text = writer.AddSection(".text", std::vector<std::uint8_t>(0x40, 0xC3));
    data = writer.AddSection(".data", std::vector<std::uint8_t>(0x200, 0));
    writer.entryPoint = text + 0x10;
  }
  int bits;
  PeWriter writer;
  std::uint32_t text = 0, data = 0;
};

inline std::span<const std::uint8_t> Bytes(const PeFile& file) { return file.bytes; }

inline std::optional<std::uint64_t> ReadValue(const SimulatedAddressSpace& space, Address at, int width) {
  const auto bytes = space.ReadBytes(at, width);
  if (!bytes) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint64_t((*bytes)[i]) << (8 * i);
  return value;
}

// The calls made to the entry point of the module at `base`.
inline std::vector<CallArguments> EntryCalls(const SimulatedAddressSpace& space, Address entry) {
  std::vector<CallArguments> calls;
  for (const auto& call : space.calls()) {
    if (call.function == entry) calls.push_back(call.arguments);
  }
  return calls;
}

inline CallArguments Args(Address a1, Address a2, Address a3) { return {a1, a2, a3, 0, 0, 0, 0, 0, 0, 0}; }

}  // namespace lingqiao::testing
