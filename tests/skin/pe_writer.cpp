#include "pe_writer.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace lingqiao::testing {
namespace {

std::uint32_t Align(std::uint32_t value, std::uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, int width) {
  if (bytes.size() < offset + width) bytes.resize(offset + width);
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text) {
  if (bytes.size() < offset + text.size() + 1) bytes.resize(offset + text.size() + 1);
  std::copy(text.begin(), text.end(), bytes.begin() + offset);
  bytes[offset + text.size()] = 0;
}

}  // namespace

std::uint32_t PeFile::FileOffset(std::uint32_t rva) const {
  const std::uint16_t count = static_cast<std::uint16_t>(bytes[ntOffset + 6] | bytes[ntOffset + 7] << 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t at = sectionTable + 40 * i;
    auto get = [&](std::uint32_t o) {
      return std::uint32_t(bytes[at + o]) | std::uint32_t(bytes[at + o + 1]) << 8 |
             std::uint32_t(bytes[at + o + 2]) << 16 | std::uint32_t(bytes[at + o + 3]) << 24;
    };
    const std::uint32_t va = get(12), raw = get(16), pointer = get(20);
    if (rva >= va && rva < va + raw) return pointer + (rva - va);
  }
  throw std::out_of_range("no raw data at this RVA");
}

void PeFile::Put16(std::uint32_t offset, std::uint16_t value) { Put(bytes, offset, value, 2); }
void PeFile::Put32(std::uint32_t offset, std::uint32_t value) { Put(bytes, offset, value, 4); }
void PeFile::Put64(std::uint32_t offset, std::uint64_t value) { Put(bytes, offset, value, 8); }

std::uint32_t PeFile::OptionalField(std::uint32_t pe32Offset) const {
  // PE32+ drops BaseOfData (offset 24) and widens ImageBase and the four stack and heap
  // sizes; the data directories start 16 bytes later.
  std::uint32_t at = pe32Offset;
  if (pe64) {
    if (pe32Offset == 28) at = 24;
    else if (pe32Offset >= 96) at = pe32Offset + 16;
    else if (pe32Offset >= 88) at = pe32Offset + 16;
  }
  return ntOffset + 24 + at;
}

std::uint32_t PeWriter::NextRva(const std::vector<Section>& sections) const {
  std::uint32_t rva = Align(0x1000, sectionAlignment);  // past the headers
  for (const Section& s : sections) {
    rva = std::max(rva, Align(s.rva + std::max<std::uint32_t>(s.virtualSize, 1), sectionAlignment));
  }
  return rva;
}

std::uint32_t PeWriter::AddSection(const std::string& name, std::vector<std::uint8_t> data, std::uint32_t virtualSize) {
  const std::uint32_t rva = NextRva(sections_);
  const std::uint32_t size = virtualSize ? virtualSize : static_cast<std::uint32_t>(data.size());
  sections_.push_back({name, std::move(data), size, rva});
  return rva;
}

