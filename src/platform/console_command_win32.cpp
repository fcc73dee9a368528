// The hidden "cmd" with its standard input and output on pipes of ours.
#include <windows.h>
#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console_command.h"
#include "platform/console_text.h"
#include "text/encoding.h"

namespace lingqiao {
namespace {

constexpr DWORD kStillActive = 259;

void CloseIfOpen(HANDLE& h) {
  if (h) CloseHandle(h);
  h = nullptr;
}

SECURITY_ATTRIBUTES InheritableAttributes() {
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.lpSecurityDescriptor = nullptr;
  sa.bInheritHandle = TRUE;
  return sa;
}

bool IsNtFamily() {
  // GetVersionExA is deprecated for version checks but still tells the platform family,
  // which is all that is asked of it here.
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const BOOL ok = GetVersionExA(&info);
#pragma GCC diagnostic pop
  return !ok || info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// A hidden window and the given standard handles for the child.
STARTUPINFOA HiddenStartup(HANDLE input, HANDLE output) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = input;
  si.hStdOutput = output;
  si.hStdError = output;
  return si;
}

struct ProcessEntry {
  DWORD id;
  DWORD parent;
  std::wstring name;
};

std::vector<ProcessEntry> RunningProcesses() {
  std::vector<ProcessEntry> processes;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  CloseHandle(snapshot);
  return processes;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// When the process was made (100-ns steps); 0 when that cannot be asked.
ULONGLONG CreationTime(DWORD id) {
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!h) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  const BOOL ok = GetProcessTimes(h, &created, &exited, &kernel, &user);
  CloseHandle(h);
  return ok ? (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime : 0;
}

// Every process of the job that is still tied to what the interpreter runs. A daemon that its
// starter left to run on is spared: one whose starter has ended, or is a program of its own
// name (adb's server, started by "adb start-server" or by any adb command).
void EndJobProcesses(HANDLE job) {
  // Room for far more processes than an interpreter runs at once.
  constexpr DWORD kMost = 1024;
  std::vector<unsigned char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + kMost * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()), nullptr))
    return;
  const std::vector<ProcessEntry> running = RunningProcesses();
  const auto find = [&](DWORD id) -> const ProcessEntry* {
    for (const ProcessEntry& p : running) {
      if (p.id == id) return &p;
    }
    return nullptr;
  };
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
    const DWORD id = static_cast<DWORD>(list->ProcessIdList[i]);
    const ProcessEntry* process = find(id);
    if (process == nullptr) continue;  // ended meanwhile
    const ProcessEntry* starter = find(process->parent);
    // A starter made after the process only took over the id of the one that has ended.
    const ULONGLONG made = CreationTime(id);
    const bool starterEnded = starter == nullptr || (made != 0 && CreationTime(starter->id) > made);
    if (starterEnded || SameName(starter->name, process->name)) continue;
    if (const HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
      TerminateProcess(h, 1);
      CloseHandle(h);
    }
  }
}

// Serves the calling thread's window messages, so a GUI thread stays responsive.
void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

ConsoleCommand::ConsoleCommand(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) { Start(); }

ConsoleCommand::~ConsoleCommand() {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  Stop();
}

void ConsoleCommand::Start() {
  SECURITY_ATTRIBUTES sa = InheritableAttributes();
  CreatePipe(&inputRead_, &inputWrite_, &sa, 0);
  CreatePipe(&outputRead_, &outputWrite_, &sa, 0);
  // The interpreter inherits only its own ends: were it to hold the writing end of its input
  // too, it would never see that input end, and would outlive a program that ended without
  // destroying it (a process ended with worker threads still using the console).
  SetHandleInformation(inputWrite_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputRead_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = HiddenStartup(inputRead_, outputWrite_);
  char commandLine[] = "cmd";
  // Suspended until it is in its job, so that nothing it starts can be outside.
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                      &process_)) {
    process_ = PROCESS_INFORMATION{};
  }
  if (!process_.hProcess) {
    CloseIfOpen(inputRead_);
    CloseIfOpen(inputWrite_);
    return;
  }
  // A job nobody closes early: it ends nothing by itself, EndProcesses does. Where the program
  // runs in a job that allows no other (before Windows 8), the interpreter goes without.
  job_ = CreateJobObjectW(nullptr, nullptr);
  if (job_) {
    // A program that asks to leave the job (a daemon started so) may: it is not ours to end.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    if (!AssignProcessToJobObject(job_, process_.hProcess)) CloseIfOpen(job_);
  }
  ResumeThread(process_.hThread);
}

