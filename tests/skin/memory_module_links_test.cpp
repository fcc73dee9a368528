// Linking imports: by name and by ordinal, through the system's libraries and through a
// resolver.
#include "image_fixture.h"

namespace lingqiao::testing {
namespace {

class Imports : public ::testing::TestWithParam<int> {
 protected:
  Imports() : space(GetParam()), dll(GetParam()) {
    kernel = space.AddLibrary("KERNEL32.dll");
    user = space.AddLibrary("user32.dll");
    sleep = space.AddFunction(kernel, "Sleep");
    byOrdinal = space.AddFunction(kernel, "", 17);
    message = space.AddFunction(user, "MessageBoxA");
    dll.writer.Import("KERNEL32.dll", "Sleep");
    dll.writer.ImportOrdinal("KERNEL32.dll", 17);
    dll.writer.Import("USER32", "MessageBoxA");
  }
  int width() const { return GetParam() / 8; }
  Address Slot(const PeFile& file, Address base, int i) const { return base + file.importSlots[i]; }

  SimulatedAddressSpace space;
  SmallDll dll;
  Address kernel, user, sleep, byOrdinal, message;
};

INSTANTIATE_TEST_SUITE_P(Loader, Imports, ::testing::Values(32, 64),
                         [](const auto& info) { return "PE" + std::string(info.param == 64 ? "32plus" : "32"); });

TEST_P(Imports, ByNameAndByOrdinalFromTheSystemLibraries) {
  const PeFile file = dll.writer.Build();
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file)));
  const Address base = module.GetBase();
  EXPECT_EQ(ReadValue(space, Slot(file, base, 0), width()), sleep);
  EXPECT_EQ(ReadValue(space, Slot(file, base, 1), width()), byOrdinal);
  EXPECT_EQ(ReadValue(space, Slot(file, base, 2), width()), message);
  EXPECT_EQ(space.libraryRequests(), (std::vector<std::string>{"KERNEL32.dll", "USER32"}));
  // Imports are linked before the entry point runs.
  ASSERT_EQ(space.calls().size(), 1u);
  EXPECT_EQ(space.calls()[0].function, base + dll.writer.entryPoint);
}

TEST_P(Imports, ResolverGetsTheNamesAsTextsAndTheUserValue) {
  const PeFile file = dll.writer.Build();
  const Address resolver = 0x5000;
  std::vector<std::tuple<std::string, std::string, Address>> asked;
  space.OnCall(resolver, [&](const CallArguments& a) -> Address {
    asked.emplace_back(space.ReadText(a[0]).value_or("?"), space.ReadText(a[1]).value_or("?"), a[2]);
    return asked.size() == 2 ? 0xABC0 : 0;  // the ordinal import is the resolver's
  });
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file), resolver, 0x77));
  const Address base = module.GetBase();
  EXPECT_EQ(asked, (std::vector<std::tuple<std::string, std::string, Address>>{
                       {"KERNEL32.dll", "Sleep", 0x77}, {"KERNEL32.dll", "17", 0x77}, {"USER32", "MessageBoxA", 0x77}}));
  EXPECT_EQ(ReadValue(space, Slot(file, base, 0), width()), sleep);
  EXPECT_EQ(ReadValue(space, Slot(file, base, 1), width()), 0xABC0u);
  EXPECT_EQ(ReadValue(space, Slot(file, base, 2), width()), message);
}

TEST_P(Imports, ResolverAnsweringZeroLeavesEveryImportToTheSystem) {
  const PeFile file = dll.writer.Build();
  space.OnCall(0x5000, [](const CallArguments&) { return Address{0}; });
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file), 0x5000));
  EXPECT_EQ(ReadValue(space, Slot(file, module.GetBase(), 1), width()), byOrdinal);
}

TEST_P(Imports, AnImportNothingResolvesFailsTheLoadBeforeTheEntryPoint) {
  struct Case {
    const char* library;
    const char* name;
    std::uint16_t ordinal;
  };
  for (const Case& c : {Case{"KERNEL32.dll", "NoSuchFunction", 0}, Case{"KERNEL32.dll", "", 999},
                        Case{"nosuch.dll", "Sleep", 0}}) {
    SimulatedAddressSpace s(GetParam());
    const Address k = s.AddLibrary("KERNEL32.dll");
    s.AddFunction(k, "Sleep");
    SmallDll d(GetParam());
    d.writer.Import("KERNEL32.dll", "Sleep");
    if (*c.name) d.writer.Import(c.library, c.name);
    else d.writer.ImportOrdinal(c.library, c.ordinal);
    MemoryModule module(s);
    EXPECT_FALSE(module.Load(Bytes(d.writer.Build()))) << c.library << " " << c.name;
    EXPECT_EQ(module.GetBase(), 0u);
    EXPECT_TRUE(s.calls().empty());
    EXPECT_EQ(s.LiveRegions(), 0u);
  }
}

TEST_P(Imports, ALibraryThatDoesNotLoadCanStillBeAnsweredByTheResolver) {
  dll.writer.Import("virtual.dll", "Anything");
  const PeFile file = dll.writer.Build();
  space.OnCall(0x5000, [&](const CallArguments& a) -> Address {
    return space.ReadText(a[0]) == "virtual.dll" ? 0x6000 : 0;
  });
  MemoryModule module(space);
  ASSERT_TRUE(module.Load(Bytes(file), 0x5000));
  EXPECT_EQ(ReadValue(space, Slot(file, module.GetBase(), 3), width()), 0x6000u);
}

}  // namespace
}  // namespace lingqiao::testing
