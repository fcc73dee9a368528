// An address space for tests on any machine: regions are host memory at made-up addresses,
// libraries and their functions are names the test adds, and calls are recorded and
// answered by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skin/address_space.h"

namespace lingqiao::testing {

class SimulatedAddressSpace final : public AddressSpace {
 public:
  explicit SimulatedAddressSpace(int pointerBits = 32);

  struct CallRecord {
    Address function;
    CallArguments arguments;
    // The function lay inside an allocated region: code of a loaded image (its entry point),
    // not a library's function or a resolver.
    bool intoRegion = false;
  };
  struct AllocationRecord {
    Address preferred;
    std::size_t size;
    Address result;
  };
  using Handler = std::function<Address(const CallArguments&)>;

  // A range that Allocate never gives, as memory another module holds.
  void Occupy(Address start, std::size_t size);
  // A library that LoadLibrary finds by `name` (any letter case; ".dll" may be left off).
  Address AddLibrary(const std::string& name);
  // A function of `library`, found by name (when not empty) and by ordinal (when given).
  // Calls to it run `handler` when there is one.
  Address AddFunction(Address library, const std::string& name, std::optional<std::uint16_t> ordinal = {},
                      Handler handler = {});
  // What a call to `function` answers (before the default of `onCall`).
  void OnCall(Address function, Handler handler) { handlers_[function] = std::move(handler); }

  // Calls to addresses without a handler run this; without it they answer 1.
  std::function<Address(Address, const CallArguments&)> onCall;

  const std::vector<CallRecord>& calls() const { return calls_; }
  const std::vector<AllocationRecord>& allocations() const { return allocations_; }
  const std::vector<std::string>& libraryRequests() const { return libraryRequests_; }
  const std::vector<Address>& releases() const { return releases_; }
  std::size_t LiveRegions() const { return regions_.size(); }
  // How many calls ran code inside a region.
  std::size_t CallsIntoRegions() const;

  // The zero-terminated text at `address` (in a region or among the bytes given to
  // HostAddress); std::nullopt when there is none.
  std::optional<std::string> ReadText(Address address) const;
  // The bytes at `address`, the same way.
  std::optional<std::vector<std::uint8_t>> ReadBytes(Address address, std::size_t length) const;

  int PointerBits() const override { return pointerBits_; }
  Address Allocate(Address preferred, std::size_t size) override;
  bool Release(Address base) override;
  std::uint8_t* Memory(Address base, std::size_t size) override;
  Address OpenLibrary(const char* name) override;
  Address LibraryFunction(Address library, const char* name) override;
  Address LibraryFunctionByOrdinal(Address library, std::uint16_t ordinal) override;
  Address HostAddress(const void* bytes, std::size_t length) override;
  Address Call(Address function, const CallArguments& arguments) override;

 private:
  struct Region {
    Address base;
    std::vector<std::uint8_t> bytes;
  };
  struct Library {
    std::string name;
    std::map<std::string, Address> byName;
    std::map<std::uint16_t, Address> byOrdinal;
  };
  bool IsFree(Address start, std::size_t size) const;
  bool InRegion(Address address) const;
  const std::uint8_t* Find(Address address, std::size_t length) const;

  int pointerBits_;
  std::map<Address, Region> regions_;
  std::vector<std::pair<Address, std::size_t>> occupied_;
  std::map<Address, Library> libraries_;
  std::map<Address, Handler> handlers_;
  std::map<Address, std::vector<std::uint8_t>> hostBytes_;
  std::vector<CallRecord> calls_;
  std::vector<AllocationRecord> allocations_;
  std::vector<std::string> libraryRequests_;
  std::vector<Address> releases_;
  Address nextLibrary_;
  Address nextFunction_;
};

}  // namespace lingqiao::testing
