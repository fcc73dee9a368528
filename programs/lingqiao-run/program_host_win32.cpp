#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "platform/path.h"
#include "program_host.h"
#include "text/command_line_win32.h"
#include "text/wide_text_win32.h"

namespace lingqiao {
namespace {

std::atomic<StopFlag*> g_interruptTarget{nullptr};
std::atomic<bool> g_stopByBreak{false};

BOOL WINAPI OnConsoleControl(DWORD event) noexcept {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  StopFlag* stop = g_interruptTarget.load();
  if (stop == nullptr) return FALSE;
  if (stop->load()) return FALSE;  // the second Ctrl-C ends the program at once
  g_stopByBreak.store(event == CTRL_BREAK_EVENT);
  stop->store(true);
  return TRUE;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return CommandLineWords(argc, argv, [](std::wstring_view word) { return Narrow(word); });
}

// Letter case does not matter to Windows file names; only ASCII letters are folded, and a
// GBK character's bytes (0x81 and up first) never fold into an ASCII name.
bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring in = Wide(path);
  const DWORD n = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buf(n + 1);
  if (GetFullPathNameW(in.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr) == 0) {
    return path;
  }
  return Narrow(buf.data());
}

bool IsReadableFile(const std::string& path) {
  const std::wstring name = Wide(path);
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool file = GetFileInformationByHandle(h, &info) &&
                    !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  return file;
}

std::string ProgramFileProblem(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "文件不存在";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "这是一个文件夹";
  return {};
}

std::string WritableFileProblem(const std::string& path) {
  const std::wstring name = Wide(path);
  // The folder; the current one when the path names none.
  const std::string parent = ParentFolderOf(path);
  const std::wstring folder = parent.empty() ? L"." : Wide(parent);
  const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
  if (folderAttributes == INVALID_FILE_ATTRIBUTES) return "文件夹 " + Narrow(folder) + " 不存在";
  if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return Narrow(folder) + " 不是文件夹";
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "这是一个文件夹";
  const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  // A file made only to find out goes again when its handle closes.
  const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, existed ? OPEN_EXISTING : CREATE_NEW,
                               existed ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return existed ? std::string("文件无法写入") : "无法在文件夹 " + Narrow(folder) + " 中写入文件";
  }
  CloseHandle(h);
  return {};
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  // The volume and the file's index name one file whatever path led to it.
  auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return identify(a, ia) && identify(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string StopName() { return g_stopByBreak.load() ? "Ctrl-Break" : "Ctrl-C"; }

int StopExitCode() { return kExitInterrupted; }

std::string StopExitCodeLines() {
  return "  130  按了 Ctrl-C 或 Ctrl-Break：立即结束所有运行（ADB 服务继续运行），不写 END 行，删除临时文件夹\n";
}

void InstallInterruptHandler(StopFlag& stop) {
  g_interruptTarget.store(&stop);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace lingqiao
