// The simulator's file-transfer service: any bytes from the host, cut anywhere, against a
// device that holds a few files. The requests are read the same however they are cut, the
// reader never takes more than it was given, and the answers are whole sync packets.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "memory_files.h"
#include "sync_session.h"

using namespace lingqiao::sim;

namespace {

MemoryFiles SomeFiles() {
  MemoryFiles files;
  files.Write("/sdcard/jt.png", MemoryFile{std::string(70000, 'p'), kModeRegularFile | 0644, 7});
  files.Write("/sdcard/ui.xml", MemoryFile{"<hierarchy rotation=\"0\"></hierarchy>", kModeRegularFile | 0644, 9});
  files.Write("/data/local/tmp/a.apk", MemoryFile{"PK", kModeRegularFile | 0644, 1});
  return files;
}

std::string Exchange(std::string_view bytes, std::size_t piece, MemoryFiles& files, bool& finished) {
  SyncSession session(files);
  std::string out;
  for (std::size_t at = 0; at < bytes.size() && !session.Finished(); at += piece) out += session.Receive(bytes.substr(at, piece));
  finished = session.Finished();
  return out;
}

void CheckReader(std::string_view bytes, std::size_t piece) {
  SyncReader whole, cut;
  whole.Feed(bytes);
  std::string fromWhole, fromCut;
  SyncPacket packet;
  while (whole.Next(packet)) {
    FUZZ_CHECK(packet.id.size() == 4 && packet.payload.size() <= bytes.size());
    fromWhole += packet.id + std::to_string(packet.word) + ":" + packet.payload + ";";
  }
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    cut.Feed(bytes.substr(at, piece));
    while (cut.Next(packet)) fromCut += packet.id + std::to_string(packet.word) + ":" + packet.payload + ";";
  }
  FUZZ_CHECK(fromWhole == fromCut && whole.Broken() == cut.Broken());
}

uint32_t WordAt(std::string_view bytes, std::size_t at) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + i]);
  return word;
}

// The answers are sync packets end to end: OKAY and DONE (8 bytes, or 20 when a DONE ends a
// LIST, shaped like a DENT), STAT (16), DATA and FAIL (8 and their length), DENT (20 and its
// name). Positions that a run of whole packets reaches, from the start to the end.
bool WholePackets(std::string_view out) {
  std::vector<bool> reached(out.size() + 1, false);
  reached[0] = true;
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (!reached[at] || out.size() - at < 8) continue;
    const std::string_view id = out.substr(at, 4);
    auto reach = [&](std::size_t length) {
      if (length <= out.size() - at) reached[at + length] = true;
    };
    if (id == "OKAY") reach(8);
    if (id == "DONE") {
      reach(8);
      reach(20);
    }
    if (id == "STAT") reach(16);
    if (id == "DATA" || id == "FAIL") reach(8 + std::size_t{WordAt(out, at + 4)});
    if (id == "DENT" && out.size() - at >= 20) reach(20 + std::size_t{WordAt(out, at + 16)});
  }
  return reached[out.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 64 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckReader(bytes, piece);

  MemoryFiles a = SomeFiles(), b = SomeFiles();
  bool finishedA = false, finishedB = false;
  const std::string whole = Exchange(bytes, bytes.size() + 1, a, finishedA);
  const std::string cut = Exchange(bytes, piece, b, finishedB);
  FUZZ_CHECK(whole == cut && finishedA == finishedB);

  FUZZ_CHECK(WholePackets(whole));
  return 0;
}
