#include "device/emulator_discovery.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "device/emulator_probe.h"

namespace lingqiao {
namespace {

constexpr uint32_t kCommandCnxn = 0x4e584e43;
constexpr uint32_t kCommandAuth = 0x48545541;
constexpr uint32_t kAdbVersion = 0x01000001;
constexpr uint32_t kHostMaxData = 256 * 1024;
constexpr size_t kHeaderSize = 24;
// More than this many BlueStacks ports in its conf is not a conf BlueStacks wrote.
constexpr size_t kMaxConfPorts = 64;

constexpr std::string_view kBlueStacks = "BlueStacks";

void PutWord(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint32_t GetWord(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool ParsePort(std::string_view text, int& port) {
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, port);
  return !text.empty() && ec == std::errc() && end == last && port > 0 && port <= 65535;
}

std::string LocalAddress(int port) { return "127.0.0.1:" + std::to_string(port); }

// Every brand that may sit on a port, in the order of the rules, each once, and the sources
// that name the port.
class PortTable {
 public:
  PortTable(const std::vector<EmulatorPortRule>& rules, const std::vector<int>& confPorts) {
    for (const EmulatorPortRule& rule : rules) {
      for (int i = 0; i < rule.count; ++i) Add(rule.firstPort + i * rule.step, rule.brand, kFoundByPortRule);
    }
    for (int port : confPorts) Add(port, std::string(kBlueStacks), kFoundInBlueStacksConf);
  }
  std::string Brand(int port) const {
    const auto it = ports_.find(port);
    if (it == ports_.end()) return {};
    std::string text;
    for (const std::string& brand : it->second.brands) {
      if (!text.empty()) text += '/';
      text += brand;
    }
    return text;
  }
  unsigned Sources(int port) const {
    const auto it = ports_.find(port);
    return it == ports_.end() ? 0 : it->second.sources;
  }
  std::vector<int> Ports() const {
    std::vector<int> ports;
    for (const auto& entry : ports_) ports.push_back(entry.first);
    return ports;
  }

 private:
  struct Entry {
    std::vector<std::string> brands;
    unsigned sources = 0;
  };
  void Add(int port, const std::string& brand, unsigned source) {
    if (port <= 0 || port > 65535) return;
    Entry& entry = ports_[port];
    entry.sources |= source;
    if (std::find(entry.brands.begin(), entry.brands.end(), brand) == entry.brands.end())
      entry.brands.push_back(brand);
  }
  std::map<int, Entry> ports_;
};

}  // namespace

int LocalPortOfSerial(std::string_view serial) {
  int port = 0;
  for (std::string_view host : {"127.0.0.1:", "localhost:"}) {
    if (serial.rfind(host, 0) == 0) return ParsePort(serial.substr(host.size()), port) ? port : 0;
  }
  constexpr std::string_view kEmulator = "emulator-";
  if (serial.rfind(kEmulator, 0) == 0 && ParsePort(serial.substr(kEmulator.size()), port) && port < 65535)
    return port + 1;
  return 0;
}

const std::vector<EmulatorPortRule>& DefaultEmulatorPortRules() {
  static const std::vector<EmulatorPortRule> rules = {
      // MuMu 12: 16384 + 32 per instance; a port taken by something else moves it up by one.
      {"MuMu模拟器", 16384, 32, 16},
      {"MuMu模拟器", 16385, 32, 16},
      // MuMu 6: one port for all its instances.
      {"MuMu模拟器", 7555, 0, 1},
      {"雷电模拟器", 5555, 2, 16},
      {"夜神模拟器", 62001, 0, 1},
      {"夜神模拟器", 62025, 1, 16},
      {"BlueStacks", 5555, 10, 8},
      {"逍遥模拟器", 21503, 10, 16},
      // adb's server itself looks at 5555-5585 for these.
      {"Android Studio 模拟器", 5555, 2, 16},
      // The older emulators the window's first rows name.
      {"天天模拟器", 6555, 0, 1},
      {"海马玩模拟器", 26944, 0, 1},
  };
  return rules;
}

std::string EmulatorSourceText(unsigned sources) {
  std::string text;
  const std::pair<unsigned, const char*> names[] = {{kFoundByPortRule, "port rule"},
                                                    {kFoundInBlueStacksConf, "BlueStacks conf"},
                                                    {kFoundInAdbDevices, "adb devices"}};
  for (const auto& [bit, name] : names) {
    if ((sources & bit) == 0) continue;
    if (!text.empty()) text += '+';
    text += name;
  }
  return text;
}

int DefaultAdbServerPort() {
  const char* value = std::getenv("ANDROID_ADB_SERVER_PORT");
  int port = 0;
  return value != nullptr && ParsePort(value, port) ? port : 5037;
}

std::vector<int> ParseBlueStacksConfPorts(std::string_view conf) {
  constexpr std::string_view kPrefix = "bst.instance.";
  constexpr std::string_view kKey = ".status.adb_port";
  std::vector<int> ports;
  while (!conf.empty()) {
    const size_t end = conf.find('\n');
    std::string_view line = conf.substr(0, end);
    conf.remove_prefix(end == std::string_view::npos ? conf.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    const size_t equals = line.find('=');
    if (line.rfind(kPrefix, 0) != 0 || equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    // The instance's name lies between the two; it may not be empty.
    if (key.size() <= kPrefix.size() + kKey.size() || key.substr(key.size() - kKey.size()) != kKey) continue;
    std::string_view value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    int port = 0;
    if (!ParsePort(value, port) || std::find(ports.begin(), ports.end(), port) != ports.end()) continue;
    ports.push_back(port);
    if (ports.size() == kMaxConfPorts) break;
  }
  return ports;
}

std::string AdbConnectMessage() {
  const std::string_view banner("host::\0", 7);
  uint32_t checksum = 0;
  for (char c : banner) checksum += static_cast<unsigned char>(c);
  std::string message;
  for (uint32_t word : {kCommandCnxn, kAdbVersion, kHostMaxData, static_cast<uint32_t>(banner.size()),
                        checksum, kCommandCnxn ^ 0xffffffffu}) {
    PutWord(message, word);
  }
  message += banner;
  return message;
}

bool IsAdbHandshakeAnswer(std::string_view bytes) {
  if (bytes.size() < kHeaderSize) return false;
  const uint32_t command = GetWord(bytes, 0);
  return (command == kCommandCnxn || command == kCommandAuth) && GetWord(bytes, 20) == (command ^ 0xffffffffu);
}

std::string AdbHostRequest(std::string_view service) {
  static const char kHex[] = "0123456789abcdef";
  std::string request;
  for (int shift = 12; shift >= 0; shift -= 4) request.push_back(kHex[(service.size() >> shift) & 0xf]);
  return request + std::string(service);
}

bool ReadAdbHostAnswer(std::string_view bytes, std::string& text) {
  if (bytes.size() < 8 || bytes.substr(0, 4) != "OKAY") return false;
  unsigned length = 0;
  const auto [end, ec] = std::from_chars(bytes.data() + 4, bytes.data() + 8, length, 16);
  if (ec != std::errc() || end != bytes.data() + 8 || bytes.size() < 8 + length) return false;
  text = std::string(bytes.substr(8, length));
  return true;
}

std::vector<FoundEmulator> MergeFoundEmulators(const std::vector<EmulatorPortRule>& rules,
                                               const std::vector<int>& confPorts,
                                               const std::vector<int>& confirmedPorts,
                                               const std::vector<AdbDeviceEntry>& adbDevices) {
  const PortTable table(rules, confPorts);
  std::vector<int> ports = confirmedPorts;
  std::sort(ports.begin(), ports.end());
  ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
  std::vector<FoundEmulator> found;
  std::map<int, size_t> byPort;
  for (int port : ports) {
    byPort[port] = found.size();
    found.push_back(FoundEmulator{table.Brand(port), LocalAddress(port), table.Sources(port), {}});
  }
  for (const AdbDeviceEntry& device : adbDevices) {
    const int port = LocalPortOfSerial(device.serial);
    const auto known = port > 0 ? byPort.find(port) : byPort.end();
    // adb keeps an emulator it lost for a minute, offline; with nothing answering at its port
    // it is no emulator to run on.
    if (port > 0 && device.state != "device" && known == byPort.end()) continue;
    if (known != byPort.end()) {
      FoundEmulator& emulator = found[known->second];
      emulator.sources |= kFoundInAdbDevices;
      if (device.serial.rfind("emulator-", 0) != 0) emulator.address = LocalAddress(port);
      // "device" wins over what another name of the same emulator shows.
      if (emulator.adbState.empty() || device.state == "device") emulator.adbState = device.state;
      continue;
    }
    // Written as 127.0.0.1:P whichever way adb names a TCP address of this PC; emulator-N stays
    // as adb names it, since only adb's server can reach it by that name.
    const bool tcp = port > 0 && device.serial.rfind("emulator-", 0) != 0;
    if (port > 0) byPort[port] = found.size();
    found.push_back(FoundEmulator{table.Brand(port), tcp ? LocalAddress(port) : device.serial,
                                  kFoundInAdbDevices, device.state});
  }
  return found;
}

std::vector<FoundEmulator> FindEmulators(const EmulatorSearch& search) {
  // One search at a time: a second one (a list dropped down again while the first still runs)
  // would knock at every port while the first is still talking to it.
  static std::mutex searching;
  const std::lock_guard<std::mutex> lock(searching);

  const std::vector<int> confPorts =
      search.readBlueStacksConf ? ParseBlueStacksConfPorts(search.readBlueStacksConf()) : std::vector<int>();
  const PortTable table(search.rules, confPorts);
  std::vector<PortRequest> requests;
  const auto isWholeHeader = [](std::string_view answer) { return answer.size() >= kHeaderSize; };
  for (int port : table.Ports()) {
    if (port != search.adbServerPort) requests.push_back(PortRequest{port, AdbConnectMessage(), isWholeHeader, {}});
  }
  // adb's server is asked in the same round; asking it directly, rather than running the adb
  // program, neither starts a server nor kills one of another adb version.
  if (search.adbServerPort > 0) {
    requests.push_back(PortRequest{search.adbServerPort, AdbHostRequest("host:devices"), [](std::string_view answer) {
                                     std::string text;
                                     return answer.rfind("FAIL", 0) == 0 || ReadAdbHostAnswer(answer, text);
                                   }, {}});
  }
  const std::vector<std::string> answers =
      ExchangeWithLocalPorts(requests, search.connectTimeoutMs, search.answerTimeoutMs);
  std::vector<int> confirmed;
  std::vector<AdbDeviceEntry> adbDevices;
  for (size_t i = 0; i < requests.size(); ++i) {
    std::string text;
    if (search.adbServerPort > 0 && i + 1 == requests.size()) {
      if (ReadAdbHostAnswer(answers[i], text)) adbDevices = ParseAdbDevices(text);
    } else if (IsAdbHandshakeAnswer(answers[i])) {
      confirmed.push_back(requests[i].port);
    }
  }
  // The ports of adb's offline entries that no rule named are asked now: whether anything
  // still answers there.
  std::vector<PortRequest> offline;
  const std::vector<int> asked = table.Ports();
  for (const AdbDeviceEntry& device : adbDevices) {
    const int port = LocalPortOfSerial(device.serial);
    if (port <= 0 || device.state == "device" || port == search.adbServerPort ||
        std::find(asked.begin(), asked.end(), port) != asked.end() ||
        std::any_of(offline.begin(), offline.end(), [port](const PortRequest& r) { return r.port == port; }))
      continue;
    offline.push_back(PortRequest{port, AdbConnectMessage(), isWholeHeader, {}});
  }
  const std::vector<std::string> offlineAnswers =
      ExchangeWithLocalPorts(offline, search.connectTimeoutMs, search.answerTimeoutMs);
  for (size_t i = 0; i < offline.size(); ++i) {
    if (IsAdbHandshakeAnswer(offlineAnswers[i])) confirmed.push_back(offline[i].port);
  }
  return MergeFoundEmulators(search.rules, confPorts, confirmed, adbDevices);
}

}  // namespace lingqiao
