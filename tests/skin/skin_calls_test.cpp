// The calls into the skin library: which exports, in which order, with which arguments,
// looked up at the time of each call.
#include "image_fixture.h"
#include "skin/embedded_skin.h"
#include "skin/skin_startup.h"

namespace lingqiao::testing {
namespace {

// A stand-in for the skin library: the three exports at known places.
struct SkinLibraryStandIn {
  explicit SkinLibraryStandIn(int bits, std::vector<std::string> names = {"SkinH_AttachRes", "SkinH_AdjustAero", "SkinH_SetAero"})
      : space(bits), dll(bits) {
    for (std::size_t i = 0; i < names.size(); ++i) dll.writer.Export(dll.text + 0x10 * std::uint32_t(i + 1), names[i]);
    EXPECT_TRUE(module.Load(Bytes(dll.writer.Build())));
  }
  Address At(int i) const { return module.GetBase() + dll.text + 0x10 * (i + 1); }
  std::vector<SimulatedAddressSpace::CallRecord> CallsAfterLoad() const {
    return {space.calls().begin() + 1, space.calls().end()};  // the entry point's attach first
  }
  SimulatedAddressSpace space;
  SmallDll dll;
  MemoryModule module{space};
};

TEST(SkinCalls, AttachThenAdjustThenShadowWithTheProgramsArguments) {
  for (int bits : {32, 64}) {
    for (int aero : {6, 9, -1}) {
      SkinLibraryStandIn library(bits);
      AttachSkin(library.module, SkinData, SkinDataSize, aero);
      const auto calls = library.CallsAfterLoad();
      ASSERT_EQ(calls.size(), 3u);
      EXPECT_EQ(calls[0].function, library.At(0));
      EXPECT_EQ(calls[0].arguments, (CallArguments{reinterpret_cast<std::uintptr_t>(SkinData), SkinDataSize, 0, 0, 0, 0, 0, 0, 0, 0}));
      EXPECT_EQ(library.space.ReadBytes(calls[0].arguments[0], SkinDataSize),
                std::vector<std::uint8_t>(SkinData, SkinData + SkinDataSize));
      EXPECT_EQ(calls[1].function, library.At(1));
      EXPECT_EQ(calls[1].arguments, (CallArguments{255, 0, 0, std::uint32_t(aero), 0, 0, 0, 0, 0, 0}));
      EXPECT_EQ(calls[2].function, library.At(2));
      EXPECT_EQ(calls[2].arguments, (CallArguments{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
  }
}

TEST(SkinCalls, AMissingExportIsNotCalledAndTheOthersStillAre) {
  SkinLibraryStandIn library(32, {"SkinH_AttachRes", "skinh_adjustaero", "SkinH_SetAero"});
  AttachSkin(library.module, SkinData, SkinDataSize, 6);
  const auto calls = library.CallsAfterLoad();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, library.At(0));
  EXPECT_EQ(calls[1].function, library.At(2));
}

TEST(SkinCalls, NothingIsCalledWithoutALoadedLibrary) {
  SimulatedAddressSpace space(32);
  MemoryModule module(space);
  AttachSkin(module, SkinData, SkinDataSize, 6);
  EXPECT_TRUE(space.calls().empty());
}

TEST(SkinCalls, SkinDataIsTheSkinFile) {
  ASSERT_GT(SkinDataSize, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(SkinData), 4), ".SHE");
}

}  // namespace
}  // namespace lingqiao::testing
