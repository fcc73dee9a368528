// The loader in this process's own space over a DLL of our own (tests/skin/loader_test_dll):
// whole, it loads, attaches, answers through its exports (by name, by ordinal, data,
// forwarded) wherever it lands, and detaches; cut short anywhere, or laid over its own
// headers, it is refused without its entry point being called or memory being kept.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "skin/address_space.h"
#include "skin/memory_module.h"

namespace lingqiao {

extern const unsigned char LoaderTestImage[];
extern const std::size_t LoaderTestImageSize;

namespace {

constexpr char kState[] = "LINGQIAO_LOADER_TEST_DLL";  // what the DLL's entry point was asked
constexpr char kRefuse[] = "LINGQIAO_LOADER_TEST_REFUSE";

std::string State() {
  char value[32] = "";
  return GetEnvironmentVariableA(kState, value, sizeof value) > 0 ? value : "";
}

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Write32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The file's layout, read here apart from the loader.
struct Section {
  std::string name;
  std::uint32_t virtualAddress, rawSize, rawStart;
};
struct Layout {
  std::uint32_t headersEnd = 0;  // DOS header to section table
  std::uint64_t imageBase = 0;
  std::uint32_t relocations = 0;
  std::vector<Section> sections;
};

Layout ReadLayout(const std::vector<std::uint8_t>& b) {
  Layout l;
  const std::uint32_t nt = Read32(b, 0x3C);
  const std::uint16_t count = b[nt + 6] | b[nt + 7] << 8;
  const std::uint16_t optionalSize = b[nt + 20] | b[nt + 21] << 8;
  const bool pe64 = (b[nt + 24] | b[nt + 25] << 8) == 0x20B;
  l.imageBase = pe64 ? Read32(b, nt + 48) | std::uint64_t(Read32(b, nt + 52)) << 32 : Read32(b, nt + 52);
  l.relocations = Read32(b, nt + 24 + (pe64 ? 112 : 96) + 8 * 5);
  const std::uint32_t table = nt + 24 + optionalSize;
  l.headersEnd = table + 40 * count;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t at = table + 40 * i;
    std::string name(reinterpret_cast<const char*>(b.data() + at), 8);
    name.resize(std::strlen(name.c_str()));
    l.sections.push_back({name, Read32(b, at + 12), Read32(b, at + 16), Read32(b, at + 20)});
  }
  return l;
}

std::vector<std::uint8_t> Image() { return {LoaderTestImage, LoaderTestImage + LoaderTestImageSize}; }

// The process's space, with a count of what the loader reserved, released and called.
class CountingSpace final : public AddressSpace {
 public:
  int PointerBits() const override { return real_.PointerBits(); }
  Address Allocate(Address preferred, std::size_t size) override {
    const Address base = real_.Allocate(preferred, size);
    reserved += base != 0;
    return base;
  }
  bool Release(Address base) override {
    const bool released = real_.Release(base);
    this->released += released;
    return released;
  }
  std::uint8_t* Memory(Address base, std::size_t size) override { return real_.Memory(base, size); }
  Address OpenLibrary(const char* name) override { return real_.OpenLibrary(name); }
  Address LibraryFunction(Address library, const char* name) override { return real_.LibraryFunction(library, name); }
  Address LibraryFunctionByOrdinal(Address library, std::uint16_t ordinal) override {
    return real_.LibraryFunctionByOrdinal(library, ordinal);
  }
  Address HostAddress(const void* bytes, std::size_t length) override { return real_.HostAddress(bytes, length); }
  Address Call(Address function, const CallArguments& arguments) override {
    ++calls;
    return real_.Call(function, arguments);
  }

  int reserved = 0, released = 0, calls = 0;

