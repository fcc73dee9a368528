// A DLL loaded from a byte buffer: mapped into a region of its own, relocated, linked to its
// imports and attached, without the system loader and without a file. The program keeps one,
// g_skinModule, for its skin library.
//
// Both image formats load by the same steps: PE32 (32-bit) and PE32+ (64-bit), each into a
// space that runs code of its width. Every read of the buffer and every read or write of the
// region is bounded, so a hostile image fails to load rather than touching other memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "skin/address_space.h"

namespace lingqiao {

class MemoryModule {
 public:
  // Nothing loaded yet. The space must outlive every copy of the object.
  explicit MemoryModule(AddressSpace& space) : space_(&space) {}
  // Destroying the object does not unload its image: the image stays mapped and attached
  // until Free or the end of the process. A copy refers to the same image; nothing counts
  // the references.
  virtual ~MemoryModule() = default;
  MemoryModule(const MemoryModule&) = default;
  MemoryModule& operator=(const MemoryModule&) = default;

  // Loads the DLL held in `image` (a whole file). An image loaded already is freed first.
  // An image cut short (a section's raw data or a table the loader reads beyond the buffer)
  // and one whose sections, relocations or imports would be written over its own headers
  // are refused before any of its code runs, with nothing left reserved.
  // `resolver`, when not 0, is code that the space calls for each import with the library's
  // name, the function's name (an ordinal as its decimal text) and `userValue`, each as the
  // address of a zero-terminated text or the value itself; it answers the function's address
  // or 0 to let the system's libraries answer. True when the image is loaded.
  virtual bool Load(std::span<const std::uint8_t> image, Address resolver = 0, Address userValue = 0);
  // Detaches and releases the image. True when nothing is loaded afterwards (also when
  // nothing was); false, with the image kept, when its headers in memory no longer check out.
  // Loading never writes over them, so only the image's own code could have changed them;
  // detaching needs the entry point they give, and code released without being detached
  // would leave whatever it hooked into the process (a skin hooks every window) pointing at
  // freed memory. Kept, the region costs only its bytes until the process ends.
  virtual bool Free();
  // The address of an export by exact name, or by ordinal when `name` is the decimal text of
  // an integer ("12", "-3"; not "012" or "12abc"). 0 when nothing is loaded or there is none.
  virtual Address GetProc(std::string_view name) const;
  // The image's entry point: 0 when nothing is loaded.
  virtual Address GetEntryPoint() const;
  // The loaded image's first byte: 0 when nothing is loaded.
  virtual Address GetBase() const { return base_; }

  // Calls `function` with up to ten arguments (the rest 0) and returns its result. The
  // callee may take fewer arguments and may follow stdcall or cdecl: the caller's stack is
  // restored either way.
  Address CallAddress(Address function, Address a1 = 0, Address a2 = 0, Address a3 = 0,
                      Address a4 = 0, Address a5 = 0, Address a6 = 0, Address a7 = 0,
                      Address a8 = 0, Address a9 = 0, Address a10 = 0) const;

  AddressSpace& space() const { return *space_; }

 private:
  AddressSpace* space_;
  Address base_ = 0;
  // The region's length. Not in the headers: sections may reach past SizeOfImage.
  std::size_t size_ = 0;
};

// The steps of loading and unloading, over any space (memory_module_load.cpp,
// memory_module_links.cpp, memory_module_exports.cpp).
namespace module_image {

// Refusal limit for a region: far above any image this program carries, far below what a
// hostile SizeOfImage could make the process commit.
inline constexpr std::uint64_t kMaxRegionSize = 256ull << 20;

struct Loaded {
  Address base = 0;
  std::size_t size = 0;
};

// Maps, relocates, links and attaches; {0, 0} on any failure, with nothing left reserved
// and, for an image cut short or one that would write over its headers, nothing called.
Loaded LoadImage(AddressSpace& space, std::span<const std::uint8_t> image, Address resolver,
                 Address userValue);
// Detaches (a DLL with an entry point) and releases. False, releasing nothing, when the
// headers in the region do not check out.
bool UnloadImage(AddressSpace& space, Address base, std::size_t size);
// The export's address, or 0.
Address FindExport(AddressSpace& space, Address base, std::size_t size, std::string_view name);

}  // namespace module_image

}  // namespace lingqiao
