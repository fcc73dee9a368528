// Mapping, relocating and attaching images, and the module's life.
#include <functional>

#include "image_fixture.h"

namespace lingqiao::testing {
namespace {

struct RefusedCase {
  const char* name;
  int imageBits;
  int spaceBits;
  std::function<void(PeFile&)> spoil;
};

class RefusedImage : public ::testing::TestWithParam<RefusedCase> {};

// Checks that fail before anything is reserved: Load answers false and the space saw no
// allocation and no call.
TEST_P(RefusedImage, FailsWithoutReservingMemory) {
  const RefusedCase& c = GetParam();
  SmallDll dll(c.imageBits);
  PeFile file = dll.writer.Build();
  c.spoil(file);
  SimulatedAddressSpace space(c.spaceBits);
  MemoryModule module(space);
  EXPECT_FALSE(module.Load(Bytes(file)));
  EXPECT_EQ(module.GetBase(), 0u);
  EXPECT_TRUE(space.allocations().empty());
  EXPECT_TRUE(space.calls().empty());
}

const RefusedCase kRefused[] = {
    {"buffer_of_63_bytes", 32, 32, [](PeFile& f) { f.bytes.resize(63); }},
    {"no_MZ", 32, 32, [](PeFile& f) { f.bytes[0] = 'X'; }},
    {"e_lfanew_past_the_end", 32, 32, [](PeFile& f) { f.Put32(0x3C, std::uint32_t(f.bytes.size()) + 16); }},
    {"e_lfanew_negative", 32, 32, [](PeFile& f) { f.Put32(0x3C, 0xFFFFFFF0u); }},
    {"nt_headers_cut_short", 32, 32, [](PeFile& f) { f.bytes.resize(f.ntOffset + 200); }},
    {"nt_headers_64_cut_short", 64, 64, [](PeFile& f) { f.bytes.resize(f.ntOffset + 250); }},
    {"no_PE_signature", 32, 32, [](PeFile& f) { f.Put32(f.ntOffset, 0x00004551); }},
    {"section_table_cut_short", 32, 32, [](PeFile& f) { f.bytes.resize(f.sectionTable + 2 * 40 - 1); }},
    {"not_an_executable_image", 32, 32, [](PeFile& f) { f.Put16(f.ntOffset + 22, 0x2000 | 0x0100); }},
    {"section_alignment_0", 32, 32, [](PeFile& f) { f.Put32(f.OptionalField(32), 0); }},
    {"section_alignment_0_pe32plus", 64, 64, [](PeFile& f) { f.Put32(f.OptionalField(32), 0); }},
    {"no_sections_and_size_of_image_0", 32, 32,
     [](PeFile& f) {
       f.Put16(f.ntOffset + 6, 0);
       f.Put32(f.OptionalField(56), 0);
     }},
    {"region_beyond_the_limit", 32, 32, [](PeFile& f) { f.Put32(f.OptionalField(56), 0x20000000); }},
    {"section_reaching_beyond_the_limit", 32, 32, [](PeFile& f) { f.Put32(f.sectionTable + 8, 0xFFFFF000u); }},
    {"entry_point_outside_the_region", 32, 32, [](PeFile& f) { f.Put32(f.OptionalField(16), 0x7FFFFFF0); }},
    {"headers_larger_than_the_region", 32, 32,
     [](PeFile& f) {
       f.Put16(f.ntOffset + 6, 0);
       f.Put32(f.OptionalField(56), 0x100);
     }},
    // Cut short or laid over the headers: .text is the first section, .data the second.
    {"raw_data_cut_short_by_one_byte", 32, 32, [](PeFile& f) { f.bytes.pop_back(); }},
    {"raw_data_64_cut_short_by_one_byte", 64, 64, [](PeFile& f) { f.bytes.pop_back(); }},
    {"raw_data_starting_at_the_buffer_end", 32, 32,
     [](PeFile& f) { f.Put32(f.sectionTable + 40 + 20, std::uint32_t(f.bytes.size())); }},
    {"raw_data_longer_than_the_buffer", 32, 32, [](PeFile& f) { f.Put32(f.sectionTable + 40 + 16, 0x400); }},
    {"raw_data_wrapping_past_4_GiB", 32, 32, [](PeFile& f) { f.Put32(f.sectionTable + 40 + 20, 0xFFFFFF00u); }},
    {"section_over_the_headers", 32, 32, [](PeFile& f) { f.Put32(f.sectionTable + 12, 0x100); }},
    {"section_over_the_last_byte_of_the_section_table", 64, 64,
     [](PeFile& f) { f.Put32(f.sectionTable + 12, f.sectionTable + 2 * 40 - 1); }},
    {"pe32_into_a_64_bit_space", 32, 64, [](PeFile&) {}},
    {"pe32plus_into_a_32_bit_space", 64, 32, [](PeFile&) {}},
};

INSTANTIATE_TEST_SUITE_P(Loader, RefusedImage, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageOfWidth : public ::testing::TestWithParam<int> {
 protected:
  int bits() const { return GetParam(); }
  int width() const { return GetParam() / 8; }
};

INSTANTIATE_TEST_SUITE_P(Loader, ImageOfWidth, ::testing::Values(32, 64),
                         [](const auto& info) { return "PE" + std::string(info.param == 64 ? "32plus" : "32"); });

// Pointer-sized relocations of the image's own format at data+0 and data+0x40; entries of
// every other type point at marker values.
struct RelocatedDll : SmallDll {
  explicit RelocatedDll(int bits, std::uint64_t preferred = 0) : SmallDll(bits) {
    if (preferred) writer.imageBase = preferred;
    const int own = bits == 64 ? 10 : 3;
    writer.AddRelocation(own, data + 0x00);
    writer.AddRelocation(own, data + 0x40);
    for (int type : OtherTypes()) writer.AddRelocation(type, data + 0x100 + 0x10 * type);
    Rebuild();
  }
  std::vector<int> OtherTypes() const { return {0, 1, 2, 4, bits == 64 ? 3 : 10}; }
  // The data section holds absolute addresses of the image itself, and markers.
  void Rebuild() {
    file = writer.Build();
    const std::uint32_t at = file.FileOffset(data);
    file.Put64(at + 0x00, writer.imageBase + data + 0x80);
    file.Put64(at + 0x40, writer.imageBase + text);
    for (int type : OtherTypes()) file.Put64(at + 0x100 + 0x10 * type, 0x1122334455667788ull);
  }
  PeFile file;
};

TEST_P(ImageOfWidth, AtThePreferredAddressValuesStayAsTheyAre) {
  RelocatedDll dll(bits());
  SimulatedAddressSpace space(bits());
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(dll.file)));
  const Address base = module.GetBase();
  EXPECT_EQ(base, dll.writer.imageBase);
  EXPECT_EQ(ReadValue(space, base + dll.data, width()), dll.writer.imageBase + dll.data + 0x80);
}

TEST_P(ImageOfWidth, AtThePreferredAddressRelocationsAreStillWalked) {
  // A block whose target lies outside the region shows that the walk ran: it fails the load.
  RelocatedDll dll(bits());
  dll.writer.AddRelocation(bits() == 64 ? 10 : 3, 0x00F00000);
  dll.Rebuild();
  SimulatedAddressSpace space(bits());
  MemoryModule module(space);
  EXPECT_FALSE(module.Load(Bytes(dll.file)));
  EXPECT_EQ(space.LiveRegions(), 0u);
}

TEST_P(ImageOfWidth, ElsewhereEveryPointerRelocationMovesByTheDifference) {
  RelocatedDll dll(bits());
  SimulatedAddressSpace space(bits());
  space.Occupy(dll.writer.imageBase, 0x10000);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(dll.file)));
  const Address base = module.GetBase();
  ASSERT_NE(base, dll.writer.imageBase);
  EXPECT_EQ(ReadValue(space, base + dll.data + 0x00, width()), base + dll.data + 0x80);
  EXPECT_EQ(ReadValue(space, base + dll.data + 0x40, width()), base + dll.text);
  // Other types are left as they are, whole 8 bytes of them.
  for (int type : dll.OtherTypes()) {
    EXPECT_EQ(ReadValue(space, base + dll.data + 0x100 + 0x10 * type, 8), 0x1122334455667788ull) << "type " << type;
  }
}

