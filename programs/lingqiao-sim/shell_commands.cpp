// The shell itself and the small tools: echo, getprop, setprop, ps, wm, screencap, uiautomator,
// rm, cat, ls, mount, id, su.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "device_shell.h"
#include "screen_png.h"
#include "shell_words.h"
#include "ui_dump.h"

namespace lingqiao::sim {
namespace {

// Prefix of the errors the shell itself reports, e.g. "/system/bin/sh: foo: not found".
constexpr std::string_view kShellName = "/system/bin/sh";
// RunWords checks the depth before recursing, so eight su levels run and the ninth is refused with
// an error.
constexpr int kMaxNesting = 8;  // su -c 'su -c ...' has to end somewhere

bool IsDevNull(const std::string& path) { return path == "/dev/null"; }

}  // namespace

// result.effects is given to the Io here, and RunLine passes io.effects on to each nested Io.
ShellOutput DeviceShell::Run(std::string_view commandLine) {
  ShellOutput result;
  Io io{std::string(), std::string(), result.effects};
  RunLine(commandLine, io, 0);
  // All of stdout comes before all of stderr: out "a\n" and err "e\n" give "a\ne\n", whichever was
  // written first.
  result.text = std::move(io.out) + io.err;
  return result;
}

// Splits the line, reports a refused line as a shell error, and runs the words into a fresh Io so
// that redirection acts only on this line's output before it joins the caller's.
void DeviceShell::RunLine(std::string_view line, Io& io, int depth) {
  const ShellLine split = SplitShellWords(line);
  if (!split.error.empty()) {
    io.err += std::string(kShellName) + ": " + split.error + "\n";
    return;
  }
  // An empty line, or one holding only a comment, does nothing and reports nothing.
  if (split.words.empty()) return;
  // Separate buffers let Redirect below empty them without touching output the caller already
  // holds.
  Io inner{std::string(), std::string(), io.effects};
  RunWords(split.words, inner, depth);
  // Redirect clears what it writes, so redirected text never reaches the caller; stderr always
  // overwrites, since the splitter has no "2>>".
  if (!split.stdoutFile.empty()) Redirect(split.stdoutFile, split.appendStdout, inner.out);
  if (!split.stderrFile.empty()) Redirect(split.stderrFile, false, inner.err);
  io.out += inner.out;
  io.err += inner.err;
}

// Writes the text to a file, keeping the old bytes only when appending; "/dev/null" writes
// nothing. Both cases clear the text.
void DeviceShell::Redirect(const std::string& file, bool append, std::string& text) {
  if (!IsDevNull(file)) {
    MemoryFile content;
    if (append) {
      // A file that does not exist yet starts empty, so ">>" creates it.
      if (const MemoryFile* old = device_.files.Find(file)) content = *old;
    }
    content.bytes += text;
    device_.files.Write(file, std::move(content));
  }
  text.clear();
}

// Maps a tool name to its member function, or returns null when the name is unknown; "exit" and
// "true" both map to Nothing. "su" is absent because RunWords handles it first.
DeviceShell::Command DeviceShell::Find(std::string_view name) {
  static constexpr std::pair<std::string_view, Command> kCommands[] = {
      {"am", &DeviceShell::Am},
      {"cat", &DeviceShell::Cat},
      {"echo", &DeviceShell::Echo},
      {"exit", &DeviceShell::Nothing},
      {"getprop", &DeviceShell::Getprop},
      {"id", &DeviceShell::Id},
      {"input", &DeviceShell::Input},
      {"ls", &DeviceShell::Ls},
      {"mount", &DeviceShell::Mount},
      {"pm", &DeviceShell::Pm},
      {"ps", &DeviceShell::Ps},
      {"rm", &DeviceShell::Rm},
      {"screencap", &DeviceShell::Screencap},
      {"setprop", &DeviceShell::Setprop},
      {"true", &DeviceShell::Nothing},
      {"uiautomator", &DeviceShell::Uiautomator},
      {"wm", &DeviceShell::Wm},
  };
  // The tools are found by their base name, as with PATH, and by their full path.
  const auto slash = name.rfind('/');
  // A directory other than these two is refused even for a known base name: "/sbin/ls" gives null,
  // while "/system/xbin/ls" gives Ls.
  if (slash != std::string_view::npos) {
    const std::string_view dir = name.substr(0, slash);
    if (dir != "/system/bin" && dir != "/system/xbin") return nullptr;
    name.remove_prefix(slash + 1);
  }
  for (const auto& [commandName, command] : kCommands) {
    if (commandName == name) return command;
  }
  return nullptr;
}

// RunLine calls this only with at least one word. su is handled here rather than through Find
// because it needs the depth and recurses through RunLine.
void DeviceShell::RunWords(const Words& words, Io& io, int depth) {
  const std::string& name = words[0];
  const Words args(words.begin() + 1, words.end());
  if (name == "su") {
    // "su -c CMD" runs CMD as root, which the device already is; so does "su 0 CMD...".
    std::size_t from = 0;
    // Only the first argument is checked. "su 0 echo 'a b'" gives rest {"echo","a b"}, which is
    // joined to "echo 'a b'" and split again into the same words; "su -c 'ls /'" runs "ls /" as a
    // line.
    if (!args.empty() && (args[0] == "-c" || args[0] == "0" || args[0] == "root")) from = 1;
    const Words rest(args.begin() + static_cast<long>(std::min(from, args.size())), args.end());
    // A bare "su", or "su -c" with nothing after it, returns without output.
    if (rest.empty()) return;
    if (depth >= kMaxNesting) {
      io.err += "su: too deeply nested\n";
      return;
    }
    // One word is a command line of its own, as "su -c 'mount -o ...'" sends it.
    RunLine(rest.size() == 1 && from == 1 && args[0] == "-c" ? rest[0] : JoinShellWords(rest), io,
            depth + 1);
    return;
  }
  // The arguments passed exclude the tool's own name.
  if (const Command command = Find(name)) {
    (this->*command)(args, io);
    return;
  }
  io.err += std::string(kShellName) + ": " + name + ": not found\n";
}

void DeviceShell::Nothing(const Words&, Io&) {}

// Only a leading -n is an option; "echo -n a b" gives "a b" without a newline, "echo -e x" prints
// "-e x", and a bare "echo" prints "\n".
void DeviceShell::Echo(const Words& args, Io& io) {
  bool newline = true;
  std::size_t from = 0;
  if (!args.empty() && args[0] == "-n") {
    newline = false;
    from = 1;
  }
  for (std::size_t i = from; i < args.size(); ++i) {
    if (i > from) io.out += ' ';
    io.out += args[i];
  }
  if (newline) io.out += '\n';
}

// With no arguments, lists every property as "[name]: [value]" in the container's order. With a
// name, prints its value, or the second argument when the name is unset ("getprop x y" gives
// "y\n"), or else an empty line.
void DeviceShell::Getprop(const Words& args, Io& io) {
  if (args.empty()) {
    for (const auto& [name, value] : device_.properties) io.out += "[" + name + "]: [" + value + "]\n";
    return;
  }
  const auto it = device_.properties.find(args[0]);
  if (it != device_.properties.end()) {
    io.out += it->second;
  } else if (args.size() > 1) {
    io.out += args[1];
  }
  io.out += '\n';
}

void DeviceShell::Setprop(const Words& args, Io& io) {
  if (args.size() != 2) {
    io.err += "usage: setprop <key> <value>\n";
    return;
  }
  // Read-only properties keep the value they were first given.
  if (args[0].rfind("ro.", 0) == 0 && device_.properties.count(args[0]) > 0) {
    io.err += "could not set property\n";
    return;
  }
  // An "ro." property that does not exist yet is accepted once; from then on the check above
  // refuses any change.
  device_.properties[args[0]] = args[1];
}

// A fixed process table, plus the keyboard when installed, the current app's page, the shell and
// ps itself. Arguments filter by exact process name.
void DeviceShell::Ps(const Words& args, Io& io) {
  struct Process {
    const char* user;
    int pid;
    int ppid;
    std::string name;
  };
  std::vector<Process> processes = {
      {"root", 1, 0, "/init"},
      {"root", 52, 1, "/sbin/ueventd"},
      {"root", 61, 1, "/sbin/adbd"},
      {"root", 63, 1, "zygote"},
      {"system", 402, 63, "system_server"},
      {"u0_a14", 512, 63, "com.android.systemui"},
      {"u0_a21", 604, 63, "com.android.launcher3"},
  };
  // Numbers are handed out from 700: the keyboard gets 700 when present, so the app gets 700 or
  // 701.
  int pid = 700;
  if (device_.packages.IsInstalled(kKeyboardPackage)) {
    processes.push_back({"u0_a60", pid++, 63, std::string(kKeyboardPackage)});
  }
  const Page& page = device_.scene.Current();
  // The home page has no app process; any other page lists its package as a child of zygote (ppid
  // 63).
  if (page.kind != PageKind::kHome) processes.push_back({"u0_a30", pid++, 63, page.packageName});
  processes.push_back({"root", 1201, 61, "/system/bin/sh"});
  processes.push_back({"root", 1202, 1201, "ps"});

  io.out += "USER     PID   PPID  VSIZE  RSS     WCHAN    PC         NAME\n";
  for (const Process& p : processes) {
    // "ps com.android.systemui" prints the header and that line only; a name that matches nothing
    // leaves just the header.
    if (!args.empty() && std::find(args.begin(), args.end(), p.name) == args.end()) continue;
    char line[160];
    // VSIZE and RSS are derived from the pid: pid 402 gives 1024 + 1206 = 2230 and 256 + 402 =
    // 658.
    std::snprintf(line, sizeof line, "%-8s %-5d %-5d %-6d %-6d ffffffff 00000000 S %s\n", p.user,
                  p.pid, p.ppid, 1024 + p.pid * 3, 256 + p.pid, p.name.c_str());
    io.out += line;
  }
}

// "wm density" only reports a fixed 320 and accepts a value silently. "wm size" alone prints the
// physical size and any override, "reset" clears the override, and "WxH" stores it as text.
void DeviceShell::Wm(const Words& args, Io& io) {
  if (args.empty() || (args[0] != "size" && args[0] != "density")) {
    io.err += "usage: wm [subcommand] [options]\n       wm size [reset|WxH]\n       wm density [reset|DENSITY]\n";
    return;
  }
  if (args[0] == "density") {
    if (args.size() == 1) io.out += "Physical density: 320\n";
    return;
  }
  if (args.size() == 1) {
    io.out += "Physical size: " + std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "\n";
    if (!device_.sizeOverride.empty()) io.out += "Override size: " + device_.sizeOverride + "\n";
  } else if (args[1] == "reset") {
    device_.sizeOverride.clear();
  } else {
    int width = 0;
    int height = 0;
    char extra = 0;
    // The trailing %c makes extra text count: "1080x1920" yields 2 and passes, "1080x1920p" yields
    // 3 and "1080" yields 1, and both are refused, as are zero or negative sizes.
    if (std::sscanf(args[1].c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0) {
      io.err += "Error: bad size " + args[1] + "\n";
      return;
    }
    // Stored exactly as given, e.g. "720x1280"; "wm size" reports it back.
    device_.sizeOverride = args[1];
  }
}

// Either -p or a name ending in ".png" selects PNG, and otherwise the raw form is used. The last
// word that is not an option is the file; with no file the bytes go to stdout.
void DeviceShell::Screencap(const Words& args, Io& io) {
  bool png = false;
  std::string file;
  for (const std::string& arg : args) {
    if (arg == "-p") {
      png = true;
    } else if (arg == "-h" || (arg.size() > 1 && arg[0] == '-')) {
      io.err += "usage: screencap [-hp] [FILENAME]\n"
                "   -h: this message\n"
                "   -p: save the file as a png.\n"
                "If FILENAME ends with .png it will be saved as a png.\n"
                "If FILENAME is not given, the results will be printed to stdout.\n";
      return;
    } else {
      file = arg;
    }
  }
  // "/sdcard/s.png" is saved as PNG even without -p; "/sdcard/s.raw" stays raw.
  if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0) png = true;
  const Canvas canvas = DrawScreen(device_.scene, device_.packages, font_);
  // EncodePng is empty when libpng fails, and then nothing is printed, or an empty file is
  // written.
  std::string bytes = png ? EncodePng(canvas) : EncodeRawScreen(canvas);
  if (file.empty()) {
    io.out += bytes;
    return;
  }
  device_.files.Write(file, MemoryFile{std::move(bytes)});
}

// Only "dump" is known. Every later word except "--compressed" replaces the target file, so the
// last one wins, and the dump is the same with or without that flag.
void DeviceShell::Uiautomator(const Words& args, Io& io) {
  if (args.empty() || args[0] != "dump") {
    io.err += "Usage: uiautomator <subcommand> [options]\n\nAvailable subcommands:\n\n"
              "dump: creates an XML dump of current UI hierarchy\n";
    return;
  }
  std::string file = "/sdcard/window_dump.xml";
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--compressed") file = args[i];
  }
  device_.files.Write(file, MemoryFile{DumpUi(device_.scene, device_.packages)});
  // The tool's own spelling.
  io.out += "UI hierchary dumped to: " + file + "\n";
}

