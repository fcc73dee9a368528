// The simulator's side of the adb transport: its message parser over any bytes, cut anywhere,
// and a whole connection (handshake, streams, services) driven by messages made from the
// input. An input is a mode byte and then either raw bytes or messages, each a command
// byte, two argument bytes and a payload ended by a NUL.
#include <cstdint>
#include <string>
#include <vector>

#include "adb_connection.h"
#include "adb_message.h"
#include "fuzz_check.h"

using namespace lingqiao::sim;

namespace {

constexpr std::size_t kMaxData = 4096;

struct Decoded {
  std::vector<AdbMessage> messages;
  bool broken = false;
};

Decoded DecodeAll(std::string_view bytes, std::size_t piece) {
  MessageDecoder decoder(kMaxData);
  Decoded out;
  for (std::size_t at = 0; at < bytes.size() && !out.broken; at += piece) {
    decoder.Feed(bytes.substr(at, piece));
    AdbMessage message;
    for (;;) {
      const auto status = decoder.Next(message);
      if (status == MessageDecoder::Status::kMessage) out.messages.push_back(message);
      if (status == MessageDecoder::Status::kBroken) out.broken = true;
      if (status != MessageDecoder::Status::kMessage) break;
    }
  }
  return out;
}

bool Same(const AdbMessage& a, const AdbMessage& b) {
  return a.command == b.command && a.arg0 == b.arg0 && a.arg1 == b.arg1 && a.data == b.data;
}

void CheckDecoder(std::string_view bytes, std::size_t piece) {
  const Decoded whole = DecodeAll(bytes, bytes.size() + 1);
  const Decoded cut = DecodeAll(bytes, piece);
  FUZZ_CHECK(whole.broken == cut.broken && whole.messages.size() == cut.messages.size());
  std::string encoded;
  for (std::size_t i = 0; i < whole.messages.size(); ++i) {
    FUZZ_CHECK(Same(whole.messages[i], cut.messages[i]));
    FUZZ_CHECK(whole.messages[i].data.size() <= kMaxData);
    encoded += EncodeMessage(whole.messages[i], i % 2 == 0);
  }
  // What was read, written again, reads the same.
  const Decoded again = DecodeAll(encoded, encoded.size() + 1);
  FUZZ_CHECK(!again.broken && again.messages.size() == whole.messages.size());
  for (std::size_t i = 0; i < again.messages.size(); ++i) FUZZ_CHECK(Same(again.messages[i], whole.messages[i]));
}

constexpr uint32_t kCommands[] = {kCommandCnxn, kCommandAuth, kCommandOpen,
                                  kCommandOkay, kCommandClse, kCommandWrte};

void DriveConnection(lingqiao::fuzz::InputCursor& input) {
  Device device(6555);
  LabelFont font({});
  Journal journal;
  ServiceCounter counter(0);
  AdbConnection connection(ConnectionContext{device, font, journal, counter, false});
  MessageDecoder replies(kDeviceMaxData);
  int sent = 0;
  while (!input.Empty() && !connection.Closing() && sent++ < 64) {
    const std::uint8_t c = input.Byte();
    AdbMessage message;
    message.command = c < 6 * 40 ? kCommands[c % 6] : c;
    message.arg0 = input.Byte();
    message.arg1 = c % 7 == 0 ? 0x100000 : input.Byte();
    message.data = std::string(input.Piece('\0'));
    if (message.command == kCommandOpen) message.data.push_back('\0');
    if (message.command == kCommandCnxn) message.arg0 = kVersionNoChecksum;
    connection.Receive(EncodeMessage(message, c & 1));
    // The device only ever speaks adb: its answers decode whole.
    replies.Feed(connection.TakeOutput());
    AdbMessage reply;
    MessageDecoder::Status status;
    while ((status = replies.Next(reply)) == MessageDecoder::Status::kMessage) {
    }
    FUZZ_CHECK(status != MessageDecoder::Status::kBroken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lingqiao::fuzz::InputCursor input(data, size);
  const std::uint8_t mode = input.Byte();
  if (mode & 1) {
    const std::string_view bytes = input.Rest();
    CheckDecoder(bytes, mode / 2 % 32 + 1);
  } else {
    DriveConnection(input);
  }
  return 0;
}
