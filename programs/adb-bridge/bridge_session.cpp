/*
 * Carries out each adb verb by speaking the adb server's protocol over the ServerStreams a
 * BridgeHost provides, after RunBridge has parsed the command line. A Session holds the port and
 * serial; every exchange except kill-server goes through OpenServer, which starts the server once
 * on the first failed connect and polls the port. Host requests (Ask) read a status and a
 * length-prefixed answer, while device services (OpenService) first switch the connection to a
 * transport. Shell output is then streamed until the device closes it, and files move as STAT/RECV
 * or SEND/DATA/DONE sync messages. Messages go to the host's Out and Err streams in adb's wording,
 * and each verb returns the process exit code.
 */
#include "bridge_session.h"

#include <algorithm>

#include "bridge_protocol.h"

namespace lingqiao::bridge {
namespace {

// How long a freshly started server gets to answer (Debian's adb waits about as long).
constexpr int kServerStartLimitMs = 10000;

// Asks only for the remaining count, so no byte past `count` is taken from the stream, where the
// next message follows directly; a count of 0 succeeds at once with empty `out`.
bool ReadExactly(ServerStream& stream, size_t count, std::string& out) {
  out.clear();
  std::string piece;
  while (out.size() < count) {
    if (!stream.ReadSome(piece, count - out.size())) return false;
    out += piece;
  }
  return true;
}

bool EndsWithApk(std::string_view word) {
  // Case-insensitive: "App.APK" matches, and any word shorter than four characters does not.
  if (word.size() < 4) return false;
  std::string tail(word.substr(word.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return tail == ".apk";
}

class Session {
 public:
  Session(BridgeHost& host, int port, std::string serial)
      : host_(host), port_(port), serial_(std::move(serial)) {}

  int StartServer();
  int KillServer();
  int Query(const std::string& service, bool listHeading);
  int Shell(const std::vector<std::string>& args);
  int Pull(const std::vector<std::string>& args);
  int Install(const std::vector<std::string>& args);

 private:
  std::unique_ptr<ServerStream> OpenServer(std::string& error);
  bool ReadStatus(ServerStream& stream, std::string& error);
  bool ReadLengthText(ServerStream& stream, std::string& text);
  bool Ask(const std::string& service, std::string& result, std::string& error);
  bool Features(std::string& features, std::string& error);
  // A connection switched to the device; then `service` is opened on it.
  std::unique_ptr<ServerStream> OpenService(const std::string& service, std::string& error);
  // Runs a shell command, its output to stdout; the exit code of shell v1 is 0.
  int RunShellCommand(const std::string& command);
  bool PullOne(ServerStream& sync, const std::string& remote, const std::string& local);
  bool PushOne(const std::string& local, const std::string& bytes, uint32_t mtime,
               const std::string& remote);
  void SyncError(const std::string& text) { host_.Out("adb: error: " + text + "\n"); }

  BridgeHost& host_;
  const int port_;
  const std::string serial_;
  // Set once a launch has been tried, so later failed connects in the same run report an error
  // instead of launching again.
  bool started_ = false;
};

std::unique_ptr<ServerStream> Session::OpenServer(std::string& error) {
  std::string reason;
  auto stream = host_.ConnectServer(port_, reason);
  // Returns right away when connected, or when a launch was already tried and the connect still
  // fails.
  if (stream || started_) {
    if (!stream) error = "cannot connect to daemon at tcp:" + std::to_string(port_) + ": " + reason;
    return stream;
  }
  started_ = true;
  host_.Err(DaemonStartingText(port_));
  if (host_.LaunchServer(port_)) {
    // Polls every 100 ms for up to 10000 ms, so at most 100 further attempts; a failed launch
    // skips polling and reports failure.
    for (int waited = 0; !stream && waited < kServerStartLimitMs; waited += 100) {
      host_.SleepMs(100);
      stream = host_.ConnectServer(port_, reason);
    }
  }
  if (!stream) {
    host_.Err("* failed to start daemon\n");
    error = "cannot connect to daemon";
    return nullptr;
  }
  host_.Err("* daemon started successfully\n");
  return stream;
}

// A four-hex-digit length then that many bytes; "000e" followed by "device offline" gives that
// text.
bool Session::ReadLengthText(ServerStream& stream, std::string& text) {
  std::string head;
  if (!ReadExactly(stream, 4, head)) return false;
  const auto length = ParseHexLength(head);
  return length && ReadExactly(stream, *length, text);
}

bool Session::ReadStatus(ServerStream& stream, std::string& error) {
  std::string status;
  if (!ReadExactly(stream, 4, status)) {
    error = "protocol fault (couldn't read status): Connection reset by peer";
    return false;
  }
  if (status == "OKAY") return true;
  // A FAIL status carries a length-prefixed message, which becomes the error text itself, e.g.
  // "device offline".
  if (status == "FAIL") {
    if (!ReadLengthText(stream, error)) error = "protocol fault (couldn't read status message)";
    return false;
  }
  error = "protocol fault (status " + status + "?!)";
  return false;
}

// Opens a fresh connection for each request; it is closed when `stream` goes out of scope on
// return.
bool Session::Ask(const std::string& service, std::string& result, std::string& error) {
  auto stream = OpenServer(error);
  if (!stream) return false;
  if (!stream->Write(EncodeRequest(service))) {
    error = "cannot write to the adb server";
    return false;
  }
  if (!ReadStatus(*stream, error)) return false;
  if (!ReadLengthText(*stream, result)) {
    error = "protocol fault (couldn't read the answer)";
    return false;
  }
  return true;
}

bool Session::Features(std::string& features, std::string& error) {
  // With a serial the request names that device; the call fails when the server or that device
  // does not answer, which stops the verb early.
  return Ask(serial_.empty() ? "host:features" : "host-serial:" + serial_ + ":features", features,
             error);
}

std::unique_ptr<ServerStream> Session::OpenService(const std::string& service, std::string& error) {
  auto stream = OpenServer(error);
  if (!stream) return nullptr;
  // Without a serial any single device is chosen; each of the two requests must get its own OKAY
  // before the stream carries the service's bytes.
  const std::string transport = serial_.empty() ? "host:transport-any" : "host:transport:" + serial_;
  if (!stream->Write(EncodeRequest(transport)) || !ReadStatus(*stream, error)) return nullptr;
  if (!stream->Write(EncodeRequest(service)) || !ReadStatus(*stream, error)) return nullptr;
  return stream;
}

int Session::StartServer() {
  std::string error;
  // Success only needs a connection, which is dropped at once; failure exits with 255.
  if (!OpenServer(error)) {
    host_.Err("error: " + error + "\n");
    return 255;
  }
  return 0;
}

int Session::KillServer() {
  std::string reason;
  // Connects directly without OpenServer, so a server that is not running is reported but never
  // started, and the exit code is still 0.
  auto stream = host_.ConnectServer(port_, reason);
  if (!stream) {
    host_.Err("cannot connect to daemon at tcp:" + std::to_string(port_) + ": " + reason + "\n");
    return 0;
  }
  if (!stream->Write(EncodeRequest("host:kill"))) return 1;
  // The server may say OKAY; then it closes the connection as it ends.
  std::string ignored;
  // Reads until the server closes the connection, so the call returns only after the server has
  // ended it.
  while (stream->ReadSome(ignored, 4096)) {
  }
  return 0;
}

int Session::Query(const std::string& service, bool listHeading) {
  // The heading is printed before asking, so it appears even when the request fails.
  if (listHeading) host_.Out("List of devices attached\n");
  std::string result, error;
  if (!Ask(service, result, error)) {
    host_.Err("error: " + error + "\n");
    return 1;
  }
  host_.Out(result + "\n");
  return 0;
}

int Session::RunShellCommand(const std::string& command) {
  std::string error;
  auto stream = OpenService("shell:" + command, error);
  if (!stream) {
    host_.Err("error: " + error + "\n");
    return 1;
  }
  std::string piece;
  while (stream->ReadSome(piece, 64 * 1024)) host_.Out(piece);
  return 0;
}

int Session::Shell(const std::vector<std::string>& args) {
  std::string features, error;
  if (!Features(features, error)) {
    host_.Err("error: " + error + "\n");
    return 1;
  }
  // The shell's own options, as adb takes them ("+e:ntTx"): they come before the command.
  size_t i = 0;
  // Words beginning with '-' and longer than one character are options; for ["-n", "-t", "ls"] the
  // command starts at index 2, and a lone "-" is already part of the command.
  for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
    const std::string& option = args[i];
    if (option == "--") {
      ++i;
      break;
    }
    for (size_t k = 1; k < option.size(); ++k) {
      const char c = option[k];
      if (c == 'T') {
        host_.Err("error: device only supports allocating a pty\n");
        return 1;
      }
      if (c == 'e') {
        // "-e" alone takes the next word as the escape character; in "-e~" it is glued on and the
        // rest of the word is skipped.
        if (k + 1 == option.size()) ++i;  // the escape character is the next word
        break;
      }
      if (c != 'n' && c != 't' && c != 'x') {
        host_.Err(std::string("adb shell: invalid option -- '") + c + "'\n");
        return 1;
      }
    }
  }
  if (i >= args.size()) {
    // An interactive shell needs the console's keystrokes, which this bridge does not carry.
    host_.Err("error: adb-bridge runs shell commands only, not an interactive shell\n");
    return 1;
  }
  return RunShellCommand(JoinShellWords(args, i));
}

bool Session::PullOne(ServerStream& sync, const std::string& remote, const std::string& local) {
  std::string answer;
  // The STAT answer is always 16 bytes; a short read or a missing "STAT" id is a protocol fault.
  if (!sync.Write(SyncRequest("STAT", remote)) || !ReadExactly(sync, 16, answer) ||
      !ParseSyncStat(answer)) {
    SyncError("failed to stat remote object '" + remote + "': protocol fault");
    return false;
  }
  const SyncStat stat = *ParseSyncStat(answer);
  // A mode of 0 is how the device reports that the path does not exist.
  if (stat.mode == 0) {
    SyncError("remote object '" + remote + "' does not exist");
    return false;
  }
  if (IsDirectoryMode(stat.mode)) {
    SyncError("adb-bridge does not pull folders: '" + remote + "'");
    return false;
  }
  std::string target = local;
  // Pulling into a folder appends the remote base name, adding a separator only when missing:
  // "out" and "/sdcard/a.txt" give "out/a.txt", or "out\a.txt" on Windows paths.
  if (host_.IsLocalFolder(local)) {
    const bool windows = host_.WindowsPaths();
    const char last = local.empty() ? '/' : local.back();
    const bool separated = last == '/' || (windows && last == '\\');
    target = local + (separated ? "" : windows ? "\\" : "/") + BaseName(remote, false);
  }
  std::string reason;
  auto file = host_.CreateLocalFile(target, reason);
  if (!file) {
    SyncError("cannot create file/directory '" + target + "': " + reason);
    return false;
  }
  // Timing starts after the local file is created, just before the RECV request.
  const double start = host_.Seconds();
  uint64_t bytes = 0;
  std::string failure;
  bool done = false;
  if (!sync.Write(SyncRequest("RECV", remote))) failure = "cannot write to the adb server";
  // Each reply has an 8-byte header, an id and a length; DATA and FAIL bodies over kSyncDataMax
  // count as a protocol fault.
  while (!done && failure.empty()) {
    std::string head, data;
    if (!ReadExactly(sync, 8, head)) {
      failure = "connection to the device lost";
      break;
    }
    const std::string id = head.substr(0, 4);
    const uint32_t length = ReadLittleEndian32(head, 4);
    if (id == "DONE") {
      done = true;
    } else if (id == "DATA" && length <= kSyncDataMax && ReadExactly(sync, length, data)) {
      if (!file->Write(data)) failure = "cannot write '" + target + "'";
      // Counted even when the write failed; the loop still stops because `failure` is set.
      bytes += length;
    } else if (id == "FAIL" && length <= kSyncDataMax && ReadExactly(sync, length, data)) {
      failure = "remote " + data;
    } else {
      failure = "protocol fault (unexpected message)";
    }
  }
  // The file is always closed, also on failure, before it is removed.
  if (!file->Close() && failure.empty()) failure = "cannot write '" + target + "'";
  if (!failure.empty()) {
    // Any failure removes the partly written local file.
    host_.RemoveLocalFile(target);
    SyncError("failed to copy '" + remote + "' to '" + target + "': " + failure);
    return false;
  }
  host_.Out(TransferSummary(remote, 1, false, bytes, host_.Seconds() - start) + "\n");
  return true;
}

int Session::Pull(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    // "-a" is dropped and takes no other effect.
    if (arg != "-a") paths.push_back(arg);
  }
  if (paths.empty()) {
    host_.Err("adb: pull requires an argument\n");
    return 1;
  }
  // A single path pulls into the current folder ".".
  if (paths.size() == 1) paths.push_back(".");
  std::string features, error;
  if (!Features(features, error)) {
    SyncError("failed to get feature set: " + error);
    return 1;
  }
  auto sync = OpenService("sync:", error);
  if (!sync) {
    SyncError("connect failed: " + error);
    return 1;
  }
  const std::string local = paths.back();
  // Several sources need an existing local folder as the target.
  if (paths.size() > 2 && !host_.IsLocalFolder(local)) {
    SyncError("target '" + local + "' is not a directory");
    return 1;
  }
  bool ok = true;
  // PullOne comes before `&& ok` so every source is tried even after an earlier one failed.
  for (size_t i = 0; i + 1 < paths.size(); ++i) ok = PullOne(*sync, paths[i], local) && ok;
  // QUIT ends the sync session; whether it was sent does not change the exit code.
  sync->Write(SyncHeader("QUIT", 0));
  return ok ? 0 : 1;
}

// Each pushed file gets its own sync connection; the SEND path is "remote,33188", the decimal form
// of 0100644.
bool Session::PushOne(const std::string& local, const std::string& bytes, uint32_t mtime,
                      const std::string& remote) {
  std::string error;
  auto sync = OpenService("sync:", error);
  if (!sync) {
    SyncError("connect failed: " + error);
    return false;
  }
  const double start = host_.Seconds();
  std::string message =
      SyncRequest("SEND", remote + "," + std::to_string(kPushedFileMode));
  bool ok = true;
  // The first DATA chunk goes out in one write with SEND; a 150000-byte file goes as chunks of
  // 65536, 65536 and 18928, and an empty file sends SEND together with DONE.
  for (size_t at = 0; at < bytes.size() && ok; at += kSyncDataMax) {
    const std::string_view chunk = std::string_view(bytes).substr(at, kSyncDataMax);
    message += SyncHeader("DATA", static_cast<uint32_t>(chunk.size()));
    message.append(chunk);
    ok = sync->Write(message);
    message.clear();
  }
  // DONE carries the local mtime as its value; the device then answers OKAY or FAIL with an 8-byte
  // header.
  message += SyncHeader("DONE", mtime);
  std::string answer, text;
  ok = ok && sync->Write(message) && ReadExactly(*sync, 8, answer);
  if (ok && answer.substr(0, 4) == "FAIL") {
    const uint32_t length = ReadLittleEndian32(answer, 4);
    // An over-long or unreadable FAIL body is reported as "protocol fault".
    if (length > kSyncDataMax || !ReadExactly(*sync, length, text)) text = "protocol fault";
    SyncError("failed to copy '" + local + "' to '" + remote + "': remote " + text);
    return false;
  }
  if (!ok || answer.substr(0, 4) != "OKAY") {
    SyncError("failed to copy '" + local + "' to '" + remote + "': connection to the device lost");
    return false;
  }
  sync->Write(SyncHeader("QUIT", 0));
  host_.Out(TransferSummary(local, 1, true, bytes.size(), host_.Seconds() - start) + "\n");
  return true;
}

int Session::Install(const std::vector<std::string>& args) {
  std::string features, error;
  const bool haveFeatures = Features(features, error);
  // The heading is printed before the feature check is judged, so it appears even on failure.
  host_.Out("Performing Push Install\n");
  if (!haveFeatures) {
    SyncError("failed to get feature set: " + error);
    host_.Err("error: " + error + "\n");
    return 255;
  }
  size_t apk = args.size();
  // Searches from the end, so the last word ending in .apk is the package; the other words pass to
  // pm unchanged.
  for (size_t i = args.size(); i-- > 0;) {
    if (EndsWithApk(args[i])) {
      apk = i;
      break;
    }
  }
  if (apk == args.size()) {
    host_.Err("adb: need APK file on command line\n");
    return 1;
  }
  const std::string local = args[apk];
  std::string bytes, reason;
  uint32_t mtime = 0;
  if (!host_.ReadLocalFile(local, bytes, mtime, reason)) {
    SyncError("cannot stat '" + local + "': " + reason);
    return 255;
  }
  // The device copy goes under /data/local/tmp with the local base name, split on "\" too when the
  // host uses Windows paths.
  const std::string remote = "/data/local/tmp/" + BaseName(local, host_.WindowsPaths());
  if (!PushOne(local, bytes, mtime, remote)) {
    // Removes any partial copy through the shell; stdin is taken from /dev/null on the device.
    RunShellCommand("rm " + EscapeShellArg(remote) + " </dev/null");
    return 255;
  }
  std::string command = "pm 'install'";
  // Every argument is quoted and the APK is replaced by its device path: ["-r", "app.apk"] gives
  // pm 'install' '-r' '/data/local/tmp/app.apk'.
  for (size_t i = 0; i < args.size(); ++i) command += " " + EscapeShellArg(i == apk ? remote : args[i]);
  // The status is that of RunShellCommand, 0 once the shell opened, and the temporary copy is
  // removed either way.
  const int status = RunShellCommand(command);
  RunShellCommand("rm " + EscapeShellArg(remote) + " </dev/null");
  return status;
}

}  // namespace

int RunBridge(const std::vector<std::string>& words, BridgeHost& host, int port,
              std::string_view envSerial) {
  CommandLine command;
  std::string error;
  // `port` is a copy, so -P changes only this run's port before the Session is built.
  if (!ParseCommandLine(words, envSerial, command, port, error)) {
    host.Err("adb: " + error + "\n");
    return 1;
  }
  Session session(host, port, command.serial);
  const std::string& verb = command.verb;
  const std::vector<std::string>& args = command.args;
  if (verb == "version" || verb == "--version") {
    // Answered locally; version never contacts the server.
    host.Out(VersionText(host.ProgramPath()));
    return 0;
  }
  if (verb == "start-server") return session.StartServer();
  if (verb == "kill-server") return session.KillServer();
  if (verb == "connect") {
    if (args.size() != 1) {
      host.Err("adb: usage: adb connect HOST[:PORT]\n");
      return 1;
    }
    return session.Query("host:connect:" + args[0], false);
  }
  if (verb == "disconnect") {
    if (args.size() > 1) {
      host.Err("adb: usage: adb disconnect [HOST[:PORT]]\n");
      return 1;
    }
    // With no argument the request ends in "host:disconnect:" with nothing after the colon.
    return session.Query("host:disconnect:" + (args.empty() ? std::string() : args[0]), false);
  }
  if (verb == "devices") {
    if (!args.empty() && !(args.size() == 1 && args[0] == "-l")) {
      host.Err("adb: adb devices [-l]\n");
      return 1;
    }
    // Only no argument or exactly "-l" is accepted; "-l" selects the long device list.
    return session.Query(args.empty() ? "host:devices" : "host:devices-l", true);
  }
  if (verb == "shell") return session.Shell(args);
  if (verb == "pull") return session.Pull(args);
  if (verb == "install") return session.Install(args);
  if (verb.empty()) {
    host.Err("adb-bridge: answers as adb does for start-server, kill-server, version, connect,\n"
             "disconnect, devices, shell COMMAND, pull and install\n");
    return 1;
  }
  host.Err("adb: unknown command " + verb + "\n");
  return 1;
}

}  // namespace lingqiao::bridge
