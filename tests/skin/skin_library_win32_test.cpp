// The embedded skin library through the real loader: VirtualAlloc, the system's libraries,
// the entry point, and its exports called through CallAddress as the program calls them.
#include <windows.h>

#include <gtest/gtest.h>

#include <span>
#include <thread>
#include <vector>

#include "skin/embedded_skin.h"
#include "skin/skin_startup.h"

namespace lingqiao {
namespace {

std::span<const std::uint8_t> LibraryImage() { return {SkinLibraryImage, SkinLibraryImageSize}; }

TEST(SkinLibrary, TheEmbeddedConstantsAreWholeFiles) {
  ASSERT_GT(SkinLibraryImageSize, 1024u);
  EXPECT_EQ(SkinLibraryImage[0], 'M');
  EXPECT_EQ(SkinLibraryImage[1], 'Z');
  ASSERT_GT(SkinDataSize, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(SkinData), 4), ".SHE");
}

TEST(SkinLibrary, LoadsFromMemoryWithItsThreeExports) {
  MemoryModule module(ProcessAddressSpace());
  ASSERT_TRUE(module.Load(LibraryImage()));
  const Address base = module.GetBase();
  ASSERT_NE(base, 0u);
  MEMORY_BASIC_INFORMATION info;
  ASSERT_TRUE(VirtualQuery(reinterpret_cast<void*>(base), &info, sizeof info));
  EXPECT_EQ(info.Type, static_cast<DWORD>(MEM_PRIVATE));  // not mapped from a file
  for (const char* name : {"SkinH_AttachRes", "SkinH_AdjustAero", "SkinH_SetAero", "1", "2", "3"}) {
    const Address address = module.GetProc(name);
    EXPECT_GT(address, base) << name;
    EXPECT_LT(address, base + info.RegionSize) << name;
  }
  for (const char* name : {"skinh_setaero", "SkinH_SetAero@4", "0", "4", "DllMain"}) {
    EXPECT_EQ(module.GetProc(name), 0u) << name;
  }
  EXPECT_TRUE(module.Free());
  EXPECT_EQ(VirtualQuery(reinterpret_cast<void*>(base), &info, sizeof info) && info.State == MEM_COMMIT, false);
}

// The exports with the arguments the program passes, on a thread of their own (the hook
// they leave behind belongs to it).
TEST(SkinLibrary, ExportsAnswerThroughCallAddress) {
  std::thread([] {
    MemoryModule module(ProcessAddressSpace());
    ASSERT_TRUE(module.Load(LibraryImage()));
    const Address attach = module.GetProc("SkinH_AttachRes");
    const Address data = reinterpret_cast<std::uintptr_t>(SkinData);
    EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(attach, data, SkinDataSize, 0, 0, 0, 0)), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(module.GetProc("SkinH_AdjustAero"), 255, 0, 0, 6, 0, 0, 0, 0, 0)), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(module.GetProc("SkinH_SetAero"), 1)), 1u);

    // Malformed skins are refused: changed, cut short, none at all.
    std::vector<unsigned char> changed(SkinData, SkinData + SkinDataSize);
    changed[20] ^= 0x40;
    const std::pair<Address, Address> refused[] = {
        {reinterpret_cast<std::uintptr_t>(changed.data()), changed.size()},
        {data, SkinDataSize - 1},
        {data, 4},
        {0, SkinDataSize},
        {data, 0},
        {data, 0xFFFFFFFFu},  // a negative length
    };
    for (const auto& [address, length] : refused) {
      EXPECT_EQ(static_cast<std::uint32_t>(module.CallAddress(attach, address, length, 0, 0, 0, 0)), 0u) << length;
    }
    EXPECT_TRUE(module.Free());
  }).join();
}

TEST(SkinLibrary, StartUpFunctionsLoadApplyAndRelease) {
  std::thread([] {
    EXPECT_EQ(g_skinModule.GetBase(), 0u);
    LoadSkinLibrary();
    ASSERT_NE(g_skinModule.GetBase(), 0u);
    EXPECT_TRUE(KeptSkinData().empty());
    ApplySkin();
    ASSERT_EQ(KeptSkinData().size(), SkinDataSize);
    EXPECT_TRUE(std::equal(KeptSkinData().begin(), KeptSkinData().end(), SkinData));
    EXPECT_NE(KeptSkinData().data(), SkinData);
    ApplySkin(9);  // a second time: the copy is replaced
    EXPECT_EQ(KeptSkinData().size(), SkinDataSize);
    ReleaseSkinGlobals();
    EXPECT_TRUE(KeptSkinData().empty());
    EXPECT_NE(g_skinModule.GetBase(), 0u);  // the library stays for the rest of the process
  }).join();
}

}  // namespace
}  // namespace lingqiao
