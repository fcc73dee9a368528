// Field offsets and constants of the PE image format (as published for IMAGE_DOS_HEADER,
// IMAGE_NT_HEADERS32/64, IMAGE_SECTION_HEADER, IMAGE_BASE_RELOCATION,
// IMAGE_IMPORT_DESCRIPTOR and IMAGE_EXPORT_DIRECTORY), and a bounded reader of image bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lingqiao::pe {

// IMAGE_DOS_HEADER
inline constexpr std::size_t kDosHeaderSize = 64;
inline constexpr std::size_t kDosMagicOffset = 0;       // e_magic
inline constexpr std::size_t kNtHeadersOffsetField = 0x3C;  // e_lfanew
inline constexpr std::uint16_t kDosMagic = 0x5A4D;      // "MZ"

// IMAGE_NT_HEADERS: Signature, IMAGE_FILE_HEADER, optional header.
inline constexpr std::uint32_t kNtSignature = 0x00004550;  // "PE\0\0"
inline constexpr std::size_t kFileHeaderOffset = 4;
inline constexpr std::size_t kMachine = kFileHeaderOffset + 0;
inline constexpr std::size_t kNumberOfSections = kFileHeaderOffset + 2;
inline constexpr std::size_t kSizeOfOptionalHeader = kFileHeaderOffset + 16;
inline constexpr std::size_t kCharacteristics = kFileHeaderOffset + 18;
inline constexpr std::size_t kOptionalHeaderOffset = 24;
inline constexpr std::uint16_t kFileExecutableImage = 0x0002;
inline constexpr std::uint16_t kFileDll = 0x2000;

// Optional header, from the start of the NT headers.
inline constexpr std::size_t kOptionalMagic = kOptionalHeaderOffset + 0;
inline constexpr std::uint16_t kMagicPe32 = 0x10B;
inline constexpr std::uint16_t kMagicPe32Plus = 0x20B;
inline constexpr std::size_t kAddressOfEntryPoint = kOptionalHeaderOffset + 16;
inline constexpr std::size_t kImageBase32 = kOptionalHeaderOffset + 28;  // 4 bytes
inline constexpr std::size_t kImageBase64 = kOptionalHeaderOffset + 24;  // 8 bytes
inline constexpr std::size_t kSectionAlignment = kOptionalHeaderOffset + 32;
inline constexpr std::size_t kFileAlignment = kOptionalHeaderOffset + 36;
inline constexpr std::size_t kSizeOfImage = kOptionalHeaderOffset + 56;
inline constexpr std::size_t kSizeOfHeaders = kOptionalHeaderOffset + 60;
inline constexpr std::size_t kNumberOfRvaAndSizes32 = kOptionalHeaderOffset + 92;
inline constexpr std::size_t kNumberOfRvaAndSizes64 = kOptionalHeaderOffset + 108;
inline constexpr std::size_t kDataDirectories32 = kOptionalHeaderOffset + 96;
inline constexpr std::size_t kDataDirectories64 = kOptionalHeaderOffset + 112;
inline constexpr std::size_t kOptionalHeaderSize32 = 224;
inline constexpr std::size_t kOptionalHeaderSize64 = 240;
inline constexpr std::size_t kNtHeadersSize32 = 24 + kOptionalHeaderSize32;  // 248
inline constexpr std::size_t kNtHeadersSize64 = 24 + kOptionalHeaderSize64;  // 264

// Data directory entries: VirtualAddress, Size.
inline constexpr int kDirectoryExport = 0;
inline constexpr int kDirectoryImport = 1;
inline constexpr int kDirectoryBaseRelocation = 5;
inline constexpr std::size_t kDataDirectorySize = 8;

// IMAGE_SECTION_HEADER
inline constexpr std::size_t kSectionHeaderSize = 40;
inline constexpr std::size_t kSectionVirtualSize = 8;
inline constexpr std::size_t kSectionVirtualAddress = 12;
inline constexpr std::size_t kSectionSizeOfRawData = 16;
inline constexpr std::size_t kSectionPointerToRawData = 20;
inline constexpr std::size_t kSectionCharacteristics = 36;