 private:
  AddressSpace& real_ = ProcessAddressSpace();
};

template <typename T>
T At(Address address) {
  return *reinterpret_cast<const T*>(static_cast<std::uintptr_t>(address));
}

bool Committed(Address address) {
  MEMORY_BASIC_INFORMATION info;
  return VirtualQuery(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &info, sizeof info) &&
         info.State == MEM_COMMIT;
}

// The exports of a loaded copy, as a caller uses them.
void ExpectExportsAnswer(const MemoryModule& module) {
  const Address base = module.GetBase();
  // By name, through the image's own relocated pointer to what its attach set.
  EXPECT_EQ(static_cast<int>(module.CallAddress(module.GetProc("LoaderTestAdd"), 1, 2)), 45);
  // user32 and kernel32 through the linked imports.
  char text[] = "lingqiao";
  EXPECT_EQ(static_cast<int>(module.CallAddress(module.GetProc("LoaderTestUpper"), reinterpret_cast<std::uintptr_t>(text))), 8);
  EXPECT_STREQ(text, "LINGQIAO");
  // By ordinal only.
  EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(module.GetProc("7"))), 0x5EC2E7u);
  // Data: the counter the code reads, and an address the image holds of itself.
  const Address counter = module.GetProc("LoaderTestCounter");
  const Address self = module.GetProc("LoaderTestSelf");
  ASSERT_NE(counter, 0u);
  ASSERT_NE(self, 0u);
  EXPECT_EQ(At<int>(counter), 40);
  EXPECT_EQ(At<std::uintptr_t>(self), self);
  EXPECT_GT(self, base);
  // Forwarded to kernel32: the address kernel32 itself gives.
  EXPECT_EQ(module.GetProc("LoaderTestTick"),
            reinterpret_cast<std::uintptr_t>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount")));
  for (const char* missing : {"loadertestadd", "LoaderTestSecret", "8", "DllMain"}) {
    EXPECT_EQ(module.GetProc(missing), 0u) << missing;
  }
}

TEST(ProcessLoader, TheWholeDllAttachesAnswersAndDetaches) {
  SetEnvironmentVariableA(kState, nullptr);
  MemoryModule module(ProcessAddressSpace());
  ASSERT_TRUE(module.Load(Image()));
  EXPECT_EQ(State(), "attached");
  const Address base = module.GetBase();
  ExpectExportsAnswer(module);
  EXPECT_TRUE(module.Free());
  EXPECT_EQ(State(), "detached");
  EXPECT_FALSE(Committed(base));
}

// With its preferred place taken, a copy is relocated; a second copy lands apart from the
// first, and each one's code and data see their own.
TEST(ProcessLoader, CopiesPlacedElsewhereAreRelocated) {
  const Layout layout = ReadLayout(Image());
  ASSERT_NE(layout.relocations, 0u);
  void* const taken = VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(layout.imageBase)), 0x1000,
                                   MEM_RESERVE, PAGE_NOACCESS);
  MemoryModule first(ProcessAddressSpace()), second(ProcessAddressSpace());
  ASSERT_TRUE(first.Load(Image()));
  ASSERT_TRUE(second.Load(Image()));
  if (taken) VirtualFree(taken, 0, MEM_RELEASE);
  EXPECT_NE(first.GetBase(), layout.imageBase);
  ASSERT_NE(second.GetBase(), first.GetBase());
  // Counters apart: a change to one copy's is not seen by the other.
  *reinterpret_cast<int*>(static_cast<std::uintptr_t>(first.GetProc("LoaderTestCounter"))) = 50;
  EXPECT_EQ(static_cast<int>(first.CallAddress(first.GetProc("LoaderTestAdd"), 1, 2)), 55);
  *reinterpret_cast<int*>(static_cast<std::uintptr_t>(first.GetProc("LoaderTestCounter"))) = 40;
  ExpectExportsAnswer(second);
  ExpectExportsAnswer(first);
  EXPECT_TRUE(second.Free());
  EXPECT_TRUE(first.Free());
}

TEST(ProcessLoader, AnAttachThatAnswersFalseDetachesAndReleases) {
  SetEnvironmentVariableA(kState, nullptr);
  SetEnvironmentVariableA(kRefuse, "1");
  CountingSpace space;
  MemoryModule module(space);
  EXPECT_FALSE(module.Load(Image()));
  SetEnvironmentVariableA(kRefuse, nullptr);
  EXPECT_EQ(State(), "detached");
  EXPECT_EQ(module.GetBase(), 0u);
  EXPECT_EQ(space.calls, 2);  // attach, then detach
  EXPECT_EQ(space.reserved, 1);
  EXPECT_EQ(space.released, 1);
}