TEST(Loader, Pe32DifferenceIsTakenModulo2To32) {
  // Preferred high, placed lower: the negative difference wraps in 32 bits.
  RelocatedDll dll(32, 0x60000000);
  SimulatedAddressSpace space(32);
  space.Occupy(0x60000000, 0x10000);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(dll.file)));
  const Address base = module.GetBase();
  ASSERT_LT(base, 0x60000000u);
  EXPECT_EQ(ReadValue(space, base + dll.data, 4), base + dll.data + 0x80);
  EXPECT_EQ(ReadValue(space, base + dll.data + 4, 4), 0u);  // the upper half of the 8 bytes written
}

TEST(Loader, UnalignedPreferredAddressIsPlacedOnTheGranularityAndRelocated) {
  RelocatedDll dll(32, 0x10001000);
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(dll.file)));
  EXPECT_EQ(module.GetBase(), 0x10000000u);
  EXPECT_EQ(ReadValue(space, 0x10000000u + dll.data, 4), 0x10000000u + dll.data + 0x80);
}

TEST_P(ImageOfWidth, WithoutRelocationsOnlyThePreferredAddressWill) {
  SmallDll dll(bits());
  const PeFile file = dll.writer.Build();
  {
    SimulatedAddressSpace space(bits());
    MemoryModule module(space);
    EXPECT_TRUE(module.Load(Bytes(file)));
    EXPECT_EQ(module.GetBase(), dll.writer.imageBase);
  }
  SimulatedAddressSpace space(bits());
  space.Occupy(dll.writer.imageBase, 0x1000);
  MemoryModule module(space);
  EXPECT_FALSE(module.Load(Bytes(file)));
  EXPECT_EQ(space.allocations().size(), 2u);  // preferred refused, then placed elsewhere
  EXPECT_EQ(space.LiveRegions(), 0u);
  EXPECT_TRUE(space.calls().empty());
}

