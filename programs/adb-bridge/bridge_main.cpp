// adb-bridge: answers as Debian's adb 1.0.41 does, for the command lines that lingqiao writes,
// by talking to a running adb server itself (see README.md for why it exists).
#include <exception>

#include "bridge_host.h"
#include "bridge_protocol.h"
#include "bridge_session.h"

int main(int argc, char** argv) {
  using namespace lingqiao::bridge;
  try {
    auto host = MakeSystemHost();
    const int port = ServerPortFrom(EnvironmentValue("ANDROID_ADB_SERVER_PORT"));
    return RunBridge(ProgramWords(argc, argv), *host, port, EnvironmentValue("ANDROID_SERIAL"));
  } catch (const std::exception& e) {
    return 1;
  }
}
