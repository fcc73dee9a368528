// What lingqiao-run needs of the platform besides the terminal: its arguments as GBK texts
// and the platform's reading of paths (how a path is cut: platform/path.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/script_line.h"

namespace lingqiao {

// The program's arguments after its name, as GBK (on Windows taken from the wide command
// line, so they are right on any locale).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether two file names name the same file name: exactly on POSIX, regardless of letter
// case on Windows.
bool SameFileName(std::string_view a, std::string_view b);

// The path made absolute against the current folder (GBK in, GBK out); unchanged when it
// already is or cannot be resolved. Symbolic links are kept: adb's own name matters.
std::string AbsolutePath(const std::string& path);

// The file exists, is not a folder and can be opened for reading.
bool IsReadableFile(const std::string& path);

// Why the program at `path` cannot be started (GBK), or empty text when it can be: it does
// not exist, is a folder, or (POSIX) may not be executed.
std::string ProgramFileProblem(const std::string& path);

// Why a file could not be written at `path` now (GBK), or empty text when it could: its folder
// does not exist or is no folder, the path names a folder, or the file cannot be opened for
// writing. A file that is not there yet is made to find out, and removed again.
std::string WritableFileProblem(const std::string& path);

// Both paths name one existing file, however they are spelt: through links, "..", another
// letter case where the file system ignores it, or hard links.
bool SameExistingFile(const std::string& a, const std::string& b);

// Ctrl-C (and a termination request: SIGTERM, Ctrl-Break) raises `stop` instead of ending the
// process; a second one ends it the usual way. `stop` must live as long as the program.
void InstallInterruptHandler(StopFlag& stop);

// What raised the stop flag, as the user knows it ("Ctrl-C", "SIGTERM", "Ctrl-Break"), and
// the exit code that tells it (kExitInterrupted for Ctrl-C and Ctrl-Break, kExitTerminated for
// SIGTERM).
std::string StopName();
int StopExitCode();
// The lines of --help's exit codes for those stops, as this platform has them (Windows has no
// SIGTERM).
std::string StopExitCodeLines();

}  // namespace lingqiao