TEST_P(ImageOfWidth, SectionsAreCopiedAndUninitialisedOnesAreZero) {
  SmallDll dll(bits());
  std::vector<std::uint8_t> pattern(0x123);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = std::uint8_t(i * 7 + 1);
  const std::uint32_t initialised = dll.writer.AddSection(".rdata", pattern);
  const std::uint32_t bss = dll.writer.AddSection(".bss", {}, 0x2800);
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(bits());
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  const Address base = module.GetBase();
  EXPECT_EQ(space.ReadBytes(base, 64), std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.begin() + 64));
  EXPECT_EQ(space.ReadBytes(base + initialised, pattern.size()), pattern);
  // Raw data is file-aligned: the rest of its 0x200 bytes is the file's zero padding.
  EXPECT_EQ(space.ReadBytes(base + initialised + pattern.size(), 0x200 - pattern.size()),
            std::vector<std::uint8_t>(0x200 - pattern.size(), 0));
  EXPECT_EQ(space.ReadBytes(base + bss, 0x2800), std::vector<std::uint8_t>(0x2800, 0));
}

TEST(Loader, SectionsReachingPastSizeOfImageWidenTheRegion) {
  SmallDll dll(32);
  const std::uint32_t bss = dll.writer.AddSection(".bss", {}, 0x3000);
  dll.writer.sizeOfImageAdjust = 0x3000;  // SizeOfImage ends where .bss begins
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  ASSERT_EQ(space.allocations().size(), 1u);
  EXPECT_EQ(space.allocations()[0].size, bss + 0x3000u);
}

