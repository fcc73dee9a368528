// The process's own address space: the loader's memory, libraries and calls as Windows gives
// them.
#include <windows.h>

#include "skin/address_space.h"

#if defined(__i386__)
// call_thunk_i686.S: calls `function` with the ten arguments pushed right to left and puts
// the stack pointer back afterwards, whether the callee popped its arguments (stdcall) or
// left them (cdecl).
extern "C" std::uint32_t lingqiao_call_thunk(std::uint32_t function, const std::uint32_t* arguments);
#endif

namespace lingqiao {
namespace {

class ProcessSpace final : public AddressSpace {
 public:
  int PointerBits() const override { return static_cast<int>(sizeof(void*) * 8); }

  Address Allocate(Address preferred, std::size_t size) override {
    if (preferred > UINTPTR_MAX) return 0;  // a 64-bit address in a 32-bit process
    void* region = VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(preferred)), size,
                                MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    return reinterpret_cast<std::uintptr_t>(region);
  }

  bool Release(Address base) override {
    return VirtualFree(reinterpret_cast<void*>(static_cast<std::uintptr_t>(base)), 0, MEM_RELEASE) != 0;
  }

  std::uint8_t* Memory(Address base, std::size_t size) override {
    // Only the loader asks, and only for regions it was given; the queries make sure the
    // whole range is still committed memory of the allocation at `base` (in pieces, should
    // the image have changed the protection of some of its pages).
    std::uint8_t* const start = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(base));
    std::size_t covered = 0;
    while (covered < size) {
      MEMORY_BASIC_INFORMATION info;
      if (VirtualQuery(start + covered, &info, sizeof info) == 0 || info.AllocationBase != start ||
          info.State != MEM_COMMIT) {
        return nullptr;
      }
      covered = static_cast<std::size_t>(static_cast<std::uint8_t*>(info.BaseAddress) - start) + info.RegionSize;
    }
    return start;
  }

  Address OpenLibrary(const char* name) override {
    return reinterpret_cast<std::uintptr_t>(LoadLibraryA(name));
  }

  Address LibraryFunction(Address library, const char* name) override {
    return reinterpret_cast<std::uintptr_t>(::GetProcAddress(Module(library), name));
  }

  Address LibraryFunctionByOrdinal(Address library, std::uint16_t ordinal) override {
    return reinterpret_cast<std::uintptr_t>(::GetProcAddress(Module(library), MAKEINTRESOURCEA(ordinal)));
  }

  Address HostAddress(const void* bytes, std::size_t) override {
    return reinterpret_cast<std::uintptr_t>(bytes);
  }

  Address Call(Address function, const CallArguments& a) override {
#if defined(__i386__)
    std::uint32_t arguments[10];
    for (int i = 0; i < 10; ++i) arguments[i] = static_cast<std::uint32_t>(a[i]);
    return lingqiao_call_thunk(static_cast<std::uint32_t>(function), arguments);
#else
    // The x64 convention has one form: the caller reserves and removes the stack arguments,
    // so a callee of fewer arguments leaves the stack as it found it.
    using Function = std::uintptr_t (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                                        std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                                        std::uintptr_t, std::uintptr_t);
    const auto callee = reinterpret_cast<Function>(static_cast<std::uintptr_t>(function));
    return callee(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
#endif
  }

 private:
  static HMODULE Module(Address library) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(library));
  }
};

}  // namespace

AddressSpace& ProcessAddressSpace() {
  static ProcessSpace space;
  return space;
}

}  // namespace lingqiao