void ConsoleCommand::EndProcesses() {
  if (job_) EndJobProcesses(job_);
  if (process_.hProcess) TerminateProcess(process_.hProcess, 0);
}

void ConsoleCommand::Stop() {
  EndProcesses();
  CloseIfOpen(job_);
  CloseIfOpen(inputRead_);
  CloseIfOpen(inputWrite_);
  CloseIfOpen(outputRead_);
  CloseIfOpen(outputWrite_);
  CloseIfOpen(process_.hProcess);
  CloseIfOpen(process_.hThread);
  process_ = PROCESS_INFORMATION{};
}

bool ConsoleCommand::Restart() {
  {
    std::lock_guard<std::mutex> lock(lifeMutex_);
    if (endedForGood_) return false;
    Stop();
    Start();
  }
  return IsRunning();
}

void ConsoleCommand::EndForGood() {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  endedForGood_ = true;
  EndProcesses();
}

bool ConsoleCommand::IsRunning() {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  if (!process_.hProcess) return false;
  DWORD code = 0;
  return GetExitCodeProcess(process_.hProcess, &code) && code == kStillActive;
}

bool ConsoleCommand::Write(std::string_view line) {
  // A line the interpreter cannot take is not sent: it would run as something else, or block.
  if (!IsRunning() || !FitsConsoleLine(line)) return false;
  const std::string bytes = GbkToNative(line) + "\r\n";
  DWORD written = 0;
  return WriteFile(inputWrite_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) != 0;
}

std::string ConsoleCommand::Read(int pauseMs) {
  std::string result;
  if (!IsRunning()) return result;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(outputRead_, nullptr, 0, nullptr, &available, nullptr) || available == 0)
      break;
    clock_->Sleep(pauseMs);
    char buf[256] = {};
    DWORD got = 0;
    if (!ReadFile(outputRead_, buf, sizeof buf, &got, nullptr) || got == 0) break;
    result.append(buf, strnlen(buf, got));
  }
  return result;
}

std::string RunCommandOnce(std::string_view commandLine) {
  SECURITY_ATTRIBUTES sa = InheritableAttributes();
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return {};
  // Our end must not reach the child, or the pipe never looks closed to it.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = HiddenStartup(nullptr, writeEnd);
  std::string line = (IsNtFamily() ? "cmd.exe /c " : "command.com /c ") + GbkToNative(commandLine);
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(writeEnd);
  std::string result;
  bool ended = false;
  for (;;) {
    DWORD available = 0;
    const BOOL peeked = PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr);
    if (peeked && available > 0) {
      char buf[1024] = {};
      DWORD got = 0;
      if (ReadFile(readEnd, buf, 1023, &got, nullptr) && got > 0) result.append(buf, strnlen(buf, got));
      continue;
    }
    if (ended) break;
    DWORD code = 0;
    if (!started || !GetExitCodeProcess(pi.hProcess, &code) || code != kStillActive) {
      ended = true;  // what it wrote just before its end is still drained by one more pass
      continue;
    }
    // Wait for the child's end or a window message, a few milliseconds at a time, instead of
    // spinning: the pipe itself cannot be waited on.
    MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  CloseHandle(readEnd);
  if (started) {
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  return result;
}

}  // namespace lingqiao
