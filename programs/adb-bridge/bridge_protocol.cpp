/*
 * Pure formatting and parsing for the bridge: server request framing, sync message headers and
 * STAT answers, the global command-line options, shell quoting, base names and the printed texts.
 * Nothing here does I/O; the session builds bytes with these helpers, writes them to a
 * ServerStream and hands the bytes it reads back to the parsers. Bad input comes back as nullopt,
 * an empty string or the default port rather than as an error text, except in ParseCommandLine.
 */
#include "bridge_protocol.h"

#include <charconv>
#include <cstdio>

namespace lingqiao::bridge {

std::string EncodeRequest(std::string_view service) {
  // Four hex digits can state at most 0xffff bytes, so longer text cannot be framed.
  if (service.size() > 0xffff) return {};
  char head[5];
  // For "host:devices" (12 bytes) this writes "000c"; snprintf also writes the terminator into
  // head[5], and only the four digits are kept.
  std::snprintf(head, sizeof head, "%04zx", service.size());
  return std::string(head, 4) + std::string(service);
}

// Accepts either case, so "000C" gives 12; status words such as "OKAY" fail because 'O' is not a
// hex digit.
std::optional<size_t> ParseHexLength(std::string_view four) {
  if (four.size() != 4) return std::nullopt;
  size_t value = 0;
  for (char c : four) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<size_t>(digit);
  }
  return value;
}

// The id is cut or padded with NUL bytes to four, then the value follows low byte first: ("DATA",
// 300) gives "DATA" then 0x2c 0x01 0x00 0x00.
std::string SyncHeader(std::string_view id, uint32_t value) {
  std::string out(id.substr(0, 4));
  out.resize(4, '\0');
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return out;
}

std::string SyncRequest(std::string_view id, std::string_view path) {
  return SyncHeader(id, static_cast<uint32_t>(path.size())) + std::string(path);
}

// Bytes past the end count as zero, so a short input never reads out of range.
uint32_t ReadLittleEndian32(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return value;
}

std::optional<SyncStat> ParseSyncStat(std::string_view sixteen) {
  // A STAT answer carries mode, size and mtime at offsets 4, 8 and 12, each little-endian.
  if (sixteen.size() != 16 || sixteen.substr(0, 4) != "STAT") return std::nullopt;
  return SyncStat{ReadLittleEndian32(sixteen, 4), ReadLittleEndian32(sixteen, 8),
                  ReadLittleEndian32(sixteen, 12)};
}

// 0170000 is the POSIX file-type mask of st_mode; 0100000 marks a regular file and 0040000 a
// directory.
bool IsRegularFileMode(uint32_t mode) { return (mode & 0170000) == 0100000; }
bool IsDirectoryMode(uint32_t mode) { return (mode & 0170000) == 0040000; }

int ServerPortFrom(std::string_view text) {
  int port = 0;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, port);
  // Any leftover text falls back to 5037: "5038x" stops before 'x', "0", "-1" and "70000" are out
  // of range.
  if (text.empty() || ec != std::errc() || end != last || port <= 0 || port > 65535) return 5037;
  return port;
}

bool ParseCommandLine(const std::vector<std::string>& words, std::string_view envSerial,
                      CommandLine& command, int& port, std::string& error) {
  // Resets the whole command, then starts the serial from the environment so that -s overrides it.
  command = CommandLine{};
  command.serial = std::string(envSerial);
  size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Options are read only before the verb; the first word that is neither -s nor -P becomes the
    // verb.
    if (word.rfind("-s", 0) == 0) {
      // The joined form is taken only when a digit follows "-s" ("-s5554"); "-sfoo" or a trailing
      // "-s" with no next word is an error.
      if (word.size() > 2 && word[2] >= '0' && word[2] <= '9') {
        command.serial = word.substr(2);
      } else if (word.size() == 2 && i + 1 < words.size()) {
        command.serial = words[++i];
      } else {
        error = "-s requires an argument";
        return false;
      }
    } else if (word.rfind("-P", 0) == 0) {
      std::string text;
      if (word.size() > 2) {
        text = word.substr(2);
      } else if (i + 1 < words.size()) {
        text = words[++i];
      } else {
        error = "-P requires an argument";
        return false;
      }
      // A bad -P value silently becomes 5037 rather than an error, and a later -P overrides an
      // earlier one.
      port = ServerPortFrom(text);
    } else {
      break;
    }
  }
  // With no words left after the options the verb and args stay empty.
  if (i < words.size()) {
    command.verb = words[i];
    command.args.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
  }
  return true;
}

// Words are joined as they are, so ["ls", "a b"] becomes "ls a b" and the device splits "a" and
// "b".
std::string JoinShellWords(const std::vector<std::string>& words, size_t first) {
  std::string out;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) out.push_back(' ');
    out += words[i];
  }
  return out;
}

std::string EscapeShellArg(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

std::string BaseName(std::string_view path, bool windowsPath) {
  // A trailing separator gives an empty name; with windowsPath, "C:\apps\b.apk" gives "b.apk".
  const size_t cut = path.find_last_of(windowsPath ? std::string_view("/\\") : std::string_view("/"));
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string VersionText(std::string_view installedAs) {
  return "Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\nInstalled as " +
         std::string(installedAs) + "\n";
}

std::string DaemonStartingText(int port) {
  return "* daemon not running; starting now at tcp:" + std::to_string(port) + "\n";
}

std::string TransferRateText(uint64_t bytes, double seconds) {
  if (bytes == 0) return {};
  // The rate is in MiB per second; 76808 bytes in 0.044 s gives about 1.665, printed as "1.7";
  // zero or negative seconds give a rate of 0.0.
  const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds / (1024.0 * 1024.0) : 0.0;
  char text[96];
  std::snprintf(text, sizeof text, " %.1f MB/s (%llu bytes in %.3fs)", rate,
                static_cast<unsigned long long>(bytes), seconds);
  return text;
}

// Builds e.g. "a.txt: 1 file pulled, 0 skipped." plus the rate; an empty name drops the "NAME: "
// part, and the skipped count is always 0.
std::string TransferSummary(std::string_view name, int files, bool pushed, uint64_t bytes,
                            double seconds) {
  std::string out;
  if (!name.empty()) out = std::string(name) + ": ";
  out += std::to_string(files) + (files == 1 ? " file " : " files ") + (pushed ? "pushed" : "pulled") +
         ", 0 skipped." + TransferRateText(bytes, seconds);
  return out;
}

}  // namespace lingqiao::bridge