PeFile PeWriter::Build() const {
  PeFile file;
  file.pe64 = pe64_;
  std::vector<Section> sections = sections_;
  const int width = pe64_ ? 8 : 4;

  if (!exports_.empty()) {
    const std::uint32_t rva = NextRva(sections);
    std::vector<std::uint8_t> d(40, 0);
    std::vector<std::size_t> named;
    for (std::size_t i = 0; i < exports_.size(); ++i) {
      if (!exports_[i].name.empty()) named.push_back(i);
    }
    const std::uint32_t functions = 40, names = functions + 4 * std::uint32_t(exports_.size());
    const std::uint32_t ordinals = names + 4 * std::uint32_t(named.size());
    std::uint32_t text = Align(ordinals + 2 * std::uint32_t(named.size()), 4);
    Put(d, 12, rva + text, 4);
    PutText(d, text, "test.dll");
    text += 9;
    Put(d, 16, exportBase, 4);
    Put(d, 20, exports_.size(), 4);
    Put(d, 24, named.size(), 4);
    Put(d, 28, rva + functions, 4);
    Put(d, 32, rva + names, 4);
    Put(d, 36, rva + ordinals, 4);
    std::vector<std::uint32_t> nameRvas(named.size());
    std::vector<std::size_t> storage(named.size());
    for (std::size_t k = 0; k < named.size(); ++k) storage[k] = reverseNameStorage ? named.size() - 1 - k : k;
    for (std::size_t k : storage) {
      nameRvas[k] = rva + text;
      PutText(d, text, exports_[named[k]].name);
      text += std::uint32_t(exports_[named[k]].name.size()) + 1;
    }
    for (std::size_t k = 0; k < named.size(); ++k) {
      Put(d, names + 4 * k, nameRvas[k], 4);
      Put(d, ordinals + 2 * k, named[k], 2);
    }
    for (std::size_t i = 0; i < exports_.size(); ++i) {
      std::uint32_t target = exports_[i].rva;
      if (!exports_[i].forwarder.empty()) {
        target = rva + text;
        PutText(d, text, exports_[i].forwarder);
        text += std::uint32_t(exports_[i].forwarder.size()) + 1;
      }
      Put(d, functions + 4 * i, target, 4);
    }
    file.exportDirectory = rva;
    sections.push_back({".edata", d, std::uint32_t(d.size()), rva});
  }

  std::uint32_t importDescriptorsSize = 0;
  if (!imports_.empty()) {
    const std::uint32_t rva = NextRva(sections);
    std::vector<std::string> libraries;
    for (const ImportEntry& e : imports_) {
      if (std::find(libraries.begin(), libraries.end(), e.library) == libraries.end()) libraries.push_back(e.library);
    }
    importDescriptorsSize = 20 * std::uint32_t(libraries.size() + 1);  // with the closing one
    std::vector<std::uint8_t> d(importDescriptorsSize, 0);
    file.importSlots.assign(imports_.size(), 0);
    for (std::size_t l = 0; l < libraries.size(); ++l) {
      std::vector<std::size_t> members;
      for (std::size_t i = 0; i < imports_.size(); ++i) {
        if (imports_[i].library == libraries[l]) members.push_back(i);
      }
      const std::uint32_t lookup = Align(std::uint32_t(d.size()), 8);
      const std::uint32_t slots = lookup + width * std::uint32_t(members.size() + 1);
      std::uint32_t text = slots + width * std::uint32_t(members.size() + 1);
      d.resize(text, 0);
      for (std::size_t m = 0; m < members.size(); ++m) {
        const ImportEntry& e = imports_[members[m]];
        std::uint64_t value;
        if (e.name.empty()) {
          value = (pe64_ ? 0x8000000000000000ull : 0x80000000ull) | e.ordinal;
        } else {
          value = rva + text;
          Put(d, text, 0, 2);  // hint
          PutText(d, text + 2, e.name);
          text += 2 + std::uint32_t(e.name.size()) + 1;
          text += text & 1;
        }
        Put(d, lookup + width * m, value, width);
        Put(d, slots + width * m, value, width);
        file.importSlots[members[m]] = rva + slots + width * std::uint32_t(m);
      }
      Put(d, 20 * l + 0, rva + lookup, 4);
      Put(d, 20 * l + 12, rva + text, 4);
      Put(d, 20 * l + 16, rva + slots, 4);
      PutText(d, text, libraries[l]);
    }
    file.importDirectory = rva;
    sections.push_back({".idata", d, std::uint32_t(d.size()), rva});
  }

  if (!relocations_.empty()) {
    const std::uint32_t rva = NextRva(sections);
    std::map<std::uint32_t, std::vector<std::uint16_t>> pages;
    for (const Relocation& r : relocations_) {
      pages[r.rva & ~0xFFFu].push_back(static_cast<std::uint16_t>(r.type << 12 | (r.rva & 0xFFF)));
    }
    std::vector<std::uint8_t> d;
    for (auto& [page, entries] : pages) {
      if (entries.size() % 2) entries.push_back(0);  // an absolute entry pads the block to 4 bytes
      const std::size_t at = d.size();
      Put(d, at, page, 4);
      Put(d, at + 4, 8 + 2 * entries.size(), 4);
      for (std::size_t i = 0; i < entries.size(); ++i) Put(d, at + 8 + 2 * i, entries[i], 2);
    }
    file.relocationDirectory = rva;
    sections.push_back({".reloc", d, std::uint32_t(d.size()), rva});
  }

  for (Section t : trailing_) {
    t.rva = NextRva(sections);
    t.virtualSize = std::uint32_t(t.data.size());
    sections.push_back(t);
  }

  const std::uint32_t ntOffset = 0x80;
  const std::uint32_t ntSize = pe64_ ? 264 : 248;
  const std::uint32_t sectionTable = ntOffset + ntSize;
  const std::uint32_t headersSize = Align(sectionTable + 40 * std::uint32_t(sections.size()), fileAlignment);
  std::vector<std::uint8_t>& b = file.bytes;
  b.assign(headersSize, 0);
  Put(b, 0, 0x5A4D, 2);
  Put(b, 0x3C, ntOffset, 4);
  Put(b, ntOffset, 0x00004550, 4);
  Put(b, ntOffset + 4, pe64_ ? 0x8664 : 0x14C, 2);
  Put(b, ntOffset + 6, sections.size(), 2);
  Put(b, ntOffset + 20, ntSize - 24, 2);
  Put(b, ntOffset + 22, (executable ? 0x0002 : 0) | (dll ? 0x2000 : 0) | (pe64_ ? 0x0020 : 0x0100), 2);
  const std::uint32_t opt = ntOffset + 24;
  Put(b, opt, pe64_ ? 0x20B : 0x10B, 2);
  Put(b, opt + 16, entryPoint, 4);
  if (pe64_) Put(b, opt + 24, imageBase, 8);
  else Put(b, opt + 28, imageBase, 4);
  Put(b, opt + 32, sectionAlignment, 4);
  Put(b, opt + 36, fileAlignment, 4);
  Put(b, opt + 60, headersSize, 4);
  const std::uint32_t directories = opt + (pe64_ ? 112 : 96);
  Put(b, opt + (pe64_ ? 108 : 92), 16, 4);
  std::uint32_t imageEnd = headersSize;
  std::uint32_t fileEnd = headersSize;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    file.sectionRvas[s.name] = s.rva;
    const std::uint32_t at = sectionTable + 40 * std::uint32_t(i);
    std::copy_n(s.name.begin(), std::min<std::size_t>(8, s.name.size()), b.begin() + at);
    Put(b, at + 8, s.virtualSize, 4);
    Put(b, at + 12, s.rva, 4);
    const std::uint32_t raw = Align(std::uint32_t(s.data.size()), fileAlignment);
    Put(b, at + 16, raw, 4);
    Put(b, at + 20, raw ? fileEnd : 0, 4);
    if (raw) {
      b.resize(fileEnd + raw, 0);
      std::copy(s.data.begin(), s.data.end(), b.begin() + fileEnd);
      fileEnd += raw;
    }
    imageEnd = std::max(imageEnd, s.rva + std::max(s.virtualSize, raw));
    if (s.name == ".edata") Put(b, directories + 0, s.rva, 4), Put(b, directories + 4, s.data.size(), 4);
    if (s.name == ".idata") Put(b, directories + 8, s.rva, 4), Put(b, directories + 12, importDescriptorsSize, 4);
    if (s.name == ".reloc") Put(b, directories + 40, s.rva, 4), Put(b, directories + 44, s.data.size(), 4);
  }
  Put(b, opt + 56, Align(imageEnd, sectionAlignment) - sizeOfImageAdjust, 4);
  file.ntOffset = ntOffset;
  file.sectionTable = sectionTable;
  return file;
}

}  // namespace lingqiao::testing
