// The file services of the script library on real folders: listing by wildcard, replacing a
// file's content in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/script_files.h"
#include "text/encoding.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Builds the filesystem path from UTF-16, so a GBK name such as 脚本.Wexil is converted rather than
// handed over as native bytes.
std::filesystem::path FsPath(std::string_view gbk) { return std::filesystem::path(GbkToUtf16(gbk)); }

class FileServicesTest : public ::testing::Test {
 protected:
  FileServicesTest() {
    folder_ = MakeUniqueFolder(TempFolder(), "lingqiao-files-");
    // Drops the last character of MakeUniqueFolder's result, because Path always inserts a
    // separator itself.
    folder_.pop_back();
  }
  ~FileServicesTest() override {
    // remove_all with an error_code reports failure instead of throwing, so a leftover read-only
    // file cannot abort teardown.
    std::error_code ignored;
    fs::remove_all(FsPath(folder_), ignored);
  }
  std::string Path(const std::string& name) const { return folder_ + PathSeparator() + name; }
  Lines Entries() const {
    Lines names;
    for (const auto& e : fs::directory_iterator(FsPath(folder_))) {
      // Names are turned back into GBK so they compare with the GBK literals the tests expect.
      names.push_back(NativeToGbk(e.path().filename().string()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string folder_;
};

Lines Sorted(Lines v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(FileServicesTest, FindFilesTakesFilesByWildcardLetterCaseAside) {
  for (const char* name : {"a.Wexil", "b.wexil", "C.WEXIL", "脚本.Wexil", "d.txt", "e.Wexil.bak"}) {
    ASSERT_TRUE(WriteWholeFile(Path(name), "x"));
  }
  fs::create_directory(FsPath(Path("sub.Wexil")));
  const Lines expected = {"C.WEXIL", "a.Wexil", "b.wexil", "脚本.Wexil"};
  int taken = 0;
  // The pattern matches regardless of letter case. The sub.Wexil folder and e.Wexil.bak are left
  // out, and the callback runs once per file found, hence 4.
  EXPECT_EQ(Sorted(FindFiles(folder_, "*.WEXIL", false, [&] { ++taken; })), expected);
  EXPECT_EQ(taken, 4);
  // With the trailing separator, the same place.
  EXPECT_EQ(Sorted(FindFiles(folder_ + PathSeparator(), "*.WEXIL", false)), expected);
  Lines withFolder;
  for (const std::string& name : expected) withFolder.push_back(Path(name));
  // With the last argument true, each result is the folder and file name joined by one separator.
  EXPECT_EQ(Sorted(FindFiles(folder_, "*.Wexil", true)), Sorted(withFolder));
  // "?" takes exactly one character, so 脚本.Wexil is not matched.
  EXPECT_EQ(Sorted(FindFiles(folder_, "?.wexil", false)), (Lines{"C.WEXIL", "a.Wexil", "b.wexil"}));
}

TEST_F(FileServicesTest, FindFilesInAMissingOrEmptyFolderGivesNothing) {
  // A missing folder yields an empty list rather than a failure.
  EXPECT_TRUE(FindFiles(Path("missing"), "*.WEXIL", false).empty());
  EXPECT_TRUE(FindFiles(folder_, "*.WEXIL", false).empty());
}

TEST_F(FileServicesTest, ReplaceWritesNewAndExistingFilesWhole) {
  // The content holds a NUL and non-ASCII bytes, so the round trip shows it is written byte for
  // byte over its full length of 16.
  const std::string bytes("line 1\r\n\xC6\xC1\xC4\xBB\x00tail", 16);
  ASSERT_TRUE(ReplaceFileContent(Path("new.Wexil"), bytes));
  EXPECT_EQ(ReadWholeFile(Path("new.Wexil")), bytes);
  ASSERT_TRUE(ReplaceFileContent(Path("new.Wexil"), "short"));
  EXPECT_EQ(ReadWholeFile(Path("new.Wexil")), "short");
  // Shorter and then empty content must replace the old bytes entirely, and an empty replacement
  // still leaves the file in place.
  ASSERT_TRUE(ReplaceFileContent(Path("new.Wexil"), ""));
  EXPECT_EQ(ReadWholeFile(Path("new.Wexil")), "");
  EXPECT_TRUE(FileExists(Path("new.Wexil")));
  // No temporary file stays behind.
  EXPECT_EQ(Entries(), (Lines{"new.Wexil"}));
}

TEST_F(FileServicesTest, FailedReplaceLeavesTheOldFileExactly) {
  ASSERT_TRUE(WriteWholeFile(Path("ro.Wexil"), "old text"));
  // Read-only for owner and group, so the replace must fail and leave the old bytes exactly.
  fs::permissions(FsPath(Path("ro.Wexil")), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(FsPath(Path("dir.Wexil")));
  EXPECT_FALSE(ReplaceFileContent(Path("ro.Wexil"), "new text"));
  EXPECT_EQ(ReadWholeFile(Path("ro.Wexil")), "old text");
  EXPECT_FALSE(ReplaceFileContent(Path("dir.Wexil"), "x"));
  EXPECT_FALSE(ReplaceFileContent(Path("missing") + PathSeparator() + "a.Wexil", "x"));
  EXPECT_FALSE(ReplaceFileContent("", "x"));
  // Neither the refused folder target, the file in a missing folder, nor the empty path leaves any
  // extra entry behind.
  EXPECT_EQ(Entries(), (Lines{"dir.Wexil", "ro.Wexil"}));
}

TEST_F(FileServicesTest, WriteNewFileNeverTakesANameInUse) {
  ASSERT_TRUE(WriteNewFile(Path("图片1.png"), "first"));
  EXPECT_EQ(ReadWholeFile(Path("图片1.png")), "first");
  // Unlike ReplaceFileContent, writing to a name already in use fails and leaves that file's
  // content untouched.
  EXPECT_FALSE(WriteNewFile(Path("图片1.png"), "second"));
  EXPECT_EQ(ReadWholeFile(Path("图片1.png")), "first");
  fs::create_directory(FsPath(Path("dir.png")));
  EXPECT_FALSE(WriteNewFile(Path("dir.png"), "x"));
  EXPECT_FALSE(WriteNewFile(Path("missing") + PathSeparator() + "a.png", "x"));
  EXPECT_FALSE(WriteNewFile("", "x"));
  // Nothing else was made (the names' text is the system's own, so only counted).
  EXPECT_EQ(Entries().size(), 2u);
}

#ifndef _WIN32
// Windows files have only the read-only attribute, which refuses the write (above).
TEST_F(FileServicesTest, ReplaceKeepsTheFilesPermissions) {
  ASSERT_TRUE(WriteWholeFile(Path("a.Wexil"), "old"));
  // Owner read and write only, so the check after the replace shows the file still has exactly
  // these bits.
  fs::permissions(FsPath(Path("a.Wexil")), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(ReplaceFileContent(Path("a.Wexil"), "new"));
  EXPECT_EQ(fs::status(FsPath(Path("a.Wexil"))).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
}  // namespace lingqiao::testing
