/*
 * Plays the device's end of one adb connection as a state machine: bytes in, bytes out. Receive
 * feeds a MessageDecoder and hands each whole message to Handle, which dispatches on the command.
 * Replies are appended to output_ and collected with TakeOutput. Each opened service becomes a
 * Stream keyed by its local id. Pump sends a stream's pending bytes as one WRTE at a time, waits
 * for the host's OKAY before sending the next, and sends CLSE once a finished stream is empty.
 * After closing_ is set, all further input is ignored.
 */
#include "adb_connection.h"

#include <algorithm>
#include <utility>

#include "device_shell.h"
#include "sync_session.h"

namespace lingqiao::sim {
namespace {

constexpr std::string_view kPrompt = "root@lingqiao:/ # ";
constexpr std::size_t kTokenSize = 20;

}  // namespace

struct AdbConnection::Stream {
  enum class Kind { kCommand, kInteractive, kSync };
  uint32_t localId = 0;
  uint32_t remoteId = 0;
  Kind kind = Kind::kCommand;
  // Bytes produced for the host but not yet sent.
  std::string pending;
  // True between a WRTE and the host's OKAY for it; Pump sends nothing while it is set.
  bool awaitingOkay = false;
  bool finished = false;  // nothing more will be added to pending
  std::unique_ptr<SyncSession> sync;
  std::string input;  // an interactive shell's unfinished line
};

// The decoder refuses payloads larger than the size this device advertises.
AdbConnection::AdbConnection(ConnectionContext context)
    : context_(context), decoder_(kDeviceMaxData), random_(std::random_device{}()) {}

AdbConnection::~AdbConnection() = default;

void AdbConnection::Receive(std::string_view bytes) {
  if (closing_) return;
  decoder_.Feed(bytes);
  AdbMessage message;
  for (;;) {
    const MessageDecoder::Status status = decoder_.Next(message);
    if (status == MessageDecoder::Status::kNeedMore) return;
    if (status == MessageDecoder::Status::kBroken) {
      closing_ = true;
      return;
    }
    Handle(message);
    // A message may set closing_, for example through --drop-after; the messages still buffered
    // are then left unhandled.
    if (closing_) return;
  }
}

std::string AdbConnection::TakeOutput() { return std::exchange(output_, std::string()); }

void AdbConnection::Send(uint32_t command, uint32_t arg0, uint32_t arg1, std::string data) {
  output_ += EncodeMessage(AdbMessage{command, arg0, arg1, std::move(data)}, checksums_);
}

void AdbConnection::Handle(const AdbMessage& message) {
  switch (message.command) {
    case kCommandCnxn: OnConnect(message); break;
    case kCommandAuth: OnAuth(message); break;
    case kCommandOpen: OnOpen(message); break;
    case kCommandOkay: OnOkay(message); break;
    case kCommandWrte: OnWrite(message); break;
    case kCommandClse: OnClose(message); break;
    default: break;  // nothing else is meant for a device; adb 29 has no STLS
  }
}

void AdbConnection::OnConnect(const AdbMessage& message) {
  // Version and payload size are the smaller of both sides'.
  const uint32_t version = std::min(message.arg0, kVersionNoChecksum);
  // A host whose version is below kVersionNoChecksum gets payload checksums in every message sent
  // from now on.
  checksums_ = version < kVersionNoChecksum;
  // The host's payload limit is kept between 256 and kDeviceMaxData. A host offering 4096 gets
  // 4096; one offering 100 gets 256.
  hostMaxData_ = std::clamp<std::size_t>(message.arg1, 256, kDeviceMaxData);
  // A new CNXN starts the connection afresh: the host has forgotten its streams.
  streams_.clear();
  // An unauthorized device never sets online_, so OnOpen ignores every OPEN on it.
  if (context_.unauthorized) {
    SendToken();
    return;
  }
  online_ = true;
  Send(kCommandCnxn, kVersionNoChecksum, kDeviceMaxData, DeviceBanner(context_.device));
}

void AdbConnection::SendToken() {
  std::string token(kTokenSize, '\0');
  for (char& c : token) c = static_cast<char>(random_() & 0xff);
  Send(kCommandAuth, kAuthToken, 0, std::move(token));
}

void AdbConnection::OnAuth(const AdbMessage& message) {
  if (!context_.unauthorized) return;
  // Every signature is refused with a new token; after its public key the host waits for a
  // user who never confirms, and shows the device as unauthorized.
  if (message.arg0 == kAuthSignature) SendToken();
}

void AdbConnection::OnOpen(const AdbMessage& message) {
  if (!online_) return;
  std::string_view service = message.data;
  if (!service.empty() && service.back() == '\0') service.remove_suffix(1);
  context_.journal.Write(JournalServiceLine(context_.device.port, service));
  // Count is called once for each OPEN on an online connection. The service whose count reaches
  // --drop-after, counted across all devices, is the one that ends its connection.
  const bool dropAfterThis = context_.services.Count();

  auto stream = std::make_unique<Stream>();
  stream->remoteId = message.arg0;
  if (service.rfind("shell:", 0) == 0 || service.rfind("exec:", 0) == 0) {
    const std::string_view commandLine = service.substr(service.find(':') + 1);
    // Only "shell:" with nothing after it opens an interactive prompt. An empty "exec:" runs an
    // empty command line.
    if (commandLine.empty() && service[0] == 's') {
      stream->kind = Stream::Kind::kInteractive;
      stream->pending = kPrompt;
    } else {
      // A one-shot command runs at once. Its whole output is queued and the stream is marked
      // finished, so it closes once that output has drained.
      stream->pending = RunCommand(commandLine);
      stream->finished = true;
    }
  } else if (service == "sync:") {
    stream->kind = Stream::Kind::kSync;
    stream->sync = std::make_unique<SyncSession>(context_.device.files);
  } else {
    // An unknown service is refused with CLSE and local id 0. If it was the drop-after service,
    // the connection closes at once.
    Send(kCommandClse, 0, message.arg0);
    if (dropAfterThis) closing_ = true;
    return;
  }
  const uint32_t localId = nextLocalId_++;
  // Id 0 is the local id a refusal sends, so when the counter wraps around it skips 0.
  if (nextLocalId_ == 0) nextLocalId_ = 1;
  stream->localId = localId;
  // The connection closes when this stream is forgotten, after its output has been sent.
  if (dropAfterThis) dropAfterStream_ = localId;
  // OKAY goes out before any WRTE, and Pump then sends the first piece, such as the prompt or the
  // command output.
  Send(kCommandOkay, localId, stream->remoteId);
  streams_[localId] = std::move(stream);
  Pump(localId);
}

std::string AdbConnection::RunCommand(std::string_view commandLine) {
  DeviceShell shell(context_.device, context_.font);
  ShellOutput result = shell.Run(commandLine);
  for (const Effect& effect : result.effects) {
    context_.journal.Write(JournalEffectLine(context_.device.port, effect));
  }
  return std::move(result.text);
}

void AdbConnection::OnOkay(const AdbMessage& message) {
  const auto it = streams_.find(message.arg1);
  if (it == streams_.end()) return;
  it->second->awaitingOkay = false;
  Pump(message.arg1);
}

void AdbConnection::OnWrite(const AdbMessage& message) {
  const auto it = streams_.find(message.arg1);
  if (it == streams_.end()) return;
  Stream& stream = *it->second;
  // Every WRTE is acknowledged with OKAY at once, before its data is processed.
  Send(kCommandOkay, stream.localId, stream.remoteId);
  switch (stream.kind) {
    case Stream::Kind::kSync:
      stream.pending += stream.sync->Receive(message.data);
      stream.finished = stream.sync->Finished();
      break;
    case Stream::Kind::kInteractive:
      TakeInteractiveInput(stream, message.data);
      break;
    case Stream::Kind::kCommand:
      break;  // a one-shot command reads no input
  }
  Pump(message.arg1);
}

void AdbConnection::TakeInteractiveInput(Stream& stream, std::string_view bytes) {
  stream.input.append(bytes);
  // Each complete line is run and followed by a new prompt. Processing stops at "exit", and bytes
  // after it stay unread. "ls\r\nexit\n" runs ls, queues its output and a prompt, and then
  // finishes the stream.
  for (auto end = stream.input.find('\n'); end != std::string::npos && !stream.finished;
       end = stream.input.find('\n')) {
    std::string line = stream.input.substr(0, end);
    stream.input.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "exit") {
      stream.finished = true;
      break;
    }
    stream.pending += RunCommand(line);
    stream.pending += kPrompt;
  }
}

