// What the program carries of its skin, made into constants at build time.
#pragma once

#include <cstddef>

namespace lingqiao {

// The skin library's whole DLL file (src/skin/library), built for the program's own
// architecture; it begins with "MZ". Only MemoryModule::Load reads it. Windows builds only.
extern const unsigned char SkinLibraryImage[];
extern const std::size_t SkinLibraryImageSize;

// The skin (src/skin/skins/lingqiao.she); it begins with ".SHE". Only the skin library
// reads its contents.
extern const unsigned char SkinData[];
extern const std::size_t SkinDataSize;

}  // namespace lingqiao
