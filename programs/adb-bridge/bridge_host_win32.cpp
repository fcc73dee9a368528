// Winsock, Win32 files and process start for adb-bridge. Texts are UTF-8 inside the program and
// UTF-16 at the system's calls; the output streams get raw bytes (no CR added), as Debian's
// adb writes them.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bridge_host.h"
#include "text/command_line_win32.h"
#include "text/wide_text_win32.h"

namespace lingqiao::bridge {
namespace {

// The texts Debian's adb gives for the usual faults; others by the system's own words.
std::string ReasonOf(DWORD code) {
  // Known codes get fixed texts so messages match the expected wording; any other code is
  // formatted by the system and converted to UTF-8.
  switch (code) {
    case WSAECONNREFUSED: return "Connection refused";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    default: break;
  }
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // If FormatMessageW produced nothing, the text is "error " plus the numeric code.
  std::string reason = text ? Utf8FromWide(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  // Strips trailing CR, LF and periods, so "Access is denied.\r\n" becomes "Access is denied".
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason;
}

class SocketStream final : public ServerStream {
 public:
  explicit SocketStream(SOCKET s) : socket_(s) {}
  ~SocketStream() override { closesocket(socket_); }
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      // Each send is capped at 1 MiB (1 << 20) so the length fits send's int parameter; the loop
      // sends the rest.
      const int n = send(socket_, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)), 0);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool ReadSome(std::string& out, size_t max) override {
    out.resize(max);
    // recv takes at most 1 MiB per call even when `max` is larger; `out` is trimmed to the
    // received count afterwards.
    const int n = recv(socket_, out.data(), static_cast<int>(std::min<size_t>(max, 1 << 20)), 0);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return n > 0;
  }

 private:
  SOCKET socket_;
};

class FileWriter final : public LocalWriter {
 public:
  explicit FileWriter(HANDLE file) : file_(file) {}
  ~FileWriter() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  bool Write(std::string_view bytes) override {
    DWORD written = 0;
    return WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }
  // Marks the handle invalid so the destructor will not close it again.
  bool Close() override {
    const bool ok = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE file_;
};

void WriteAll(DWORD which, std::string_view bytes) {
  // A process with no standard handle (null or invalid) drops the output without an error.
  const HANDLE handle = GetStdHandle(which);
  while (!bytes.empty() && handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    // Partial writes are resumed; a failed or zero-byte write ends the loop.
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
      return;
    bytes.remove_prefix(written);
  }
}

class Win32Host final : public BridgeHost {
 public:
  Win32Host() {
    WSADATA data;
    // Records whether Winsock started so the destructor only calls WSACleanup after a successful
    // WSAStartup.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Win32Host() override {
    if (started_) WSACleanup();
  }

  std::unique_ptr<ServerStream> ConnectServer(int port, std::string& reason) override {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
      // Winsock errors go through WSAGetLastError and ReasonOf, so a refused connection reads
      // "Connection refused".
      reason = ReasonOf(static_cast<DWORD>(WSAGetLastError()));
      return nullptr;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      reason = ReasonOf(static_cast<DWORD>(WSAGetLastError()));
      closesocket(s);
      return nullptr;
    }
    return std::make_unique<SocketStream>(s);
  }

  // Starts "adb server" (it starts the server in the background and prints nothing). Under
  // Wine a Linux program is started by its Unix path as "Z:\usr\bin\adb"; Wine does not let
  // us wait for it, so the caller watches the port instead.
  bool LaunchServer(int port) override {
    // Set in this process's environment; CreateProcessW with a null environment passes it on to
    // the child.
    SetEnvironmentVariableW(L"ANDROID_ADB_SERVER_PORT", std::to_wstring(port).c_str());
    std::wstring program = WideFromUtf8(EnvironmentValue("LINGQIAO_BRIDGE_SERVER_ADB"));
    if (program.empty()) program = L"/usr/bin/adb";
    // A path starting with "/" is treated as a Unix path and mapped to a drive path first.
    if (program[0] == L'/') program = DosPathOf(program);
    // CreateProcessW may modify the command line, so it gets the writable buffer of `line` rather
    // than a literal.
    std::wstring line = L"\"" + program + L"\" server";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles are inherited and no console window is made; the process is not waited for, so
    // true means only that it started.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
      return false;
    // The handles are closed at once; the child keeps running without them.
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    return true;
  }

