#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/startup.h"

namespace lingqiao {

std::string_view AdbProgramFileName() { return "adb"; }

AdbLookup SystemAdbLookup() {
  AdbLookup lookup;
  const char* path = std::getenv("PATH");
  lookup.pathVariable = path ? path : "";
  lookup.pathListSeparator = ':';
  // Android Studio's SDK manager puts the SDK there unless told otherwise.
  const char* home = std::getenv("HOME");
  if (home && *home) lookup.sdkFolder = std::string(home) + "/Android/Sdk/platform-tools";
  lookup.isFile = [](const std::string& file) {
    struct stat info;
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
  };
  return lookup;
}

}  // namespace lingqiao
