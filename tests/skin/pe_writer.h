// Writes small PE32 and PE32+ DLL files for the loader's tests: sections with and without
// raw data, base relocations of any type, imports by name and by ordinal, exports by name,
// by ordinal and forwarded. The tables go into sections of their own after the test's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lingqiao::testing {

struct PeFile {
  std::vector<std::uint8_t> bytes;
  std::uint32_t ntOffset = 0;
  std::uint32_t sectionTable = 0;
  std::uint32_t exportDirectory = 0;     // RVAs (0 when absent)
  std::uint32_t importDirectory = 0;
  std::uint32_t relocationDirectory = 0;
  std::vector<std::uint32_t> importSlots;  // the IAT slot of each import, in the order added
  std::map<std::string, std::uint32_t> sectionRvas;

  // The file offset of an RVA inside a section's raw data; throws when there is none.
  std::uint32_t FileOffset(std::uint32_t rva) const;
  void Put16(std::uint32_t offset, std::uint16_t value);
  void Put32(std::uint32_t offset, std::uint32_t value);
  void Put64(std::uint32_t offset, std::uint64_t value);
  // The offset of an optional-header field given for PE32 (the PE32+ place is worked out).
  std::uint32_t OptionalField(std::uint32_t pe32Offset) const;
  bool pe64 = false;
};

class PeWriter {
 public:
  explicit PeWriter(int bits = 32) : pe64_(bits == 64) {}

  std::uint64_t imageBase = 0x10000000;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t fileAlignment = 0x200;
  bool dll = true;
  bool executable = true;
  std::uint32_t entryPoint = 0;
  std::uint32_t exportBase = 1;
  std::uint32_t sizeOfImageAdjust = 0;  // subtracted from the true SizeOfImage

  // A section; empty `data` gives one without raw data. `virtualSize` 0: the data's size.
  // Returns its RVA.
  std::uint32_t AddSection(const std::string& name, std::vector<std::uint8_t> data, std::uint32_t virtualSize = 0);
  // A section placed after the table sections, last in the image.
  void AddTrailingSection(const std::string& name, std::vector<std::uint8_t> data) {
    trailing_.push_back({name, std::move(data), 0, 0});
  }
  void AddRelocation(int type, std::uint32_t rva) { relocations_.push_back({type, rva}); }
  void Import(const std::string& library, const std::string& name) { imports_.push_back({library, name, 0}); }
  void ImportOrdinal(const std::string& library, std::uint16_t ordinal) { imports_.push_back({library, "", ordinal}); }
  // The next function of the export table (index 0, 1, ...): a code RVA, or a forwarder
  // text when `forwarder` is not empty. An empty name exports by ordinal only.
  void Export(std::uint32_t rva, const std::string& name = "", const std::string& forwarder = "") {
    exports_.push_back({rva, name, forwarder});
  }
  // Stores the names in the reverse order of their pointers.
  bool reverseNameStorage = false;

  PeFile Build() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint32_t virtualSize, rva;
  };
  struct Relocation {
    int type;
    std::uint32_t rva;
  };
  struct ImportEntry {
    std::string library, name;
    std::uint16_t ordinal;
  };
  struct ExportEntry {
    std::uint32_t rva;
    std::string name, forwarder;
  };
  std::uint32_t NextRva(const std::vector<Section>& sections) const;

  bool pe64_;
  std::vector<Section> sections_, trailing_;
  std::vector<Relocation> relocations_;
  std::vector<ImportEntry> imports_;
  std::vector<ExportEntry> exports_;
};

}  // namespace lingqiao::testing