void AdbConnection::OnClose(const AdbMessage& message) {
  // Unknown ids are ignored. A stream the host closed is dropped without a CLSE in reply.
  if (streams_.count(message.arg1) > 0) Forget(message.arg1);
}

void AdbConnection::Pump(uint32_t localId) {
  const auto it = streams_.find(localId);
  if (it == streams_.end()) return;
  Stream& stream = *it->second;
  if (stream.awaitingOkay) return;
  if (!stream.pending.empty()) {
    // Pending data goes out in pieces no larger than the host's limit. With 10000 bytes pending
    // and a limit of 4096, the pieces are 4096, 4096 and 1808, each sent after the OKAY for the
    // one before.
    const std::size_t size = std::min(stream.pending.size(), hostMaxData_);
    Send(kCommandWrte, stream.localId, stream.remoteId, stream.pending.substr(0, size));
    stream.pending.erase(0, size);
    stream.awaitingOkay = true;
    return;
  }
  // A stream that is finished and empty is closed and forgotten. An interactive stream with
  // nothing pending simply waits for more input.
  if (stream.finished) {
    Send(kCommandClse, stream.localId, stream.remoteId);
    Forget(localId);
  }
}

void AdbConnection::Forget(uint32_t localId) {
  streams_.erase(localId);
  if (dropAfterStream_ == localId) closing_ = true;
}

}  // namespace lingqiao::sim
