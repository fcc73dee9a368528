// The header fields the loader works from, read from a file buffer or from a loaded region.
#pragma once

#include <cstdint>

#include "skin/pe_format.h"

namespace lingqiao::pe {

struct DataDirectory {
  std::uint32_t virtualAddress = 0;
  std::uint32_t size = 0;
};

struct ImageHeaders {
  std::uint32_t ntOffset = 0;        // e_lfanew
  std::size_t pointerWidth = 4;      // 4: PE32, 8: PE32+
  std::uint16_t numberOfSections = 0;
  std::uint16_t characteristics = 0;
  std::uint32_t entryPoint = 0;      // AddressOfEntryPoint
  std::uint64_t imageBase = 0;
  std::uint32_t sectionAlignment = 0;
  std::uint32_t sizeOfImage = 0;
  DataDirectory exports, imports, relocations;

  std::uint64_t NtHeadersSize() const { return pointerWidth == 8 ? kNtHeadersSize64 : kNtHeadersSize32; }
  // The section table starts right after the fixed-size NT headers of the image's format.
  std::uint64_t SectionTableOffset() const { return std::uint64_t(ntOffset) + NtHeadersSize(); }
  // DOS header and stub, NT headers and section table: what is copied to the region.
  std::uint64_t HeadersEnd() const { return SectionTableOffset() + std::uint64_t(kSectionHeaderSize) * numberOfSections; }
  bool IsDll() const { return (characteristics & kFileDll) != 0; }
};

// Reads the DOS and NT headers: "MZ", the "PE" signature and both header blocks inside
// `bytes`. The optional header's Magic 0x20B means PE32+; any other value is read as PE32.
// Does not require the section table to be inside.
inline bool ReadImageHeaders(const Bytes& bytes, ImageHeaders* h) {
  std::uint16_t magic;
  if (bytes.size() < kDosHeaderSize || !bytes.Read(kDosMagicOffset, &magic) || magic != kDosMagic) return false;
  if (!bytes.Read(kNtHeadersOffsetField, &h->ntOffset)) return false;
  const std::uint64_t nt = h->ntOffset;
  std::uint32_t signature;
  std::uint16_t optionalMagic;
  if (!bytes.Read(nt, &signature) || signature != kNtSignature) return false;
  if (!bytes.Read(nt + kOptionalMagic, &optionalMagic)) return false;
  h->pointerWidth = optionalMagic == kMagicPe32Plus ? 8 : 4;
  if (!bytes.Contains(nt, h->NtHeadersSize())) return false;
  bytes.Read(nt + kNumberOfSections, &h->numberOfSections);
  bytes.Read(nt + kCharacteristics, &h->characteristics);
  bytes.Read(nt + kAddressOfEntryPoint, &h->entryPoint);
  bytes.Read(nt + kSectionAlignment, &h->sectionAlignment);
  bytes.Read(nt + kSizeOfImage, &h->sizeOfImage);
  std::uint64_t directories;
  if (h->pointerWidth == 8) {
    bytes.Read(nt + kImageBase64, &h->imageBase);
    directories = nt + kDataDirectories64;
  } else {
    std::uint32_t base32 = 0;
    bytes.Read(nt + kImageBase32, &base32);
    h->imageBase = base32;
    directories = nt + kDataDirectories32;
  }
  auto directory = [&](int index, DataDirectory* d) {
    bytes.Read(directories + kDataDirectorySize * index, &d->virtualAddress);
    bytes.Read(directories + kDataDirectorySize * index + 4, &d->size);
  };
  directory(kDirectoryExport, &h->exports);
  directory(kDirectoryImport, &h->imports);
  directory(kDirectoryBaseRelocation, &h->relocations);
  return true;
}

}  // namespace lingqiao::pe
