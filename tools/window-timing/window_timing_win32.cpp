// How long a program takes from its start to a shown window, against the minimal window
// program in the same run, and the program's working set once it has started.
//
//   window-timing.exe PROGRAM.exe [ROUNDS] [SETTLE_MS] [TEXT]
//
// Each round starts the minimal program and then PROGRAM (alternating, so both meet the same
// machine), times CreateProcess to the first visible top-level window of the new process,
// and ends it with WM_CLOSE (TerminateProcess after 5 s). With TEXT, each round of PROGRAM
// also times CreateProcess to TEXT in the output box of its main window (the start-up's
// "connected" line, say). After the last round PROGRAM is started once more and left
// SETTLE_MS (default 3000) after its window showed, or after TEXT came, before its working
// set is read. Prints the medians, the ratios and the working set.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "text/command_line_win32.h"
#include "ui/win32/main_window.h"
#include "window-driver/window_text_win32.h"

namespace {

const wchar_t kMainTitle[] = L"\u58a8\u8334\u7075\u6865";  // 墨茴灵桥

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK MatchShown(HWND w, LPARAM p) {
  auto& s = *reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s.pid || !IsWindowVisible(w) || GetWindow(w, GW_OWNER)) return TRUE;
  s.found = w;
  return FALSE;
}

struct Started {
  PROCESS_INFORMATION process = {};
  HWND window = nullptr;
  double ms = -1;
  double textMs = -1;
};

struct OutputSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK TakeOutputBox(HWND child, LPARAM found) {
  if (GetDlgCtrlID(child) != lingqiao::ui::kOutputId) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

BOOL CALLBACK SearchMainWindow(HWND w, LPARAM search) {
  auto& s = *reinterpret_cast<OutputSearch*>(search);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  wchar_t title[64] = {};
  GetWindowTextW(w, title, 64);
  if (owner != s.pid || wcscmp(title, kMainTitle) != 0) return TRUE;
  EnumChildWindows(w, TakeOutputBox, reinterpret_cast<LPARAM>(&s.found));
  return s.found ? FALSE : TRUE;
}

// The output box of the process's main window, once that window is there. (Named callbacks:
// on i686 the enumerators call back with stdcall, which a lambda's function pointer is not.)
HWND OutputBoxOf(DWORD pid) {
  OutputSearch search{pid, nullptr};
  EnumWindows(SearchMainWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

Started StartAndWaitForWindow(const std::wstring& program, const std::wstring& text = {}) {
  Started started;
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  const auto begin = std::chrono::steady_clock::now();
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started.process)) {
    return started;
  }
  Search search = {started.process.dwProcessId, nullptr};
  while (!search.found && std::chrono::steady_clock::now() - begin < std::chrono::seconds(60)) {
    EnumWindows(MatchShown, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(1);
  }
  started.window = search.found;
  if (search.found) {
    started.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  if (text.empty() || !search.found) return started;
  while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(120)) {
    HWND output = OutputBoxOf(started.process.dwProcessId);
    if (output && TextOf(output).find(text) != std::wstring::npos) {
      started.textMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      break;
    }
    Sleep(5);
  }
  return started;
}

void End(Started& started) {
  if (started.window) PostMessageW(started.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(started.process.hProcess, 5000) != WAIT_OBJECT_0) {
    TerminateProcess(started.process.hProcess, 1);
    WaitForSingleObject(started.process.hProcess, 5000);
  }
  CloseHandle(started.process.hThread);
  CloseHandle(started.process.hProcess);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::wstring Beside(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = lingqiao::WideCommandLineWords();
  if (args.empty()) {
    std::fprintf(stderr, "usage: window-timing PROGRAM.exe [ROUNDS] [SETTLE_MS] [TEXT]\n");
    return 2;
  }
  // A bare name is a program beside this one.
  const std::wstring program = args[0].find_first_of(L"\\/") == std::wstring::npos ? Beside(args[0].c_str()) : args[0];
  const int rounds = args.size() > 1 ? _wtoi(args[1].c_str()) : 7;
  const int settleMs = args.size() > 2 ? _wtoi(args[2].c_str()) : 3000;
  const std::wstring text = args.size() > 3 ? args[3] : L"";
  const std::wstring minimal = Beside(L"minimal-window.exe");
  std::vector<double> programMs, minimalMs, textMs;
  for (int round = 0; round < rounds; ++round) {
    for (const std::wstring* which : {&minimal, &program}) {
      const bool isProgram = which == &program;
      Started started = StartAndWaitForWindow(*which, isProgram ? text : std::wstring());
      if (started.ms < 0 || (isProgram && !text.empty() && started.textMs < 0)) {
        std::fwprintf(stderr, started.ms < 0 ? L"no window from %ls\n" : L"the text did not come in the output box of %ls\n",
                      which->c_str());
        End(started);
        return 1;
      }
      (isProgram ? programMs : minimalMs).push_back(started.ms);
      if (isProgram && !text.empty()) {
        std::printf("round %d: minimal %.1f ms, program window %.1f ms, text %.1f ms\n", round + 1, minimalMs.back(),
                    started.ms, started.textMs);
        std::fflush(stdout);
        textMs.push_back(started.textMs);
      }
      End(started);
    }
  }
  const double p = Median(programMs), m = Median(minimalMs);
  std::printf("rounds %d\nminimal window shown after %.1f ms (median)\nprogram window shown after %.1f ms (median)\n"
              "ratio %.2f\n",
              rounds, m, p, m > 0 ? p / m : 0);
  if (!text.empty()) {
    const double t = Median(textMs);
    std::printf("program text in the output box after %.1f ms (median)\nratio %.2f\n", t, m > 0 ? t / m : 0);
  }

  Started started = StartAndWaitForWindow(program, text);
  Sleep(static_cast<DWORD>(settleMs));
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(started.process.hProcess, &counters, sizeof counters)) {
    std::printf("working set %.1f MiB (peak %.1f MiB, private %.1f MiB) %d ms after the %s\n",
                counters.WorkingSetSize / 1048576.0, counters.PeakWorkingSetSize / 1048576.0,
                counters.PagefileUsage / 1048576.0, settleMs, text.empty() ? "window showed" : "text came");
  } else {
    std::printf("working set: not available (%lu)\n", GetLastError());
  }
  std::printf("pid %lu\n", started.process.dwProcessId);
  std::fflush(stdout);
  if (const wchar_t* hold = _wgetenv(L"LINGQIAO_TIMING_HOLD_MS")) Sleep(static_cast<DWORD>(_wtoi(hold)));
  End(started);
  return 0;
}
