/*
 * Turns the emulator search into a tab-separated listing on standard output, or into an error hint
 * on standard error. The exit code tells whether anything was found.
 */
#include "list_emulators.h"

#include "exit_codes.h"

namespace lingqiao {

std::string EmulatorListText(const std::vector<FoundEmulator>& emulators) {
  std::string text;
  for (const FoundEmulator& emulator : emulators) {
    // An empty brand prints as "-", so every line keeps three fields.
    text += (emulator.brand.empty() ? "-" : emulator.brand) + "\t" + emulator.address + "\t" +
            EmulatorSourceText(emulator.sources) + "\n";
  }
  return text;
}

int ListEmulators(TextSink& sink, const EmulatorSearch& search) {
  const std::vector<FoundEmulator> emulators = FindEmulators(search);
  if (emulators.empty()) {
    sink.Err("没有找到正在运行的模拟器：请先启动模拟器，并在模拟器的设置里开启 ADB 调试"
             "（开启ADB调试）；BlueStacks 在“设置 → 高级”里打开 Android 调试桥（ADB）。\n");
    // With no emulator found, standard output gets nothing and only the hint appears.
    return kExitFailed;
  }
  sink.Out(EmulatorListText(emulators));
  return kExitAllRan;
}

}  // namespace lingqiao