// IMAGE_BASE_RELOCATION and its entries (type in the top 4 bits, offset in the low 12).
inline constexpr std::size_t kRelocationBlockHeaderSize = 8;
inline constexpr int kRelocationAbsolute = 0;
inline constexpr int kRelocationHigh = 1;
inline constexpr int kRelocationLow = 2;
inline constexpr int kRelocationHighLow = 3;
inline constexpr int kRelocationDir64 = 10;

// IMAGE_IMPORT_DESCRIPTOR
inline constexpr std::size_t kImportDescriptorSize = 20;
inline constexpr std::size_t kImportOriginalFirstThunk = 0;
inline constexpr std::size_t kImportName = 12;
inline constexpr std::size_t kImportFirstThunk = 16;
inline constexpr std::uint64_t kOrdinalFlag32 = 0x80000000u;
inline constexpr std::uint64_t kOrdinalFlag64 = 0x8000000000000000ull;

// IMAGE_EXPORT_DIRECTORY
inline constexpr std::size_t kExportDirectorySize = 40;
inline constexpr std::size_t kExportName = 12;
inline constexpr std::size_t kExportBase = 16;
inline constexpr std::size_t kExportNumberOfFunctions = 20;
inline constexpr std::size_t kExportNumberOfNames = 24;
inline constexpr std::size_t kExportAddressOfFunctions = 28;
inline constexpr std::size_t kExportAddressOfNames = 32;
inline constexpr std::size_t kExportAddressOfNameOrdinals = 36;

// DllMain's reasons.
inline constexpr std::uint64_t kDllProcessDetach = 0;
inline constexpr std::uint64_t kDllProcessAttach = 1;

// Little-endian bytes with every access checked against their end: a read outside gives
// false and leaves the value alone, so a hostile image can never make us touch other memory.
// Offsets are 64-bit, so that offset + length cannot wrap for any 32-bit field of an image.
class Bytes {
 public:
  Bytes() = default;
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  const std::uint8_t* data() const { return data_; }
  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  template <typename T>
  bool Read(std::uint64_t offset, T* value) const {
    if (!Contains(offset, sizeof(T))) return false;
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(T(data_[offset + i]) << (8 * i));
    *value = v;
    return true;
  }
  // The pointer-sized field at `offset` of an image whose pointers are `width` bytes (4 or 8).
  bool ReadPointer(std::uint64_t offset, std::size_t width, std::uint64_t* value) const {
    if (width == 8) return Read(offset, value);
    std::uint32_t v;
    if (!Read(offset, &v)) return false;
    *value = v;
    return true;
  }
  // The zero-terminated text at `offset`, or nullptr when its terminator is not inside.
  const char* Text(std::uint64_t offset) const {
    if (offset >= size_) return nullptr;
    const void* end = std::memchr(data_ + offset, 0, size_ - offset);
    return end ? reinterpret_cast<const char*>(data_ + offset) : nullptr;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The same for memory we may also write (the loaded region).
class WritableBytes : public Bytes {
 public:
  WritableBytes() = default;
  WritableBytes(std::uint8_t* data, std::size_t size) : Bytes(data, size), writable_(data) {}

  std::uint8_t* writable() const { return writable_; }
  template <typename T>
  bool Write(std::uint64_t offset, T value) {
    if (!Contains(offset, sizeof(T))) return false;
    for (std::size_t i = 0; i < sizeof(T); ++i) writable_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
  }
  bool WritePointer(std::uint64_t offset, std::size_t width, std::uint64_t value) {
    return width == 8 ? Write(offset, value) : Write(offset, static_cast<std::uint32_t>(value));
  }

 private:
  std::uint8_t* writable_ = nullptr;
};

}  // namespace lingqiao::pe
