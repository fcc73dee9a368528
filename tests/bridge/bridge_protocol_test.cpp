// adb-bridge's framing, sync messages, command line and texts, with no server.
#include <gtest/gtest.h>

#include "bridge_protocol.h"

namespace lingqiao::bridge {
namespace {

TEST(BridgeProtocol, RequestsCarryTheirLengthInFourHexDigits) {
  EXPECT_EQ(EncodeRequest("host:version"), "000chost:version");
  EXPECT_EQ(EncodeRequest(""), "0000");
  EXPECT_EQ(EncodeRequest(std::string(0xffff, 'x')).substr(0, 4), "ffff");
  EXPECT_EQ(EncodeRequest(std::string(0x10000, 'x')), "");  // too long to frame
}

TEST(BridgeProtocol, HexLengthsAcceptOnlyFourHexDigits) {
  EXPECT_EQ(ParseHexLength("0029"), 0x29u);
  EXPECT_EQ(ParseHexLength("FfFf"), 0xffffu);
  EXPECT_EQ(ParseHexLength("00g1"), std::nullopt);
  EXPECT_EQ(ParseHexLength("012"), std::nullopt);
  EXPECT_EQ(ParseHexLength("-001"), std::nullopt);
}

TEST(BridgeProtocol, SyncMessagesAreLittleEndian) {
  EXPECT_EQ(SyncRequest("STAT", "/sdcard/jt.png"), std::string("STAT\x0e\0\0\0/sdcard/jt.png", 22));
  EXPECT_EQ(SyncHeader("DONE", 0x01020304), std::string("DONE\x04\x03\x02\x01", 8));
  const std::string stat = SyncHeader("STAT", 0100644) + SyncHeader("", 70000).substr(4) +
                           SyncHeader("", 0xfffffffe).substr(4);
  const auto parsed = ParseSyncStat(stat);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->mode, 0100644u);
  EXPECT_EQ(parsed->size, 70000u);
  EXPECT_EQ(parsed->mtime, 0xfffffffeu);
  EXPECT_TRUE(IsRegularFileMode(parsed->mode));
  EXPECT_FALSE(IsDirectoryMode(parsed->mode));
  EXPECT_TRUE(IsDirectoryMode(040755));
  EXPECT_FALSE(ParseSyncStat("FAIL" + stat.substr(4)));
  EXPECT_FALSE(ParseSyncStat(stat.substr(0, 15)));
}

TEST(BridgeProtocol, CommandLines) {
  struct Case {
    std::vector<std::string> words;
    std::string envSerial;
    bool ok;
    std::string serial, verb, error;
    size_t argCount;
    int port;
  };
  const Case cases[] = {
      {{"-s", "127.0.0.1:6555", "shell", "input", "tap", "1", "2"}, "", true, "127.0.0.1:6555", "shell", "", 4, 5037},
      {{"-s127.0.0.1:6555", "pull", "a", "b"}, "", true, "127.0.0.1:6555", "pull", "", 2, 5037},
      {{"-sX", "devices"}, "", false, "", "", "-s requires an argument", 0, 5037},
      {{"-s"}, "", false, "", "", "-s requires an argument", 0, 5037},
      {{"devices"}, "emulator-5554", true, "emulator-5554", "devices", "", 0, 5037},
      {{"-s", "a:1", "devices"}, "b:2", true, "a:1", "devices", "", 0, 5037},
      {{"-P", "16000", "kill-server"}, "", true, "", "kill-server", "", 0, 16000},
      {{"-P16001", "version"}, "", true, "", "version", "", 0, 16001},
      {{"-P"}, "", false, "", "", "-P requires an argument", 0, 5037},
      {{}, "", true, "", "", "", 0, 5037},
      // Words after the verb are the verb's, even those that look like options.
      {{"shell", "-s", "x"}, "", true, "", "shell", "", 2, 5037},
  };
  for (const Case& c : cases) {
    CommandLine command;
    int port = 5037;
    std::string error;
    EXPECT_EQ(ParseCommandLine(c.words, c.envSerial, command, port, error), c.ok) << c.words.size();
    if (!c.ok) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    EXPECT_EQ(command.serial, c.serial);
    EXPECT_EQ(command.verb, c.verb);
    EXPECT_EQ(command.args.size(), c.argCount);
    EXPECT_EQ(port, c.port);
  }
}

TEST(BridgeProtocol, ServerPortFallsBackTo5037) {
  EXPECT_EQ(ServerPortFrom("16000"), 16000);
  EXPECT_EQ(ServerPortFrom(""), 5037);
  EXPECT_EQ(ServerPortFrom("0"), 5037);
  EXPECT_EQ(ServerPortFrom("65536"), 5037);
  EXPECT_EQ(ServerPortFrom("12ab"), 5037);
}

TEST(BridgeProtocol, ShellWordsAndQuoting) {
  EXPECT_EQ(JoinShellWords({"-x", "echo", "a  b", "c"}, 1), "echo a  b c");
  EXPECT_EQ(JoinShellWords({"x"}, 1), "");
  EXPECT_EQ(EscapeShellArg("/data/local/tmp/a.apk"), "'/data/local/tmp/a.apk'");
  EXPECT_EQ(EscapeShellArg("it's"), "'it'\\''s'");
  EXPECT_EQ(EscapeShellArg(""), "''");
}

TEST(BridgeProtocol, BaseNames) {
  EXPECT_EQ(BaseName("/sdcard/jt.png", false), "jt.png");
  EXPECT_EQ(BaseName("C:\\apps\\game.apk", true), "game.apk");
  EXPECT_EQ(BaseName("C:\\apps\\game.apk", false), "C:\\apps\\game.apk");
  EXPECT_EQ(BaseName("dir/sub\\x.apk", true), "x.apk");
  EXPECT_EQ(BaseName("plain.apk", true), "plain.apk");
  EXPECT_EQ(BaseName("/sdcard/", false), "");
}

TEST(BridgeProtocol, TextsOfDebiansAdb) {
  EXPECT_EQ(VersionText("/usr/bin/adb"),
            "Android Debug Bridge version 1.0.41\nVersion 29.0.6-debian\nInstalled as /usr/bin/adb\n");
  EXPECT_EQ(DaemonStartingText(5037), "* daemon not running; starting now at tcp:5037\n");
  EXPECT_EQ(TransferSummary("/sdcard/jt.png", 1, false, 76808, 0.044),
            "/sdcard/jt.png: 1 file pulled, 0 skipped. 1.7 MB/s (76808 bytes in 0.044s)");
  EXPECT_EQ(TransferSummary("e.apk", 1, true, 0, 0.01), "e.apk: 1 file pushed, 0 skipped.");
  EXPECT_EQ(TransferSummary("a.apk", 1, true, 2, 0.0), "a.apk: 1 file pushed, 0 skipped. 0.0 MB/s (2 bytes in 0.000s)");
  EXPECT_EQ(TransferSummary("", 2, false, 0, 0), "2 files pulled, 0 skipped.");
}

}  // namespace
}  // namespace lingqiao::bridge
