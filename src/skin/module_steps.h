// The loader's steps that work on a mapped region (memory_module_links.cpp).
#pragma once

#include "skin/address_space.h"
#include "skin/image_headers.h"

namespace lingqiao::module_image {

// Adds base − ImageBase to every pointer-sized relocation of the image's format (HIGHLOW in
// PE32, DIR64 in PE32+), skipping other types. The walk ends at the directory's end or at a
// block whose VirtualAddress is 0; a block shorter than its header, a block or a target
// outside the directory or region, and a target on the headers (DOS header to section
// table) fail it.
bool ApplyRelocations(pe::WritableBytes& region, Address base, const pe::ImageHeaders& h);

// Loads each imported library and writes every import's address over its slot of the
// import address table (FirstThunk). Fails on an import that nothing resolves, on a
// table, text or slot that runs outside the region, and on a slot on the headers.
bool ResolveImports(AddressSpace& space, pe::WritableBytes& region, Address base,
                    const pe::ImageHeaders& h, Address resolver, Address userValue);

}  // namespace lingqiao::module_image