// Option letters combine, so "-rf" sets both flags. A file is removed first; a directory is
// removed only with r or R, and -f silences the error for a missing path.
void DeviceShell::Rm(const Words& args, Io& io) {
  bool force = false;
  bool recursive = false;
  Words paths;
  for (const std::string& arg : args) {
    if (arg.size() > 1 && arg[0] == '-') {
      force = force || arg.find('f') != std::string::npos;
      recursive = recursive || arg.find('r') != std::string::npos || arg.find('R') != std::string::npos;
    } else {
      paths.push_back(arg);
    }
  }
  for (const std::string& path : paths) {
    if (device_.files.Remove(path)) continue;
    if (device_.files.IsDirectory(path)) {
      if (recursive) {
        device_.files.RemoveTree(path);
      } else {
        io.err += "rm failed for " + path + ", Is a directory\n";
      }
    } else if (!force) {
      io.err += "rm failed for " + path + ", No such file or directory\n";
    }
  }
}

// Prints the files in order; a missing one adds an error and the rest are still printed. With no
// arguments nothing is printed.
void DeviceShell::Cat(const Words& args, Io& io) {
  for (const std::string& path : args) {
    if (const MemoryFile* file = device_.files.Find(path)) {
      io.out += file->bytes;
    } else {
      io.err += path + ": No such file or directory\n";
    }
  }
}

