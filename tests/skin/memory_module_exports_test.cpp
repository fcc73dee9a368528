// Looking up exports by name, by ordinal and through forwarders.
#include "image_fixture.h"

namespace lingqiao::testing {
namespace {

// Exports with ordinal base 5: index 0 "SkinH_AttachRes", 1 "SkinH_AdjustAero", 2 by
// ordinal only, 3 "SkinH_SetAero", 4 "Empty" (address 0), 5 "Sleepy" forwarded to
// KERNEL32.Sleep, 6 "ByOrdinal" forwarded to KERNEL32.#17, 7 "Nowhere" forwarded to a
// library that is not there.
class Exports : public ::testing::TestWithParam<bool> {
 protected:
  Exports() : space(32), dll(32) {
    kernel = space.AddLibrary("KERNEL32.dll");
    sleep = space.AddFunction(kernel, "Sleep");
    seventeen = space.AddFunction(kernel, "", 17);
    dll.writer.exportBase = 5;
    dll.writer.reverseNameStorage = GetParam();
    dll.writer.Export(dll.text + 0x00, "SkinH_AttachRes");
    dll.writer.Export(dll.text + 0x04, "SkinH_AdjustAero");
    dll.writer.Export(dll.text + 0x08);
    dll.writer.Export(dll.text + 0x0C, "SkinH_SetAero");
    dll.writer.Export(0, "Empty");
    dll.writer.Export(0, "Sleepy", "KERNEL32.Sleep");
    dll.writer.Export(0, "ByOrdinal", "KERNEL32.#17");
    dll.writer.Export(0, "Nowhere", "MISSING.Function");
    file = dll.writer.Build();
    module = std::make_unique<MemoryModule>(space);
    EXPECT_TRUE(module->Load(Bytes(file)));
    base = module->GetBase();
  }
  SimulatedAddressSpace space;
  SmallDll dll;
  PeFile file;
  std::unique_ptr<MemoryModule> module;
  Address base = 0, kernel = 0, sleep = 0, seventeen = 0;
};

INSTANTIATE_TEST_SUITE_P(Loader, Exports, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "names_stored_in_reverse" : "names_stored_in_order"; });

TEST_P(Exports, ByExactName) {
  const std::pair<const char*, Address> cases[] = {
      {"SkinH_AttachRes", dll.text + 0x00}, {"SkinH_AdjustAero", dll.text + 0x04}, {"SkinH_SetAero", dll.text + 0x0C},
      {"skinh_setaero", 0},  {"SkinH_SetAero ", 0}, {"SkinH_SetAer", 0}, {"", 0}, {"Empty", 0},
  };
  for (const auto& [name, rva] : cases) {
    EXPECT_EQ(module->GetProc(name), rva ? base + rva : 0) << '"' << name << '"';
  }
}

TEST_P(Exports, ByOrdinalText) {
  const std::pair<const char*, Address> cases[] = {
      {"5", dll.text + 0x00}, {"7", dll.text + 0x08}, {"8", dll.text + 0x0C},
      {"9", 0},                          // address 0
      {"4", 0}, {"13", 0},               // below Base; Base + NumberOfFunctions
      {"-3", 0}, {"0", 0},               // ordinals, none in range
      {"05", 0}, {"7abc", 0}, {"+7", 0}, // names, and no export has them
      {"99999999999999999999", 0},
  };
  for (const auto& [name, rva] : cases) {
    EXPECT_EQ(module->GetProc(name), rva ? base + rva : 0) << '"' << name << '"';
  }
}

TEST_P(Exports, ForwardedExportsAreLookedUpInTheirLibrary) {
  EXPECT_EQ(module->GetProc("Sleepy"), sleep);
  EXPECT_EQ(module->GetProc("ByOrdinal"), seventeen);
  EXPECT_EQ(module->GetProc("10"), sleep);
  EXPECT_EQ(module->GetProc("Nowhere"), 0u);
  EXPECT_EQ(space.libraryRequests().back(), "MISSING");
}

TEST(Loader, AnImageWithoutExportsHasNone) {
  SmallDll dll(32);
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(dll.writer.Build())));
  EXPECT_EQ(module.GetProc("SkinH_SetAero"), 0u);
  EXPECT_EQ(module.GetProc("1"), 0u);
}

TEST(Loader, NameOrdinalsOutsideTheFunctionTableAreSkipped) {
  SmallDll dll(32);
  dll.writer.Export(dll.text, "First");
  dll.writer.Export(dll.text + 4, "Second");
  dll.writer.Export(dll.text + 8);
  PeFile file = dll.writer.Build();
  // Two functions counted, and the first name's ordinal is the third.
  const std::uint32_t directory = file.FileOffset(file.exportDirectory);
  file.Put32(directory + 20, 2);
  file.Put16(directory + 40 + 3 * 4 + 2 * 4, 2);
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  EXPECT_EQ(module.GetProc("First"), 0u);
  EXPECT_EQ(module.GetProc("Second"), module.GetBase() + dll.text + 4);
  EXPECT_EQ(module.GetProc("3"), 0u);
}

}  // namespace
}  // namespace lingqiao::testing
