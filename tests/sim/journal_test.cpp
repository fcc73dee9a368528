#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "journal.h"
#include "sim_options.h"

namespace lingqiao::sim {
namespace {

TEST(JsonQuoted, KeepsUtf8AndEscapesEverythingElse) {
  EXPECT_EQ(JsonQuoted("input text 你好"), "\"input text 你好\"");
  EXPECT_EQ(JsonQuoted("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
  // GBK bytes for 你好 are not UTF-8: one escape per byte.
  EXPECT_EQ(JsonQuoted("\xc4\xe3\xba\xc3"), "\"\\u00c4\\u00e3\\u00ba\\u00c3\"");
  // A truncated sequence, an overlong form and a surrogate are not UTF-8 either.
  EXPECT_EQ(JsonQuoted("\xe4\xbd"), "\"\\u00e4\\u00bd\"");
  EXPECT_EQ(JsonQuoted("\xc0\xaf"), "\"\\u00c0\\u00af\"");
  EXPECT_EQ(JsonQuoted("\xed\xa0\x80"), "\"\\u00ed\\u00a0\\u0080\"");
}

TEST(JournalLines, HaveThePortAndOneMemberForWhatHappened) {
  EXPECT_EQ(JournalServiceLine(6555, "shell:input tap 1 2"), "{\"port\":6555,\"service\":\"shell:input tap 1 2\"}");
  // An Effect is built from its kind, a number list and a text. A key uses the numbers, while
  // start, install and uninstall use the text.
  EXPECT_EQ(JournalEffectLine(6555, Effect{Effect::Kind::kKey, {3}, {}}), "{\"port\":6555,\"key\":3}");
  EXPECT_EQ(JournalEffectLine(6556, Effect{Effect::Kind::kStart, {}, "p/.A"}), "{\"port\":6556,\"start\":\"p/.A\"}");
  EXPECT_EQ(JournalEffectLine(1, Effect{Effect::Kind::kInstall, {}, "x"}), "{\"port\":1,\"install\":\"x\"}");
  EXPECT_EQ(JournalEffectLine(1, Effect{Effect::Kind::kUninstall, {}, "x"}), "{\"port\":1,\"uninstall\":\"x\"}");
}

// The process id in the name keeps parallel test runs from sharing a file.
TEST(Journal, EachLineIsInTheFileAtOnce) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("lingqiao-journal-" + std::to_string(::getpid()) + ".jsonl");
  {
    // The earlier content must be gone once Open succeeds.
    std::ofstream(path) << "old run\n";
    Journal journal;
    std::string error;
    ASSERT_TRUE(journal.Open(path.string(), error)) << error;
    journal.Write("{\"a\":1}");
    std::ifstream in(path);
    // The file is read while the journal is still open, so Write must already have put the whole
    // line in it.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"a\":1}\n");
  }
  std::filesystem::remove(path);
  Journal journal;
  std::string error;
  // The error message must name the path that failed.
  EXPECT_FALSE(journal.Open("/nonexistent-dir/j.jsonl", error));
  EXPECT_NE(error.find("/nonexistent-dir/j.jsonl"), std::string::npos);
}

// One SimOptions is reused across parses, and the third parse gets ports back to {6555}, so each
// parse starts again from the defaults.
TEST(SimOptions, DefaultsAndRepeatedPorts) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({}, options, error));
  EXPECT_EQ(options.ports, std::vector<int>{6555});
  EXPECT_FALSE(options.fontFiles.empty());
  ASSERT_TRUE(ParseSimOptions({"--port", "6556", "--port", "0", "--port", "0", "--latency", "50",
                               "--drop-after", "3", "--unauthorized", "--journal", "j", "--ready-file", "r"},
                              options, error));
  // Port 0 may repeat. Only a repeated fixed port such as 6556 is refused.
  EXPECT_EQ(options.ports, (std::vector<int>{6556, 0, 0}));
  EXPECT_EQ(options.latencyMs, 50);
  EXPECT_EQ(options.dropAfter, 3);
  EXPECT_TRUE(options.unauthorized);
  EXPECT_EQ(options.journalPath, "j");
  EXPECT_EQ(options.readyFile, "r");
  ASSERT_TRUE(ParseSimOptions({"--plain-port", "0", "--offline", "2000", "--booting", "5000", "--plain-port", "16384"},
                              options, error));
  // Plain ports alone still get the one default device.
  EXPECT_EQ(options.ports, std::vector<int>{6555});
  EXPECT_EQ(options.plainPorts, (std::vector<int>{0, 16384}));
  EXPECT_EQ(options.offlineMs, 2000);
  EXPECT_EQ(options.bootingMs, 5000);
  ASSERT_TRUE(ParseSimOptions({"--late-text", "a:b:1500"}, options, error));
  EXPECT_EQ(options.lateText, "a:b");  // the time follows the last colon
  EXPECT_EQ(options.lateTextMs, 1500);
  // The text and the interval are split at a colon, in the form TEXT:MS.
  ASSERT_TRUE(ParseSimOptions({"--popup", "领取奖励:3000"}, options, error));
  EXPECT_EQ(options.popupText, "领取奖励");
  EXPECT_EQ(options.popupEveryMs, 3000);
  // A button is TEXT:RRGGBB:left,top,right,bottom, with the colour in hexadecimal.
  ASSERT_TRUE(ParseSimOptions({"--button", "OK:E60000:100,400,300,480", "--button", "a:b:007500:0,0,1,1"}, options, error));
  ASSERT_EQ(options.buttons.size(), 2u);
  EXPECT_EQ(options.buttons[0].text, "OK");
  EXPECT_EQ(options.buttons[0].colour, 0xE60000u);
  EXPECT_EQ(std::vector<int>({options.buttons[0].left, options.buttons[0].top, options.buttons[0].right,
                              options.buttons[0].bottom}),
            (std::vector<int>{100, 400, 300, 480}));
  EXPECT_EQ(options.buttons[1].text, "a:b");  // colour and place follow the last two colons
  EXPECT_EQ(options.buttons[1].colour, 0x007500u);
}

TEST(SimOptions, UnusableArgumentsAreRefusedWithAReason) {
  // Refused: a missing value, a port above 65535, a port used twice or as both kinds, negative
  // times, drop-after 0, popup time 0, an empty text, a colour that is not six hex digits, other
  // than four coordinates, and a left not below right or a top not below bottom.
  const std::vector<std::vector<std::string>> bad = {
      {"--port"}, {"--port", "70000"}, {"--port", "12x"}, {"--port", "6556", "--port", "6556"},
      {"--latency", "-1"}, {"--drop-after", "0"}, {"--frobnicate"},
      {"--port", "6556", "--plain-port", "6556"}, {"--plain-port", "x"}, {"--offline", "-5"}, {"--booting"},
      {"--late-text", "text"}, {"--late-text", ":100"}, {"--late-text", "text:soon"},
      {"--popup", "text"}, {"--popup", ":100"}, {"--popup", "text:0"}, {"--popup"},
      {"--button", "OK:E6000:1,2,3,4"}, {"--button", "OK:E6000G:1,2,3,4"}, {"--button", "OK:E60000:1,2,3"},
      {"--button", "OK:E60000:3,2,1,4"}, {"--button", "OK:E60000:1,4,3,4"}, {"--button", "E60000:1,2,3,4"},
      {"--button", "OK:E60000:1,2,3,4,5"}};
  for (const auto& args : bad) {
    SimOptions options;
    std::string error;
    // Streaming args[0] names the failing case in the message.
    EXPECT_FALSE(ParseSimOptions(args, options, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace lingqiao::sim
