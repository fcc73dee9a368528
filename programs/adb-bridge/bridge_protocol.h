// What adb-bridge says to the adb server and what it prints, with no I/O: the server's request
// framing, the sync messages, the command line it accepts and the texts of Debian's adb 1.0.41.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lingqiao::bridge {

// A request to the server: its length as four lower-case hex digits, then the text.
// Empty when the text is longer than the framing can say (65535 bytes).
std::string EncodeRequest(std::string_view service);
// The four hex digits of a length; nullopt unless all four are hex digits.
std::optional<size_t> ParseHexLength(std::string_view four);

// Sync messages: a four-letter id and a little-endian 32-bit value (a length, a mode or a
// time), for requests followed by that many bytes of path.
std::string SyncRequest(std::string_view id, std::string_view path);
std::string SyncHeader(std::string_view id, uint32_t value);
uint32_t ReadLittleEndian32(std::string_view bytes, size_t offset);

struct SyncStat {
  uint32_t mode = 0;
  uint32_t size = 0;
  uint32_t mtime = 0;
};
// The 16 bytes of a STAT answer; nullopt when they do not start with "STAT".
std::optional<SyncStat> ParseSyncStat(std::string_view sixteen);
bool IsRegularFileMode(uint32_t mode);
bool IsDirectoryMode(uint32_t mode);

// One chunk of a file goes in one DATA message of at most this many bytes.
constexpr size_t kSyncDataMax = 64 * 1024;
// The mode a pushed file is given on the device (a plain file, rw-r--r--).
constexpr uint32_t kPushedFileMode = 0100644;

// The parsed command line. `verb` is empty when only options were given.
struct CommandLine {
  std::string serial;  // -s, or ANDROID_SERIAL
  std::string verb;
  std::vector<std::string> args;  // the words after the verb
};
// Parses the global options (-s SERIAL, -P PORT) and the verb. `port` is changed by -P.
// On a fault, `error` holds adb's own text for it (without the leading "adb: ").
bool ParseCommandLine(const std::vector<std::string>& words, std::string_view envSerial,
                      CommandLine& command, int& port, std::string& error);
// The server's port from ANDROID_ADB_SERVER_PORT's text; 5037 when it is empty or not a port.
int ServerPortFrom(std::string_view text);

// The words of a shell command joined as adb joins them (single blanks, nothing quoted).
std::string JoinShellWords(const std::vector<std::string>& words, size_t first);
// A word in single quotes for the device's shell, ' written as '\''.
std::string EscapeShellArg(std::string_view word);
// What follows the last "/" of a device or local path ("\" counts too on Windows paths).
std::string BaseName(std::string_view path, bool windowsPath);

// The texts Debian's adb prints.
std::string VersionText(std::string_view installedAs);
std::string DaemonStartingText(int port);
// " 1.7 MB/s (76808 bytes in 0.044s)"; empty for no bytes.
std::string TransferRateText(uint64_t bytes, double seconds);
// "NAME: 1 file pulled, 0 skipped. 1.7 MB/s (...)".
std::string TransferSummary(std::string_view name, int files, bool pushed, uint64_t bytes,
                            double seconds);

}  // namespace lingqiao::bridge