  void Out(std::string_view bytes) override { WriteAll(STD_OUTPUT_HANDLE, bytes); }
  void Err(std::string_view bytes) override { WriteAll(STD_ERROR_HANDLE, bytes); }

  bool ReadLocalFile(const std::string& path, std::string& bytes, uint32_t& mtime,
                     std::string& reason) override {
    // FILE_SHARE_WRITE lets the file be read even while another program has it open for writing.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      reason = ReasonOf(GetLastError());
      return false;
    }
    bytes.clear();
    char buffer[65536];
    DWORD read = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != 0) && read > 0) bytes.append(buffer, read);
    FILETIME written{};
    GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    // 100-ns steps since 1601 to seconds since 1970.
    const unsigned long long ticks = (static_cast<unsigned long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    // Times at or before 1970 give 0; otherwise the offset is subtracted and the rest divided by
    // 10,000,000 ticks a second, so offset + 30,000,000 ticks gives 3.
    mtime = ticks > 116444736000000000ULL ? static_cast<uint32_t>((ticks - 116444736000000000ULL) / 10000000ULL) : 0;
    if (!ok) reason = ReasonOf(GetLastError());
    return ok;
  }

  bool IsLocalFolder(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::unique_ptr<LocalWriter> CreateLocalFile(const std::string& path, std::string& reason) override {
    // CREATE_ALWAYS creates the file or truncates an existing one; other programs may read it
    // while it is being written.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      reason = ReasonOf(GetLastError());
      return nullptr;
    }
    return std::make_unique<FileWriter>(file);
  }

  // A failed delete is ignored.
  void RemoveLocalFile(const std::string& path) override { DeleteFileW(WideFromUtf8(path).c_str()); }
  bool WindowsPaths() const override { return true; }

  std::string ProgramPath() override {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    // The returned count has no terminator, so the wide text is cut to that length before
    // conversion.
    return n > 0 ? Utf8FromWide(std::wstring_view(buffer, n)) : "adb.exe";
  }

  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int ms) override { Sleep(static_cast<DWORD>(ms)); }

 private:
  // Wine's own mapping of a Unix path to a drive path, where there is one; else drive Z:,
  // where Wine keeps the Unix root.
  static std::wstring DosPathOf(const std::wstring& unixPath) {
    using ToDos = wchar_t*(CDECL*)(const char*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (toDos) {
      if (wchar_t* dos = toDos(Utf8FromWide(unixPath).c_str())) {
        std::wstring out = dos;
        // The returned text is freed with HeapFree on the process heap once it has been copied.
        HeapFree(GetProcessHeap(), 0, dos);
        return out;
      }
    }
    std::wstring out = L"Z:" + unixPath;
    for (wchar_t& c : out) c = c == L'/' ? L'\\' : c;
    return out;
  }

  bool started_ = false;
};

}  // namespace

std::unique_ptr<BridgeHost> MakeSystemHost() { return std::make_unique<Win32Host>(); }

std::vector<std::string> ProgramWords(int argc, char** argv) {
  return CommandLineWords(argc, argv, Utf8FromWide);
}

std::string EnvironmentValue(const char* name) {
  const std::wstring wideName = WideFromUtf8(name);
  // The first call with no buffer returns the size including the terminator (0 when not set); the
  // second returns the length without it, e.g. "5038" gives n = 5 and got = 4.
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), n);
  value.resize(got);
  return Utf8FromWide(value);
}

}  // namespace lingqiao::bridge
