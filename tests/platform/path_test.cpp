// A path's folder and name, cut by characters: GBK names whose second byte is 0x5C ("\"), in
// both platforms' rules (so the Windows rules run here too), and joining.
#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>

#include "text/encoding.h"

namespace lingqiao {
namespace {

constexpr PathStyle kWin = PathStyle::kWindows;
constexpr PathStyle kPosix = PathStyle::kPosix;

TEST(Path, TheNamesBelowEndInTheBackslashByte) {
  // The sources' literals are GBK: these are the characters the table is about.
  EXPECT_EQ(std::string("誠淺嘰"), "\xD5\x5C\x9C\x5C\x87\x5C");
}

TEST(Path, FolderAndNameAreCutAtTheLastSeparatorCharacter) {
  const struct {
    PathStyle style;
    std::string path, folder, name, stem;
  } cases[] = {
      // A script named by a character that ends in 0x5C: the name is whole, the folder is its own.
      {kWin, "C:\\脚本\\誠.Wexil", "C:\\脚本\\", "誠.Wexil", "誠"},
      {kWin, "C:\\脚本\\淺嘰.Wexil", "C:\\脚本\\", "淺嘰.Wexil", "淺嘰"},
      {kWin, "D:/tools/Orvane/adb.exe", "D:/tools/Orvane/", "adb.exe", "adb"},
      {kWin, "Wexil/誠.Wexil", "Wexil/", "誠.Wexil", "誠"},
      // A folder so named: its own separator comes last, as before.
      {kWin, "C:\\誠\\a.png", "C:\\誠\\", "a.png", "a"},
      {kWin, "C:\\誠\\淺", "C:\\誠\\", "淺", "淺"},
      {kWin, "誠", "", "誠", "誠"},
      {kWin, "C:誠.Wexil", "C:", "誠.Wexil", "誠"},
      {kWin, "C:\\", "C:\\", "", ""},
      {kWin, "\\\\server\\share\\誠.txt", "\\\\server\\share\\", "誠.txt", "誠"},
      {kWin, "a.b.c", "", "a.b.c", "a.b"},
      {kWin, "C:\\x\\.profile", "C:\\x\\", ".profile", ".profile"},
      // A lead byte at the very end stands alone, and so does one before "/" (no second byte).
      {kWin, "C:\\a\\\xD5", "C:\\a\\", "\xD5", "\xD5"},
      {kWin, "C:\\a\xD5/b", "C:\\a\xD5/", "b", "b"},
      // Elsewhere only "/" separates; a GBK path is still GBK inside the system.
      {kPosix, "/home/u/誠.Wexil", "/home/u/", "誠.Wexil", "誠"},
      {kPosix, "/home/誠/淺.png", "/home/誠/", "淺.png", "淺"},
      {kPosix, "a\\b.txt", "", "a\\b.txt", "a\\b"},
      {kPosix, "C:誠", "", "C:誠", "C:誠"},
      {kPosix, "/", "/", "", ""},
      {kPosix, "", "", "", ""},
  };
  for (const auto& c : cases) {
    const std::string shown = GbkToUtf8(c.path) + (c.style == kWin ? " (Windows)" : " (POSIX)");
    EXPECT_EQ(FolderOf(c.path, c.style), c.folder) << shown;
    EXPECT_EQ(FileNameOf(c.path, c.style), c.name) << shown;
    EXPECT_EQ(FileStemOf(c.path, c.style), c.stem) << shown;
    EXPECT_EQ(FileNameStart(c.path, c.style), c.folder.size()) << shown;
  }
}

TEST(Path, EveryCharacterWithTheBackslashByteStaysInTheName) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    const std::string character{static_cast<char>(lead), '\x5C'};
    if (GbkCharLength(character, 0) != 2) continue;  // no character of the code page
    ++characters;
    const std::string name = "图" + character + ".Wexil";
    for (const std::string& folder : {std::string("C:\\Wexil\\"), "C:\\" + character + "\\"}) {
      EXPECT_EQ(FolderOf(folder + name, kWin), folder) << lead;
      EXPECT_EQ(FileNameOf(folder + name, kWin), name) << lead;
      EXPECT_EQ(ParentFolderOf(folder + name, kWin), folder.substr(0, folder.size() - 1)) << lead;
      // Joined back: the folder's own separator is not doubled, and a folder without one gets it.
      EXPECT_EQ(JoinPath(folder, name, kWin), folder + name) << lead;
      EXPECT_EQ(JoinPath(folder.substr(0, folder.size() - 1), name, kWin), folder + name) << lead;
    }
    EXPECT_FALSE(EndsWithSeparator("C:\\" + character, kWin)) << lead;
    EXPECT_EQ(JoinPath("C:\\" + character, "a.png", kWin), "C:\\" + character + "\\a.png") << lead;
  }
  // 誠, 淺, 嘰 and the rest: more than a hundred such characters.
  EXPECT_GE(characters, 100);
}

TEST(Path, ParentFolderAndJoining) {
  const struct {
    PathStyle style;
    std::string path, parent;
  } parents[] = {
      {kWin, "C:\\脚本\\誠.Wexil", "C:\\脚本"},  {kWin, "C:\\誠.Wexil", "C:\\"},
      {kWin, "C:誠.Wexil", "C:"},               {kWin, "\\誠.Wexil", "\\"},
      {kWin, "誠.Wexil", ""},                   {kPosix, "/home/誠/a.Wexil", "/home/誠"},
      {kPosix, "/a.Wexil", "/"},                {kPosix, "a.Wexil", ""},
  };
  for (const auto& c : parents) EXPECT_EQ(ParentFolderOf(c.path, c.style), c.parent) << GbkToUtf8(c.path);

  const struct {
    PathStyle style;
    std::string folder, name, joined;
  } joins[] = {
      {kWin, "C:\\脚本", "誠.png", "C:\\脚本\\誠.png"}, {kWin, "C:\\脚本\\", "a.png", "C:\\脚本\\a.png"},
      {kWin, "C:/脚本/", "a.png", "C:/脚本/a.png"},      {kWin, "C:", "a.png", "C:a.png"},
      {kWin, "", "a.png", "a.png"},                     {kWin, "C:\\淺", "", "C:\\淺\\"},
      {kPosix, "/home/淺", "a.png", "/home/淺/a.png"},    {kPosix, "/", "a.png", "/a.png"},
      {kPosix, "/x\\", "a.png", "/x\\/a.png"},          {kPosix, "", "a", "a"},
  };
  for (const auto& c : joins) {
    EXPECT_EQ(JoinPath(c.folder, c.name, c.style), c.joined) << GbkToUtf8(c.folder) << " + " << GbkToUtf8(c.name);
  }
  EXPECT_EQ(PathSeparator(kWin), '\\');
  EXPECT_EQ(PathSeparator(kPosix), '/');
}

}  // namespace
}  // namespace lingqiao
