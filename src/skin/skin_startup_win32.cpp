#include <span>

#include "skin/embedded_skin.h"
#include "skin/skin_startup.h"

namespace lingqiao {

MemoryModule g_skinModule(ProcessAddressSpace());

namespace {
std::vector<unsigned char> g_keptSkinData;
}  // namespace

void LoadSkinLibrary() {
  g_skinModule.Load(std::span<const std::uint8_t>(SkinLibraryImage, SkinLibraryImageSize));
}

void ApplySkin(int aeroValue) {
  g_keptSkinData.assign(SkinData, SkinData + SkinDataSize);
  AttachSkin(g_skinModule, SkinData, SkinDataSize, aeroValue);
}

void ReleaseSkinGlobals() { std::vector<unsigned char>().swap(g_keptSkinData); }

const std::vector<unsigned char>& KeptSkinData() { return g_keptSkinData; }

}  // namespace lingqiao