// Options are ignored. A file prints its own path, a directory prints its entries' names, and no
// path means "/".
void DeviceShell::Ls(const Words& args, Io& io) {
  Words paths;
  for (const std::string& arg : args) {
    // An empty word, from '', is kept as a path rather than taken as an option.
    if (arg.empty() || arg[0] != '-') paths.push_back(arg);
  }
  if (paths.empty()) paths.push_back("/");
  for (const std::string& path : paths) {
    if (device_.files.Find(path) != nullptr) {
      io.out += path + "\n";
    } else if (device_.files.IsDirectory(path)) {
      for (const MemoryFiles::Entry& entry : device_.files.List(path)) io.out += entry.name + "\n";
    } else {
      io.err += path + ": No such file or directory\n";
    }
  }
}

void DeviceShell::Mount(const Words& args, Io& io) {
  // Remounting succeeds silently; the file system takes writes everywhere anyway.
  if (!args.empty()) return;
  // Fixed text, so /system still shows "ro" after a remount.
  io.out += "rootfs / rootfs ro,relatime 0 0\n"
            "tmpfs /dev tmpfs rw,nosuid,relatime,mode=755 0 0\n"
            "proc /proc proc rw,relatime 0 0\n"
            "/dev/block/mtdblock3 /system yaffs2 ro,relatime 0 0\n"
            "/dev/block/mtdblock5 /data yaffs2 rw,nosuid,nodev,relatime 0 0\n"
            "/dev/fuse /mnt/shell/emulated fuse rw,nosuid,nodev,relatime 0 0\n";
}

// Always reports root, whatever su was or was not used.
void DeviceShell::Id(const Words&, Io& io) { io.out += "uid=0(root) gid=0(root) context=u:r:shell:s0\n"; }

}  // namespace lingqiao::sim
