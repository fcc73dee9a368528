// The settings file beside the program: its lines read (a damaged file gives the defaults),
// written back whole with the keys it does not know, and a failed write that leaves the old
// file and nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "ui/settings.h"

namespace lingqiao::ui {
namespace {

using lingqiao::testing::FsPath;

TEST(SettingsTest, LinesThatAreNotKeyAndValueArePassedOver) {
  const struct {
    std::string text;
    SettingValues values;
  } cases[] = {
      {"", {}},
      {"fast_mode=1\r\nchecked_devices = 127.0.0.1:5555 , x \r\n",
       {{"fast_mode", "1"}, {"checked_devices", "127.0.0.1:5555 , x"}}},
      {"a=1\nb=2", {{"a", "1"}, {"b", "2"}}},  // LF alone, no line end at the end
      {"; a note\r\nno equals sign\r\n=no key\r\nbad key=1\r\n键=1\r\nempty=\r\n", {{"empty", ""}}},
      {"k=1\r\nk=2\r\nj=3\r\n", {{"k", "2"}, {"j", "3"}}},  // the last line of a key counts
      {std::string("\0\xff\xfe\x00=\x01\r\nk=a\0b\r\nok=yes\r\n", 23), {{"ok", "yes"}}},
      {"path=C:\\程序\\誠\r\n", {{"path", "C:\\程序\\誠"}}},  // GBK values whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSettings(c.text), c.values);
    EXPECT_EQ(ParseSettings(FormatSettings(c.values)), c.values);
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() {
    folder_ = MakeUniqueFolder(TempFolder(), "lingqiao-settings-");
    folder_.pop_back();
    path_ = SettingsFileIn(folder_);
  }
  ~SettingsFileTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(FsPath(folder_), ignored);
  }
  // The names in the folder, besides the settings file.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder_))) {
      if (entry.path().filename() != "lingqiao.ini") names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::string folder_, path_;
};

TEST_F(SettingsFileTest, MissingOrDamagedGivesTheDefaultsAndASaveReplacesItWhole) {
  EXPECT_EQ(FileNameOf(path_), "lingqiao.ini");
  Settings missing(path_);
  missing.Load();
  EXPECT_EQ(missing.Get("checked_devices", "none"), "none");

  ASSERT_TRUE(WriteWholeFile(path_, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR=\xff", 18)));
  Settings damaged(path_);
  damaged.Load();
  EXPECT_EQ(damaged.Get("checked_devices"), "");
  ASSERT_TRUE(damaged.Set("checked_devices", "127.0.0.1:16384"));
  ASSERT_TRUE(damaged.Save());
  EXPECT_EQ(ReadWholeFile(path_), "checked_devices=127.0.0.1:16384\r\n");
  EXPECT_TRUE(Others().empty()) << "nothing left beside it";
}

TEST_F(SettingsFileTest, ARoundTripKeepsTheKeysItDoesNotKnow) {
  ASSERT_TRUE(WriteWholeFile(path_, "fast_mode=1\r\nchecked_devices=127.0.0.1:7777\r\n"));
  Settings settings(path_);
  settings.Load();
  EXPECT_EQ(settings.Get("checked_devices"), "127.0.0.1:7777");
  ASSERT_TRUE(settings.Set("checked_devices", ""));
  ASSERT_TRUE(settings.Set("window.x", "12"));
  // What would not read back the same is refused, and the file stays one value a line.
  EXPECT_FALSE(settings.Set("checked_devices", "a\r\nfast_mode=0"));
  EXPECT_FALSE(settings.Set("checked_devices", " padded"));
  EXPECT_FALSE(settings.Set("两", "1"));
  ASSERT_TRUE(settings.Save());
  Settings again(path_);
  again.Load();
  EXPECT_EQ(ReadWholeFile(path_), "fast_mode=1\r\nchecked_devices=\r\nwindow.x=12\r\n");
  EXPECT_EQ(again.Get("fast_mode"), "1");
}

// A save that cannot replace the file (here a folder stands where the file would be) fails and
// leaves what was there, and nothing beside it.
TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileAndNothingBesideIt) {
  std::filesystem::create_directory(FsPath(path_));
  ASSERT_TRUE(WriteWholeFile(JoinPath(path_, "keep"), "x"));
  Settings settings(path_);
  settings.Set("checked_devices", "127.0.0.1:16384");
  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(ReadWholeFile(JoinPath(path_, "keep")), "x");
  EXPECT_TRUE(Others().empty());
  // A folder that is not there: nothing written anywhere.
  Settings nowhere(SettingsFileIn(JoinPath(folder_, "none")));
  nowhere.Set("k", "v");
  EXPECT_FALSE(nowhere.Save());
  EXPECT_FALSE(FolderExists(JoinPath(folder_, "none")));
}

}  // namespace
}  // namespace lingqiao::ui
