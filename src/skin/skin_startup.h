// Loading the skin library from memory and putting the skin on the program's windows.
//
// Where the program calls them (the main window wires them in):
//   program entry, after the global objects: LoadSkinLibrary(), before any window exists;
//   the main window's creation handler, first step: ApplySkin();
//   ShutdownCleanup, last: ReleaseSkinGlobals().
// All of them on the user-interface thread.
#pragma once

#include <cstddef>
#include <vector>

#include "skin/memory_module.h"

namespace lingqiao {

// The three calls into a loaded skin library, each export looked up by its exact name at
// the time of its call:
//   "SkinH_AttachRes"(address of skinData itself, its length, 0, 0, 0, 0),
//   "SkinH_AdjustAero"(255, 0, 0, aeroValue, 0, 0, 0, 0, 0),
//   "SkinH_SetAero"(1).
// A call whose export the module does not have (nothing loaded, or a library without it)
// is not made; the others still are. The answers are not used.
void AttachSkin(const MemoryModule& module, const unsigned char* skinData, std::size_t skinDataSize, int aeroValue);

#ifdef _WIN32
// The one module: the skin library, loaded from SkinLibraryImage. Destroying it at the
// program's end leaves the library in place until the process ends.
extern MemoryModule g_skinModule;

// g_skinModule.Load(SkinLibraryImage). A failure is not reported: the program goes on
// without a skin.
void LoadSkinLibrary();

// Keeps a copy of SkinData (replacing any earlier one), then AttachSkin(g_skinModule,
// SkinData, SkinDataSize, aeroValue): the library gets the constant itself, not the copy.
void ApplySkin(int aeroValue = 6);

// Releases the kept copy. g_skinModule itself is left for the end of the process.
void ReleaseSkinGlobals();

// The copy ApplySkin keeps (empty before it and after ReleaseSkinGlobals).
const std::vector<unsigned char>& KeptSkinData();
#endif

}  // namespace lingqiao
