// Writes the fuzz targets' first seeds from the system's real texts: the example scripts, a
// UI dump and a screenshot as the simulated device makes them, the adb messages and sync
// requests that adb sends, console output, and small DLL images. The corpora in corpus/
// started from these and grew by fuzzing (minimised with -merge=1).
//   fuzz_seed_maker SOURCE_DIR CORPUS_DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "adb_message.h"
#include "engine/script_line.h"
#include "pe_writer.h"
#include "scene.h"
#include "packages.h"
#include "screen_canvas.h"
#include "screen_png.h"
#include "text/encoding.h"
#include "text/text_helpers.h"
#include "ui_dump.h"

namespace fs = std::filesystem;
using namespace lingqiao;

namespace {

fs::path g_corpus;
int g_count = 0;

void Put(const std::string& target, const std::string& bytes) {
  const fs::path folder = g_corpus / target;
  fs::create_directories(folder);
  std::ofstream(folder / ("seed-" + std::to_string(++g_count)), std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Word(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xff));
  return out;
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz_seed_maker SOURCE_DIR CORPUS_DIR\n";
    return 2;
  }
  const fs::path source = argv[1];
  g_corpus = argv[2];

  // Script lines (GBK), from the examples.
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator(source / "examples")) {
    if (entry.path().extension() != ".Wexil") continue;
    for (const std::string& line : SplitText(ReadFile(entry.path()), "\r\n")) lines.push_back(line);
  }
  const sim::Scene scene;
  const sim::PackageList packages;
  const std::string dump = sim::DumpUi(scene, packages);
  const std::string png = sim::EncodePng(sim::Canvas(8, 8, 0x336699));
  const std::string tapText = ScriptCommands()[9].name.data();

  for (const std::string& line : lines) {
    Put("script_line_describe", line);
    Put("script_line_execute", line);
    Put("text_helpers", std::string(1, '\0') + "," + std::string(1, '\0') + line);
    Put("regex", std::string(1, '\0') + std::string(1, '\0') + line);
    Put("quoting", line.substr(line.find('(') + 1));
  }
  Put("script_line_execute", tapText + "(Settings)" + std::string(1, '\0') + dump);
  // The commands that look at the screen: a text wait over the same dump, the picture commands
  // with a file that is not there.
  const auto& commands = ScriptCommands();
  Put("script_line_execute", std::string(commands[12].name) + "(Settings,3000)" + std::string(1, '\0') + dump);
  Put("script_line_execute", std::string(commands[13].name) + "(icon.png,80)");
  Put("script_line_execute", std::string(commands[14].name) + "(icon.png,3000)");
  for (size_t i = 12; i < commands.size(); ++i) Put("script_line_describe", std::string(commands[i].name) + "()");
  Put("regex", std::string(1, '\1') + "Settings" + std::string(1, '\0') + Utf8ToGbk(dump));
  Put("regex", std::string(1, '\2') + std::string(1, '\0') + "[0,0][720,1280]\r\nList of devices attached\r\n127.0.0.1:6555\tdevice\r\n");
  Put("tap_text", "Settings" + std::string(1, '\0') + dump);
  Put("text_helpers", std::string(1, '\0') + "\r\n" + std::string(1, '\0') + ReadFile(source / "examples/demo.Wexil"));
  Put("encoding", dump);
  Put("encoding", ReadFile(source / "examples/all-commands.Wexil"));
  Put("encoding", png);
  Put("text_between_base64", std::string(1, '\0') + "[软件版本]" + std::string(1, '\0') +
                                 "[/软件版本]" + std::string(1, '\0') +
                                 "[软件版本]1.0.2[/软件版本]\r\n[软件下载地址1]http://x/[/软件下载地址1]");
  Put("text_between_base64", std::string(1, '\3') + "#引号" + std::string(1, '\0') + "#引号" + std::string(1, '\0') +
                                 "yO28/tPQuPzQwqOhx+u147v3yLe2qLrztPK/qs/C1Ni12Na3");

  // Console output as the interpreter gives it back, echo and prompt included.
  const std::string console = "adb -s 127.0.0.1:6555 shell wm size\r\nPhysical size: 720x1280\r\n\r\nC:\\Orvane>";
  Put("console_text", std::string(1, '\1') + console);
  Put("console_text", std::string(1, '\3') + "adb connect 127.0.0.1:6555\r\nalready connected to 127.0.0.1:6555\r\n\r\n/x>");
  Put("console_line_reader", std::string(1, '\4') + "cd /d \"C:\\Orvane\"\r\nadb -s 127.0.0.1:6555 shell input text 'a^\" ^\"b'\r\n"
                                 "echo %PATH% & exit /b 3 2>&1 >out.txt | more\r\n");

  // Words for the quoting, with every character it treats specially.
  for (const char* word : {"a b", "it's", "50% off%", "%PATH%", "a&b|c<d>e^f(g)h\"i", "C:\\my files\\x.apk\\", "\t"})
    Put("quoting", word);

  // adb's messages: the host's CNXN, a shell and a sync OPEN, a WRTE, CLSE.
  using namespace lingqiao::sim;
  std::string stream;
  stream += EncodeMessage({kCommandCnxn, kVersionNoChecksum, 256 * 1024, "host::features=shell_v2,cmd"}, false);
  stream += EncodeMessage({kCommandOpen, 1, 0, std::string("shell:input tap 1 2") + '\0'}, false);
  stream += EncodeMessage({kCommandOpen, 2, 0, std::string("sync:") + '\0'}, false);
  stream += EncodeMessage({kCommandWrte, 2, 1, "STAT" + Word(14) + "/sdcard/jt.png"}, false);
  stream += EncodeMessage({kCommandClse, 2, 1, ""}, false);
  Put("sim_message", std::string(1, '\1') + stream);
  Put("sim_message", std::string(1, '\0') + std::string(1, '\0') + "\1\1host::" + std::string(1, '\0') +
                         std::string(1, '\2') + "\1\0shell:uiautomator dump /sdcard/ui.xml" + std::string(1, '\0') +
                         std::string(1, '\3') + "\1\1" + std::string(1, '\0'));
  const std::string send = "SEND" + Word(20) + "/sdcard/a.txt,33188" + "DATA" + Word(5) + "hello" + "DONE" + Word(7);
  Put("sim_sync", std::string(1, '\5') + send + "RECV" + Word(14) + "/sdcard/ui.xml" + "QUIT" + Word(0));
  Put("sim_sync", std::string(1, '\7') + "LIST" + Word(7) + "/sdcard" + "STAT" + Word(14) + "/sdcard/jt.png" + "SEND" +
                      Word(18) + "/sdcard/p.png,33188" + "DATA" + Word(static_cast<uint32_t>(png.size())) + png + "DONE" + Word(1));
  for (const char* line : {"input text 'a b'", "rm '/data/local/tmp/x.apk' </dev/null", "echo \"a\\$b\" 2>&1 >>f",
                           "am broadcast -a ADB_INPUT_TEXT --es msg '\xe4\xbd\xa0'", "a\\ b 'c'\\''d'"})
    Put("sim_shell_words", line);

  // DLL images: the skin library as the Windows builds make it (when given), and small PE32
  // and PE32+ images with relocations, imports and exports.
  for (int bits : {32, 64}) {
    testing::PeWriter writer(bits);
    const std::uint32_t code = writer.AddSection(".text", std::vector<std::uint8_t>(64, 0xC3));
    writer.AddSection(".data", std::vector<std::uint8_t>(16, 0), 0x2000);
    writer.entryPoint = code;
    writer.AddRelocation(bits == 64 ? 10 : 3, code + 8);
    writer.Import("KERNEL32.dll", "Sleep");
    writer.ImportOrdinal("USER32.dll", 17);
    writer.Export(code, "SkinH_AttachRes");
    writer.Export(code + 4, "SkinH_SetAero");
    writer.Export(code + 8, "", "KERNEL32.Sleep");
    Put("memory_module", std::string(1, bits == 64 ? '\1' : '\0') + Bytes(writer.Build().bytes));
  }
  for (const char* dll : {"build/win32/bin/lingqiao_skin.dll", "build/win64/bin/lingqiao_skin.dll"}) {
    if (fs::exists(source / dll)) Put("memory_module", std::string(1, dll[11] == '6' ? '\1' : '\0') + ReadFile(source / dll));
  }
  std::cout << g_count << " seeds written\n";
  return 0;
}
