// Where a module loaded from memory lives and how its code is reached: memory for the image,
// the system's libraries and the calls into code. The process's own space
// (ProcessAddressSpace, Windows only) does this with VirtualAlloc, LoadLibraryA,
// GetProcAddress and a call; tests use a simulated space that records what was asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lingqiao {

// An address in the space. 64 bits wide whatever the process, so that one loader handles the
// 32-bit and 64-bit image formats.
using Address = std::uint64_t;

// The ten arguments every call passes, in order; a callee that takes fewer ignores the rest.
using CallArguments = std::array<Address, 10>;

class AddressSpace {
 public:
  virtual ~AddressSpace() = default;

  // The pointer width of the code this space runs: 32 or 64. Images of the other width are
  // not loaded into it.
  virtual int PointerBits() const = 0;

  // Reserves and commits `size` zero-filled bytes that may be read, written and run, at
  // `preferred` (0: wherever the space likes). 0 when that cannot be done.
  virtual Address Allocate(Address preferred, std::size_t size) = 0;
  // Releases a region that Allocate gave. False when `base` is not such a region.
  virtual bool Release(Address base) = 0;
  // Our view of the `size` bytes at `base`, which must lie inside one allocated region;
  // nullptr otherwise.
  virtual std::uint8_t* Memory(Address base, std::size_t size) = 0;

  // A system library by file name (LoadLibraryA), loaded and kept; 0 when it cannot be
  // loaded.
  virtual Address OpenLibrary(const char* name) = 0;
  // A library's export by name or by ordinal (GetProcAddress); 0 when it has none.
  virtual Address LibraryFunction(Address library, const char* name) = 0;
  virtual Address LibraryFunctionByOrdinal(Address library, std::uint16_t ordinal) = 0;

  // The address at which code of this space sees `length` bytes of ours (texts and data
  // handed to a callee).
  virtual Address HostAddress(const void* bytes, std::size_t length) = 0;
  // Calls the code at `function` with the ten arguments (the system's standard calling
  // convention; the callee may take fewer) and returns its result. The caller's stack is
  // sound afterwards whatever convention the callee follows.
  virtual Address Call(Address function, const CallArguments& arguments) = 0;
};

#ifdef _WIN32
// This process: VirtualAlloc, VirtualFree, LoadLibraryA, GetProcAddress and a direct call.
AddressSpace& ProcessAddressSpace();
#endif

}  // namespace lingqiao
