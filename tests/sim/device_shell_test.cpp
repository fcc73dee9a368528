/*
 * Tests the simulated device shell by running one command line at a time against a fresh
 * DeviceShell over a Device on port 6555. A parameterized suite compares each line's whole printed
 * text, trailing newline included, with what the Android tool prints. The fixture tests compare
 * effects, rendered as journal lines, and state that device_ keeps across Run calls: files,
 * packages, properties, screen size and the foreground app.
 */
#include <gtest/gtest.h>

#include "device_shell.h"
#include "journal.h"

namespace lingqiao::sim {
namespace {

class DeviceShellTest : public testing::Test {
 protected:
  // A new DeviceShell is made for each line, so only what the command leaves in device_ carries
  // over to the next call.
  ShellOutput Run(std::string_view line) { return DeviceShell(device_, font_).Run(line); }
  std::string Text(std::string_view line) { return Run(line).text; }
  // The effects as journal lines, which is how tests elsewhere see them.
  std::vector<std::string> Effects(std::string_view line) {
    std::vector<std::string> out;
    // Effects take device_.port, so every line starts {"port":6555.
    for (const Effect& e : Run(line).effects) out.push_back(JournalEffectLine(device_.port, e));
    return out;
  }

  Device device_{6555};
  LabelFont font_{{}};
};

struct OutputCase {
  const char* line;
  const char* text;
};

class DeviceShellOutput : public DeviceShellTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(DeviceShellOutput, PrintsWhatTheAndroidToolPrints) { EXPECT_EQ(Text(GetParam().line), GetParam().text); }

// The cases cover quoting (two spaces collapse, while 'b c' stays one word), an unknown property
// printing an empty line, unknown and built-in packages, su -c with a quoted or unquoted command,
// rm -f silencing the error, a command given by full path, and ';' refused as syntax.
INSTANTIATE_TEST_SUITE_P(
    Commands, DeviceShellOutput,
    testing::Values(
        OutputCase{"echo a  'b c'", "a b c\n"},
        OutputCase{"echo -n x", "x"},
        OutputCase{"getprop ro.product.model", "Lingqiao Sim\n"},
        OutputCase{"getprop no.such.prop", "\n"},
        OutputCase{"wm size", "Physical size: 720x1280\n"},
        OutputCase{"input tap 1 2", ""},
        OutputCase{"am start -n com.android.settings/.Settings", "Starting: Intent { cmp=com.android.settings/.Settings }\n"},
        OutputCase{"am start -n com.nope/.Main",
                   "Starting: Intent { cmp=com.nope/.Main }\nError type 3\n"
                   "Error: Activity class {com.nope/com.nope.Main} does not exist.\n"},
        OutputCase{"am broadcast -a ADB_INPUT_TEXT --es msg hi",
                   "Broadcasting: Intent { act=ADB_INPUT_TEXT flg=0x400000 (has extras) }\n"
                   "Broadcast completed: result=0\n"},
        OutputCase{"pm clear com.android.browser", "Success\n"},
        OutputCase{"pm clear com.nope", "Failed\n"},
        OutputCase{"pm uninstall com.nope", "Failure [not installed for 0]\n"},
        OutputCase{"pm uninstall com.android.settings", "Failure [DELETE_FAILED_INTERNAL_ERROR]\n"},
        OutputCase{"pm install -r /data/local/tmp/none.apk", "Failure [INSTALL_FAILED_INVALID_URI]\n"},
        OutputCase{"pm list packages adbkey", "package:com.android.adbkeyboard\n"},
        OutputCase{"uiautomator dump /sdcard/ui.xml", "UI hierchary dumped to: /sdcard/ui.xml\n"},
        OutputCase{"screencap -p /sdcard/jt.png", ""},
        OutputCase{"su -c  'mount -o remount,rw -t yaffs2 /dev/block/mtdblock3 /system' ", ""},
        OutputCase{"su -c echo 'a b'", "a b\n"},
        OutputCase{"rm /sdcard/none", "rm failed for /sdcard/none, No such file or directory\n"},
        OutputCase{"rm -f /sdcard/none", ""},
        OutputCase{"/system/bin/echo ok", "ok\n"},
        OutputCase{"frobnicate now", "/system/bin/sh: frobnicate: not found\n"},
        OutputCase{"echo a; echo b", "/system/bin/sh: syntax error: ';' is not supported\n"}));

TEST_F(DeviceShellTest, EffectsAreRecordedAsJournalLines) {
  EXPECT_EQ(Effects("input tap 100 200"), std::vector<std::string>{"{\"port\":6555,\"tap\":[100,200]}"});
  EXPECT_EQ(Effects("input swipe 1 2 300 400 100"),
            std::vector<std::string>{"{\"port\":6555,\"swipe\":[1,2,300,400,100]}"});
  // Without the fifth number the swipe duration becomes 300.
  EXPECT_EQ(Effects("input swipe 1 2 300 400"),
            std::vector<std::string>{"{\"port\":6555,\"swipe\":[1,2,300,400,300]}"});
  // Key names and numbers are both accepted, one effect per key in order, with KEYCODE_HOME
  // becoming 3.
  EXPECT_EQ(Effects("input keyevent 4 KEYCODE_HOME"),
            (std::vector<std::string>{"{\"port\":6555,\"key\":4}", "{\"port\":6555,\"key\":3}"}));
  // %s in the word is typed as a space.
  EXPECT_EQ(Effects("input text hello%sworld"), std::vector<std::string>{"{\"port\":6555,\"text\":\"hello world\"}"});
  // Only the first word is typed.
  EXPECT_EQ(Effects("input text a b"), std::vector<std::string>{"{\"port\":6555,\"text\":\"a\"}"});
  // The quoted UTF-8 message stays one argument, its space included.
  EXPECT_EQ(Effects("am broadcast -a ADB_INPUT_TEXT --es msg '你好 世界'"),
            std::vector<std::string>{"{\"port\":6555,\"text\":\"你好 世界\"}"});
  EXPECT_EQ(Effects("am start -n com.android.browser/.BrowserActivity"),
            std::vector<std::string>{"{\"port\":6555,\"start\":\"com.android.browser/.BrowserActivity\"}"});
  EXPECT_EQ(Effects("pm clear com.android.browser"), std::vector<std::string>{"{\"port\":6555,\"clear\":\"com.android.browser\"}"});
  // A command that fails records no effect, and a tap with a non-numeric coordinate records
  // nothing at all.
  EXPECT_TRUE(Effects("pm clear com.nope").empty());
  EXPECT_TRUE(Effects("input tap x 2").empty());
}

// The package name is the file name without ".apk". The two bytes "PK" pass the archive check that
// "just text" fails in the next test.
TEST_F(DeviceShellTest, PushInstallMakesThePackageFromTheFileName) {
  device_.files.Write("/data/local/tmp/com.example.demo.apk", MemoryFile{"PK"});
  // Each word is single-quoted, the way a client may send it, and the quotes are removed before
  // the words are used.
  EXPECT_EQ(Effects("pm 'install' '-r' '/data/local/tmp/com.example.demo.apk'"),
            std::vector<std::string>{"{\"port\":6555,\"install\":\"com.example.demo\"}"});
  // The built-in packages are not listed; the keyboard app and the new package are.
  EXPECT_EQ(Text("pm list packages -3"), "package:com.android.adbkeyboard\npackage:com.example.demo\n");
  EXPECT_EQ(Text("pm install /data/local/tmp/com.example.demo.apk"),
            "Failure [INSTALL_FAILED_ALREADY_EXISTS: Attempt to re-install com.example.demo without first uninstalling.]\n");
  // The stdin redirection is accepted, and rm prints nothing once the file is gone.
  EXPECT_EQ(Text("rm '/data/local/tmp/com.example.demo.apk' </dev/null"), "");
  EXPECT_EQ(device_.files.Find("/data/local/tmp/com.example.demo.apk"), nullptr);
  EXPECT_EQ(Effects("pm 'uninstall' 'com.example.demo'"),
            std::vector<std::string>{"{\"port\":6555,\"uninstall\":\"com.example.demo\"}"});
  EXPECT_FALSE(device_.packages.IsInstalled("com.example.demo"));
}

// The package manager reads an APK as the zip archive it is: a file that is none is refused.
TEST_F(DeviceShellTest, AFileThatIsNoApkIsRefused) {
  device_.files.Write("/data/local/tmp/notes.apk", MemoryFile{"just text"});
  EXPECT_EQ(Text("pm install -r /data/local/tmp/notes.apk"),
            "Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed parse during installPackageLI: /data/local/tmp/notes.apk "
            "(at Binary XML file line #-1): Failed to read manifest]\n");
  EXPECT_TRUE(Effects("pm install -r /data/local/tmp/notes.apk").empty());
  EXPECT_FALSE(device_.packages.IsInstalled("notes"));
}

TEST_F(DeviceShellTest, TheKeyboardBroadcastTypesOnlyWhileTheKeyboardAppIsInstalled) {
  // With the keyboard app gone, the broadcast still reports completion but types nothing.
  Run("pm uninstall com.android.adbkeyboard");
  EXPECT_TRUE(Effects("am broadcast -a ADB_INPUT_TEXT --es msg hi").empty());
  EXPECT_NE(Text("am broadcast -a ADB_INPUT_TEXT --es msg hi").find("Broadcast completed: result=0"), std::string::npos);
}

TEST_F(DeviceShellTest, PropertiesAndScreenSizeCanBeSet) {
  // The quoted value is kept with its space; ro.product.model cannot be changed.
  EXPECT_EQ(Text("setprop debug.x 'a b'"), "");
  EXPECT_EQ(Text("getprop debug.x"), "a b\n");
  EXPECT_EQ(Text("setprop ro.product.model other"), "could not set property\n");
  EXPECT_EQ(Text("wm size 480x800"), "");
  // The override is shown as a second line until "wm size reset" removes it.
  EXPECT_EQ(Text("wm size"), "Physical size: 720x1280\nOverride size: 480x800\n");
  EXPECT_EQ(Text("wm size reset"), "");
  EXPECT_EQ(Text("wm size"), "Physical size: 720x1280\n");
}

TEST_F(DeviceShellTest, ScreencapAndDumpWriteTheirFiles) {
  Run("screencap -p /sdcard/jt.png");
  const MemoryFile* png = device_.files.Find("/sdcard/jt.png");
  ASSERT_NE(png, nullptr);
  // The file starts with the eight-byte PNG signature.
  EXPECT_EQ(png->bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Without a path, the dump goes to /sdcard/window_dump.xml.
  Run("uiautomator dump");
  const MemoryFile* xml = device_.files.Find("/sdcard/window_dump.xml");
  ASSERT_NE(xml, nullptr);
  EXPECT_NE(xml->bytes.find("text=\"设置\""), std::string::npos);
  // Without a file the picture goes to the stream, as `adb exec-out screencap -p` wants it.
  EXPECT_EQ(Text("screencap -p").substr(0, 4), "\x89PNG");
}

TEST_F(DeviceShellTest, RedirectedOutputGoesToAFile) {
  // ">" truncates and prints nothing to the stream; ">>" appends.
  EXPECT_EQ(Text("echo one > /sdcard/log"), "");
  Run("echo two >> /sdcard/log");
  EXPECT_EQ(Text("cat /sdcard/log"), "one\ntwo\n");
  // "2>/dev/null" discards the "Failed" text that the command would print.
  EXPECT_EQ(Text("pm clear com.nope 2>/dev/null"), "");
}

TEST_F(DeviceShellTest, PsListsTheForegroundApp) {
  Run("am start -n com.android.settings/.Settings");
  const std::string ps = Text("ps");
  // The header is the first line.
  EXPECT_EQ(ps.rfind("USER ", 0), 0u);
  EXPECT_NE(ps.find(" com.android.settings\n"), std::string::npos);
  EXPECT_NE(ps.find(" com.android.adbkeyboard\n"), std::string::npos);
}

}  // namespace
}  // namespace lingqiao::sim
