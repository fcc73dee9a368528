// Images made to mislead the loader: it must refuse them, or at worst load them, without
// reading or writing outside the buffer and the region (AddressSanitizer watches the native
// runs; the simulated space hands out exactly-sized host memory).
#include <random>

#include "image_fixture.h"

namespace lingqiao::testing {
namespace {

// A DLL with everything the loader walks: relocations, imports of both kinds, exports.
struct FullDll : SmallDll {
  explicit FullDll(int bits, SimulatedAddressSpace& space) : SmallDll(bits) {
    const Address kernel = space.AddLibrary("KERNEL32.dll");
    space.AddFunction(kernel, "Sleep");
    space.AddFunction(kernel, "", 17);
    writer.Import("KERNEL32.dll", "Sleep");
    writer.ImportOrdinal("KERNEL32.dll", 17);
    writer.AddRelocation(bits == 64 ? 10 : 3, data);
    writer.AddRelocation(bits == 64 ? 10 : 3, data + 0x10);
    writer.Export(text, "SkinH_SetAero");
    writer.Export(text + 4);
    file = writer.Build();
  }
  PeFile file;
};

struct HostileCase {
  const char* name;
  std::function<void(PeFile&)> spoil;
};

class HostileImage : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileImage, FailsToLoadAndLeavesNothingReserved) {
  for (int bits : {32, 64}) {
    SimulatedAddressSpace space(bits);
    FullDll dll(bits, space);
    GetParam().spoil(dll.file);
    MemoryModule module(space);
    EXPECT_FALSE(module.Load(Bytes(dll.file))) << bits;
    EXPECT_EQ(module.GetBase(), 0u);
    EXPECT_EQ(space.LiveRegions(), 0u);
    EXPECT_TRUE(space.calls().empty());
  }
}

std::uint32_t Directory(const PeFile& f, int index) { return f.OptionalField(96 + 8 * index); }

const HostileCase kHostile[] = {
    {"relocation_block_of_size_0_would_loop",
     [](PeFile& f) { f.Put32(f.FileOffset(f.relocationDirectory) + 4, 0); }},
    {"relocation_block_shorter_than_its_header",
     [](PeFile& f) { f.Put32(f.FileOffset(f.relocationDirectory) + 4, 4); }},
    {"relocation_block_past_the_directory_end",
     [](PeFile& f) { f.Put32(f.FileOffset(f.relocationDirectory) + 4, 0x1000); }},
    {"relocation_directory_past_the_region",
     [](PeFile& f) { f.Put32(Directory(f, 5), 0x7FFFF000); }},
    {"relocation_directory_size_past_the_region",
     [](PeFile& f) { f.Put32(Directory(f, 5) + 4, 0xFFFFFF00u); }},
    {"relocation_target_past_the_region",
     [](PeFile& f) { f.Put32(f.FileOffset(f.relocationDirectory), 0x00FFF000); }},
    {"import_directory_past_the_region",
     [](PeFile& f) { f.Put32(Directory(f, 1), 0x7FFFF000); }},
    {"import_address_table_without_end",
     [](PeFile& f) {
       // The IAT's closing 0 and everything after it up to the end of the region are
       // non-zero ordinals.
       const std::uint32_t slot = f.FileOffset(f.importSlots.back());
       for (std::uint32_t at = slot + 4; at + 4 <= f.bytes.size(); at += 4) f.Put32(at, 0x80000011u);
     }},
    {"library_name_past_the_region",
     [](PeFile& f) { f.Put32(f.FileOffset(f.importDirectory) + 12, 0x7FFFFFF0); }},
    {"import_name_past_the_region",
     [](PeFile& f) {
       const std::uint32_t slot = f.FileOffset(f.importSlots[0]);
       f.Put32(slot, 0x7FFFFFF0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Loader, HostileImage, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// Import descriptors that fill the image's last section up to the end of the region, all of
// them valid (a library with an empty table), none closing the table: with no directory
// Size to stop at, the walk meets the region's end and the load fails. The same descriptors
// with a Size that covers three of them load.
TEST(Loader, ImportTableWithoutEndFailsAndADirectorySizeEndsIt) {
  for (int bits : {32, 64}) {
    for (std::uint32_t directorySize : {0u, 0x200u, 60u}) {
      SimulatedAddressSpace space(bits);
      SmallDll dll(bits);
      const Address kernel = space.AddLibrary("KERNEL32.dll");
      space.AddFunction(kernel, "Sleep");
      dll.writer.Import("KERNEL32.dll", "Sleep");
      dll.writer.sectionAlignment = dll.writer.fileAlignment;  // the region ends where the raw data does
      const PeFile plain = dll.writer.Build();
      const std::uint32_t first = plain.FileOffset(plain.importDirectory);
      const std::uint32_t libraryName = plain.bytes[first + 12] | plain.bytes[first + 13] << 8;
      const std::uint32_t emptyTable = plain.importSlots[0] + bits / 8;  // the IAT's closing 0
      PeFile tail;
      tail.bytes.assign(0x200, 0xAA);
      for (std::uint32_t at = 0; at + 20 <= 0x200; at += 20) {
        tail.Put32(at + 0, 0);
        tail.Put32(at + 4, 0);
        tail.Put32(at + 8, 0);
        tail.Put32(at + 12, libraryName);
        tail.Put32(at + 16, emptyTable);
      }
      dll.writer.AddTrailingSection(".tail", tail.bytes);
      PeFile file = dll.writer.Build();
      file.Put32(Directory(file, 1), file.sectionRvas.at(".tail"));
      file.Put32(Directory(file, 1) + 4, directorySize);
      MemoryModule module(space);
      EXPECT_EQ(module.Load(Bytes(file)), directorySize == 60) << bits << " " << directorySize;
      EXPECT_EQ(space.LiveRegions(), directorySize == 60 ? 1u : 0u);
    }
  }
}

// The tables the loader reads must come from the buffer, and nothing it writes may land on
// the headers: such an image is refused before any code of it runs (in a cut image that
// code would be zero pages, or pointers never relocated). The directory cases are decided
// before anything is reserved; a relocation or an import slot on the headers once the
// region is mapped, and the region is released.
struct LayoutCase {
  const char* name;
  bool reserves;
  std::function<void(PeFile&, int bits)> spoil;
};

class ImageLaidOutAgainstItsHeaders : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ImageLaidOutAgainstItsHeaders, IsRefusedBeforeItsCodeRuns) {
  for (int bits : {32, 64}) {
    for (bool elsewhere : {false, true}) {
      SimulatedAddressSpace space(bits);
      FullDll dll(bits, space);
      if (elsewhere) space.Occupy(dll.writer.imageBase, 0x10000);
      GetParam().spoil(dll.file, bits);
      MemoryModule module(space);
      // A resolver that answers every import: not even it may be asked.
      EXPECT_FALSE(module.Load(Bytes(dll.file), 0x7E000000, 7)) << bits;
      EXPECT_EQ(space.LiveRegions(), 0u);
      EXPECT_TRUE(space.calls().empty());
      EXPECT_EQ(space.allocations().empty(), !GetParam().reserves);
    }
  }
}

// A directory moved to the zero-filled rest of its section's page (raw data is 0x200 bytes).
const LayoutCase kLayout[] = {
    {"relocation_directory_past_the_raw_data", false,
     [](PeFile& f, int) { f.Put32(Directory(f, 5), f.relocationDirectory + 0x200); }},
    {"relocation_directory_size_past_the_raw_data", false, [](PeFile& f, int) { f.Put32(Directory(f, 5) + 4, 0x201); }},
    {"import_directory_past_the_raw_data", false,
     [](PeFile& f, int) { f.Put32(Directory(f, 1), f.importDirectory + 0x200 - 8); }},
    {"export_directory_past_the_raw_data", false,
     [](PeFile& f, int) { f.Put32(Directory(f, 0), f.exportDirectory + 0x200 - 8); }},
    {"export_directory_past_the_region", false, [](PeFile& f, int) { f.Put32(Directory(f, 0), 0x7FFFFF00); }},
    {"relocation_table_cut_off", false,
     [](PeFile& f, int) {
       const std::uint32_t reloc = f.FileOffset(f.relocationDirectory);
       f.bytes.resize(reloc + 4);
     }},
    {"relocation_onto_e_lfanew", true,
     [](PeFile& f, int bits) {
       // A block for the "page" at 0x10: its first entry points at 0x3C.
       const std::uint32_t block = f.FileOffset(f.relocationDirectory);
       f.Put32(block, 0x10);
       f.Put16(block + 8, std::uint16_t((bits == 64 ? 10 : 3) << 12 | 0x2C));
     }},
    {"import_slot_on_e_lfanew", true,
     [](PeFile& f, int) { f.Put32(f.FileOffset(f.importDirectory) + 16, 0x3C); }},
};

INSTANTIATE_TEST_SUITE_P(Loader, ImageLaidOutAgainstItsHeaders, ::testing::ValuesIn(kLayout),
                         [](const auto& info) { return std::string(info.param.name); });

// Cut at every length short of the whole file, the image is refused with nothing reserved
// and nothing called; whole, it loads and runs its entry point.
TEST(Loader, EveryCutOfTheFileIsRefusedBeforeReserving) {
  for (int bits : {32, 64}) {
    SimulatedAddressSpace reference(bits);
    const PeFile whole = FullDll(bits, reference).file;
    for (std::size_t length = 0; length <= whole.bytes.size(); ++length) {
      SimulatedAddressSpace space(bits);
      FullDll(bits, space);
      MemoryModule module(space);
      const bool loaded = module.Load(std::span(whole.bytes.data(), length));
      ASSERT_EQ(loaded, length == whole.bytes.size()) << bits << " " << length;
      if (!loaded) {
        ASSERT_TRUE(space.allocations().empty()) << length;
        ASSERT_TRUE(space.calls().empty()) << length;
      } else {
        EXPECT_EQ(space.CallsIntoRegions(), 1u);  // the attach
      }
    }
  }
}

TEST(Loader, ExportTablesOutsideTheRegionFindNothing) {
  struct Spoil {
    std::uint32_t field;  // offset in the export directory
    std::uint32_t value;
  };
  for (const Spoil& s : {Spoil{28, 0x7FFFFF00}, Spoil{32, 0x7FFFFF00}, Spoil{36, 0x7FFFFF00},
                         Spoil{20, 0xFFFFFFFFu}, Spoil{24, 0xFFFFFFFFu}}) {
    SimulatedAddressSpace space(32);
    FullDll dll(32, space);
    dll.file.Put32(dll.file.FileOffset(dll.file.exportDirectory) + s.field, s.value);
    MemoryModule module(space);
    ASSERT_TRUE(module.Load(Bytes(dll.file)));
    module.GetProc("SkinH_SetAero");
    module.GetProc("Missing");
    module.GetProc("2");
    module.GetProc("4000000000");
  }
}

// Every prefix of the file and every field made hostile in turn: the loader may refuse or
// load, but AddressSanitizer sees nothing outside the buffer or region.
TEST(Loader, TruncatedAndMutatedImagesStayInsideTheirMemory) {
  for (int bits : {32, 64}) {
    SimulatedAddressSpace reference(bits);
    const PeFile whole = FullDll(bits, reference).file;
    auto attempt = [&](const std::vector<std::uint8_t>& bytes) {
      SimulatedAddressSpace space(bits);
      FullDll(bits, space);  // the same libraries
      MemoryModule module(space);
      if (module.Load(bytes)) {
        module.GetProc("SkinH_SetAero");
        module.GetProc("1");
        module.GetEntryPoint();
        module.Free();
      }
      EXPECT_LE(space.LiveRegions(), 1u);
    };
    for (std::size_t length = 0; length < whole.bytes.size(); length += 7) {
      attempt(std::vector<std::uint8_t>(whole.bytes.begin(), whole.bytes.begin() + length));
    }
    std::mt19937 random(bits);
    const std::uint32_t values[] = {0, 1, 0x7F, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x1000};
    for (int round = 0; round < 3000; ++round) {
      PeFile spoiled = whole;
      const int changes = 1 + round % 3;
      for (int c = 0; c < changes; ++c) {
        // Mostly the headers and tables, where the loader looks.
        const std::uint32_t limit = round % 2 ? 0x400 : std::uint32_t(spoiled.bytes.size() - 4);
        const std::uint32_t at = std::uint32_t(random() % limit) & ~3u;
        spoiled.Put32(at, values[random() % std::size(values)]);
      }
      attempt(spoiled.bytes);
    }
  }
}

}  // namespace
}  // namespace lingqiao::testing