TEST(Loader, ASectionRightAfterTheHeadersLoads) {
  SmallDll dll(32);
  PeFile file = dll.writer.Build();
  const std::uint32_t headersEnd = file.sectionTable + 2 * 40;
  file.Put32(file.sectionTable + 12, headersEnd);  // .text's VirtualAddress
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  EXPECT_EQ(space.ReadBytes(module.GetBase(), headersEnd),
            std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.begin() + headersEnd));
  EXPECT_EQ(space.ReadBytes(module.GetBase() + headersEnd, 0x40), std::vector<std::uint8_t>(0x40, 0xC3));
}

TEST(Loader, SectionAtAddressZeroIsNotCopiedOverTheHeaders) {
  SmallDll dll(32);
  PeFile file = dll.writer.Build();
  std::fill_n(file.bytes.begin() + file.FileOffset(dll.data), 0x200, 0xEE);
  file.Put32(file.sectionTable + 40 + 12, 0);  // .data's VirtualAddress
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  EXPECT_EQ(space.ReadBytes(module.GetBase(), 2), (std::vector<std::uint8_t>{'M', 'Z'}));
}

TEST_P(ImageOfWidth, DllEntryPointIsCalledToAttachAndToDetach) {
  SmallDll dll(bits());
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(bits());
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  const Address base = module.GetBase();
  const Address entry = base + dll.writer.entryPoint;
  EXPECT_EQ(module.GetEntryPoint(), entry);
  EXPECT_EQ(EntryCalls(space, entry), std::vector<CallArguments>{Args(base, 1, 0)});
  EXPECT_TRUE(module.Free());
  EXPECT_EQ(EntryCalls(space, entry), (std::vector<CallArguments>{Args(base, 1, 0), Args(base, 0, 0)}));
  EXPECT_EQ(space.releases(), std::vector<Address>{base});
  EXPECT_EQ(space.LiveRegions(), 0u);
}

struct EntryAnswer {
  const char* name;
  Address answer;
  bool loads;
};

class EntryPointAnswer : public ::testing::TestWithParam<EntryAnswer> {};