// Which part of the file a cut falls in, for the messages.
std::string Where(const Layout& layout, std::size_t length) {
  if (length < layout.headersEnd) return "in the headers";
  for (const Section& s : layout.sections) {
    if (s.rawSize > 0 && length >= s.rawStart && length < s.rawStart + s.rawSize) {
      return "inside " + s.name + " at " + std::to_string(length - s.rawStart) + " of " + std::to_string(s.rawSize);
    }
  }
  return "between sections";
}

// Cut anywhere short of its whole length (the file ends with the last section's raw data):
// inside each section, inside the relocations, one byte short. Refused, with nothing
// reserved and nothing called; mapped, the missing part would be zero pages run as code.
TEST(ProcessLoader, EveryCutOfTheDllIsRefusedBeforeReserving) {
  const std::vector<std::uint8_t> image = Image();
  const Layout layout = ReadLayout(image);
  std::uint32_t end = 0;
  for (const Section& s : layout.sections) end = std::max(end, s.rawStart + s.rawSize);
  ASSERT_EQ(end, image.size());
  bool cutInsideRelocations = false;
  SetEnvironmentVariableA(kState, nullptr);
  for (std::size_t length = 0; length < image.size(); ++length) {
    CountingSpace space;
    MemoryModule module(space);
    const std::string where = Where(layout, length);
    cutInsideRelocations |= where.rfind("inside .reloc", 0) == 0;
    ASSERT_FALSE(module.Load(std::span(image.data(), length))) << length << " " << where;
    ASSERT_EQ(space.reserved, 0) << length << " " << where;
    ASSERT_EQ(space.calls, 0) << length << " " << where;
  }
  EXPECT_TRUE(cutInsideRelocations);
  EXPECT_EQ(State(), "");  // never attached
}

struct Spoiled {
  const char* name;
  bool reserves;  // decided once mapped: the region is reserved, then released
  void (*spoil)(std::vector<std::uint8_t>&, const Layout&);
};

// Laid out to write over its own headers: refused before its entry point runs.
TEST(ProcessLoader, AnImageThatWouldWriteOverItsHeadersIsRefused) {
  const Spoiled cases[] = {
      {"first section moved onto the section table", false,
       [](std::vector<std::uint8_t>& b, const Layout& l) { Write32(b, l.headersEnd - 40 * l.sections.size() + 12, l.headersEnd - 8); }},
      {"a relocation onto e_lfanew", true,
       [](std::vector<std::uint8_t>& b, const Layout& l) {
         // The first block made one for the "page" at 0x10, its first entry pointing at 0x3C.
         for (const Section& s : l.sections) {
           if (l.relocations < s.virtualAddress || l.relocations >= s.virtualAddress + s.rawSize) continue;
           const std::uint32_t block = s.rawStart + (l.relocations - s.virtualAddress);
           const std::uint8_t pointerType = sizeof(void*) == 8 ? 10 : 3;  // DIR64, HIGHLOW
           Write32(b, block, 0x10);
           b[block + 8] = 0x2C;
           b[block + 9] = static_cast<std::uint8_t>(pointerType << 4);
         }
       }},
  };
  for (const Spoiled& c : cases) {
    std::vector<std::uint8_t> image = Image();
    c.spoil(image, ReadLayout(image));
    SetEnvironmentVariableA(kState, nullptr);
    CountingSpace space;
    MemoryModule module(space);
    EXPECT_FALSE(module.Load(image)) << c.name;
    EXPECT_EQ(space.calls, 0) << c.name;
    EXPECT_EQ(space.reserved, c.reserves ? 1 : 0) << c.name;
    EXPECT_EQ(space.released, space.reserved) << c.name;
    EXPECT_EQ(State(), "") << c.name;
  }
}

}  // namespace
}  // namespace lingqiao
