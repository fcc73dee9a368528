// The system's side of adb-bridge: TCP to the adb server, the output streams, local files and
// starting Debian's adb as the server. One file per platform.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge_session.h"

namespace lingqiao::bridge {

std::unique_ptr<BridgeHost> MakeSystemHost();
// The program's arguments (after its name) in UTF-8.
std::vector<std::string> ProgramWords(int argc, char** argv);
// An environment variable's value in UTF-8; empty when it is not set.
std::string EnvironmentValue(const char* name);

}  // namespace lingqiao::bridge