// The entry point answers a BOOL: only its low 32 bits count (in 64-bit code the rest of the
// register is whatever the callee left there).
TEST_P(EntryPointAnswer, DecidesTheLoad) {
  const EntryAnswer& c = GetParam();
  SmallDll dll(64);
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(64);
  const Address entry = dll.writer.imageBase + dll.writer.entryPoint;
  space.OnCall(entry, [&](const CallArguments& a) { return a[1] == 1 ? c.answer : 1; });
  MemoryModule module(space);
  EXPECT_EQ(module.Load(Bytes(file)), c.loads);
  if (c.loads) return;
  const Address base = dll.writer.imageBase;
  EXPECT_EQ(module.GetBase(), 0u);
  EXPECT_EQ(EntryCalls(space, entry), (std::vector<CallArguments>{Args(base, 1, 0), Args(base, 0, 0)}));
  EXPECT_EQ(space.releases(), std::vector<Address>{base});
  EXPECT_EQ(space.LiveRegions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Loader, EntryPointAnswer,
                         ::testing::Values(EntryAnswer{"one", 1, true}, EntryAnswer{"zero", 0, false},
                                           EntryAnswer{"high_bits_only", 0xABCD00000000ull, false},
                                           EntryAnswer{"any_low_bit", 0xFFFF00000100ull, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, NoEntryCallWithoutTheDllFlagOrWithoutAnEntryPoint) {
  for (bool dllFlag : {false, true}) {
    SmallDll dll(32);
    dll.writer.dll = dllFlag;
    if (dllFlag) dll.writer.entryPoint = 0;
    const PeFile file = dll.writer.Build();
    SimulatedAddressSpace space(32);
    MemoryModule module(space);
    ASSERT_TRUE(module.Load(Bytes(file))) << dllFlag;
    EXPECT_TRUE(module.Free());
    EXPECT_TRUE(space.calls().empty()) << dllFlag;
    EXPECT_EQ(space.LiveRegions(), 0u);
  }
}

TEST(Loader, LoadingAgainDetachesAndReleasesTheFirstImageBeforeMappingTheSecond) {
  SmallDll dll(32);
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(32);
  const Address base = dll.writer.imageBase;
  const Address entry = base + dll.writer.entryPoint;
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  // Without relocations the second copy fits only where the first one was.
  ASSERT_TRUE(module.Load(Bytes(file)));
  EXPECT_EQ(module.GetBase(), base);
  EXPECT_EQ(EntryCalls(space, entry), (std::vector<CallArguments>{Args(base, 1, 0), Args(base, 0, 0), Args(base, 1, 0)}));
  EXPECT_EQ(space.LiveRegions(), 1u);
}

TEST(Loader, FreeingTwiceAndLookingUpAfterwards) {
  SmallDll dll(32);
  dll.writer.Export(dll.text, "SkinH_SetAero");
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  EXPECT_TRUE(module.Free());  // nothing loaded
  ASSERT_TRUE(module.Load(Bytes(file)));
  EXPECT_NE(module.GetProc("SkinH_SetAero"), 0u);
  EXPECT_TRUE(module.Free());
  const std::size_t calls = space.calls().size();
  EXPECT_TRUE(module.Free());
  EXPECT_EQ(space.calls().size(), calls);
  EXPECT_EQ(space.releases().size(), 1u);
  EXPECT_EQ(module.GetProc("SkinH_SetAero"), 0u);
  EXPECT_EQ(module.GetEntryPoint(), 0u);
  EXPECT_EQ(module.GetBase(), 0u);
}

// Loading never writes over the headers; the image's own code may, and then Free cannot
// find the entry point to detach it.
TEST(Loader, FreeKeepsAnImageWhoseHeadersNoLongerCheckOut) {
  SmallDll dll(32);
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  const Address base = module.GetBase();
  for (std::size_t field : {std::size_t{0}, std::size_t{file.ntOffset}}) {
    std::uint8_t* memory = space.Memory(base, 0x1000);
    const std::uint8_t saved = memory[field];
    memory[field] ^= 0xFF;
    const std::size_t calls = space.calls().size();
    EXPECT_FALSE(module.Free());
    EXPECT_EQ(module.GetBase(), base);
    EXPECT_EQ(module.GetProc("anything"), 0u);
    EXPECT_EQ(space.calls().size(), calls);
    EXPECT_TRUE(space.releases().empty());
    memory[field] = saved;
  }
  EXPECT_TRUE(module.Free());
}

TEST(Loader, CopiesShareTheImageAndDestroyingOneUnloadsNothing) {
  SmallDll dll(32);
  const PeFile file = dll.writer.Build();
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  {
    MemoryModule copy = module;
    EXPECT_EQ(copy.GetBase(), module.GetBase());
  }
  EXPECT_EQ(space.LiveRegions(), 1u);
  EXPECT_EQ(space.calls().size(), 1u);  // the attach only
}

TEST(Loader, CallAddressPassesTenArgumentsAndTheAnswer) {
  SimulatedAddressSpace space(32);
  space.OnCall(0x1234, [](const CallArguments& a) { return a[0] + a[9]; });
  MemoryModule module(space);
  EXPECT_EQ(module.CallAddress(0x1234, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 11u);
  EXPECT_EQ(module.CallAddress(0x1234, 5), 5u);
  ASSERT_EQ(space.calls().size(), 2u);
  EXPECT_EQ(space.calls()[0].arguments, (CallArguments{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(space.calls()[1].arguments, (CallArguments{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace lingqiao::testing
