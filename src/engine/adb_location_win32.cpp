#include <windows.h>

#include "engine/startup.h"

namespace lingqiao {
namespace {

// A variable of the environment in the ANSI code page; empty when it is not set.
std::string EnvironmentText(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  const DWORD written = GetEnvironmentVariableA(name, value.data(), size);
  value.resize(written < size ? written : 0);
  return value;
}

}  // namespace

std::string_view AdbProgramFileName() { return "adb.exe"; }

AdbLookup SystemAdbLookup() {
  AdbLookup lookup;
  lookup.pathVariable = EnvironmentText("PATH");
  lookup.pathListSeparator = ';';
  // Android Studio's SDK manager puts the SDK there unless told otherwise.
  const std::string localAppData = EnvironmentText("LOCALAPPDATA");
  if (!localAppData.empty()) lookup.sdkFolder = localAppData + "\\Android\\Sdk\\platform-tools";
  lookup.isFile = [](const std::string& file) {
    const DWORD attributes = GetFileAttributesA(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
  return lookup;
}

}  // namespace lingqiao
