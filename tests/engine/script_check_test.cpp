// The check before a run: sub-scripts found, read and checked, over a table of scripts in
// memory; then the files on disk, found as picture files are.
#include "engine/script_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/sub_script_files.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace lingqiao {
namespace {

// Scripts by path; a name is looked for in the naming script's folder, then in "wexil".
class MemoryScripts : public SubScriptSource {
 public:
  explicit MemoryScripts(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  std::string Find(const std::string& name, const std::string& folder, std::string& looked) override {
    looked.clear();
    for (const std::string& place : {folder, std::string("wexil")}) {
      if (place.empty()) continue;
      if (files_.count(place + "/" + name) > 0) return place + "/" + name;
      looked += (looked.empty() ? "" : "，") + place;
    }
    return {};
  }
  bool Read(const std::string& path, std::string& text) override {
    ++reads[path];
    if (path.find("unreadable") != std::string::npos) return false;
    text = files_.at(path);
    return true;
  }
  std::string FolderOf(const std::string& path) override { return path.substr(0, path.rfind('/')); }

  std::map<std::string, int> reads;

 private:
  std::map<std::string, std::string> files_;
};

TEST(CheckScript, SubScriptsAreFoundReadAndCheckedOnce) {
  MemoryScripts files({
      {"work/a.Wexil", "屏幕点击(1,2)\r\n运行脚本(b.Wexil)\r\n"},
      {"wexil/b.Wexil", "延时(5)\r\n"},
      {"wexil/self.Wexil", "重复(2)\r\n运行脚本(self.Wexil)\r\n结束重复\r\n"},
      {"wexil/ping.Wexil", "运行脚本(pong.Wexil)\r\n"},
      {"wexil/pong.Wexil", "运行脚本(ping.Wexil)\r\n"},
  });
  const ScriptCheck check = CheckScript(
      "运行脚本(a.Wexil)\r\n运行脚本(b.Wexil)\r\n'运行脚本(gone.Wexil)\r\n运行脚本(self.Wexil)\r\n运行脚本(ping.Wexil)\r\n",
      "work", files);
  ASSERT_TRUE(check.Passed()) << check.error->line << " " << check.error->Reason();
  std::vector<std::string> paths;
  for (const CheckedScript& s : check.scripts) paths.push_back(s.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"", "work/a.Wexil", "wexil/b.Wexil", "wexil/self.Wexil",
                                             "wexil/ping.Wexil", "wexil/pong.Wexil"}));
  EXPECT_EQ(check.scripts[0].runs, (std::vector<int>{1, 2, -1, 3, 4}));
  EXPECT_EQ(check.scripts[1].runs, (std::vector<int>{-1, 2}));
  EXPECT_EQ(check.scripts[1].folder, "work");
  EXPECT_EQ(check.scripts[3].runs, (std::vector<int>{-1, 3, -1}));  // runs itself: the one reading
  EXPECT_EQ(check.scripts[5].runs, (std::vector<int>{4}));
  for (const auto& [path, reads] : files.reads) EXPECT_EQ(reads, 1) << path;
}

TEST(CheckScript, AFaultNamesTheLineWhereItIsSeenFirst) {
  MemoryScripts files({
      {"wexil/open.Wexil", "延时(5)\r\n如果屏幕有文本(a)\r\n"},
      {"wexil/outer.Wexil", "延时(5)\r\n运行脚本(open.Wexil)\r\n"},
      {"wexil/stray.Wexil", "跳出重复\r\n"},
      {"wexil/unreadable.Wexil", ""},
      {"wexil/selfbad.Wexil", "运行脚本(selfbad.Wexil)\r\n结束如果\r\n"},
  });
  const struct {
    const char* script;
    int line;
    std::string reason;
  } cases[] = {
      {"延时(5)\r\n运行脚本(gone.Wexil)\r\n", 2, "找不到脚本文件：gone.Wexil（找过：work，wexil）"},
      {"运行脚本(unreadable.Wexil)\r\n", 1, "脚本文件不能读取：wexil/unreadable.Wexil"},
      {"运行脚本(open.Wexil)\r\n", 1, "脚本“open.Wexil”第2行：这个如果没有结束：缺少与它对应的结束如果"},
      // A 跳出重复 in a sub-script run inside a repeat is still outside a repeat of its own.
      {"重复(2)\r\n运行脚本(stray.Wexil)\r\n结束重复\r\n", 2, "脚本“stray.Wexil”第1行：跳出重复只能写在重复与结束重复之间"},
      // Through two scripts: each names its own file and line.
      {"延时(1)\r\n延时(1)\r\n运行脚本(outer.Wexil)\r\n", 3,
       "脚本“outer.Wexil”第2行：脚本“open.Wexil”第2行：这个如果没有结束：缺少与它对应的结束如果"},
      // A script that runs itself and is faulty reports the fault once, where it was named.
      {"运行脚本(selfbad.Wexil)\r\n", 1, "脚本“selfbad.Wexil”第2行：结束如果前面没有与它对应的如果"},
      // A sub-script's fault on line 2 comes before a block of line 1 that is never closed...
      {"如果屏幕有文本(a)\r\n运行脚本(gone.Wexil)\r\n", 2, "找不到脚本文件：gone.Wexil（找过：work，wexil）"},
      // ...and after a line that is wrong in itself above it; lines after that are not looked at.
      {"重复(x)\r\n运行脚本(gone.Wexil)\r\n", 1, "参数的格式不对，调用格式：重复(次数) 或 重复()"},
      {"结束如果\r\n运行脚本(gone.Wexil)\r\n", 1, "结束如果前面没有与它对应的如果"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptCheck check = CheckScript(c.script, "work", files);
    ASSERT_FALSE(check.Passed());
    EXPECT_EQ(check.error->line, c.line);
    EXPECT_EQ(check.error->Reason(), c.reason);
  }
  // A script never saved looks in the program's folder only.
  const ScriptCheck unsaved = CheckScript("运行脚本(gone.Wexil)\r\n", "", files);
  ASSERT_FALSE(unsaved.Passed());
  EXPECT_EQ(unsaved.error->Reason(), "找不到脚本文件：gone.Wexil（找过：wexil）");
}

// Twenty scripts, each running the next: the check reads as deep as a run may go and stops.
TEST(CheckScript, ReadsSubScriptsDownToTheRunsDepthOnly) {
  std::map<std::string, std::string> chain;
  for (int i = 1; i <= 20; ++i) {
    chain["wexil/" + std::to_string(i) + ".Wexil"] =
        i < 20 ? "运行脚本(" + std::to_string(i + 1) + ".Wexil)\r\n" : "延时(1)\r\n";
  }
  MemoryScripts files(chain);
  const ScriptCheck check = CheckScript("运行脚本(1.Wexil)\r\n", "", files);
  ASSERT_TRUE(check.Passed()) << check.error->Reason();
  ASSERT_EQ(check.scripts.size(), static_cast<size_t>(kMaxScriptDepth));
  EXPECT_EQ(check.scripts.back().path, "wexil/15.Wexil");
  EXPECT_EQ(check.scripts.back().runs, std::vector<int>{-1});
  // Met first at the deepest level and then near the top: its sub-scripts are read then.
  MemoryScripts again(chain);
  const ScriptCheck reread = CheckScript("运行脚本(1.Wexil)\r\n运行脚本(15.Wexil)\r\n", "", again);
  ASSERT_TRUE(reread.Passed());
  EXPECT_NE(reread.scripts[15].runs[0], -1);
}

class SubScriptFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("lingqiao-subscripts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scripts");
    std::filesystem::create_directories(Wexil());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string At(const char* folder) const { return (root_ / folder).string(); }
  std::string Wexil() const { return JoinPath(At("program"), "Wexil"); }

  std::filesystem::path root_;
};

TEST_F(SubScriptFilesTest, FoundBesideTheScriptThenInTheProgramsWexilFolderAndReadAsTheWindowOpensThem) {
  ASSERT_TRUE(WriteWholeFile(JoinPath(At("scripts"), "beside.Wexil"), "延时(1)\r\n"));
  // A UTF-8 file with lone line feeds, and a NUL byte after which nothing counts.
  ASSERT_TRUE(WriteWholeFile(JoinPath(Wexil(), "shared.Wexil"),
                             std::string("\xEF\xBB\xBF\xE5\xBB\xB6\xE6\x97\xB6(2)\n\xE5\xBB\xB6\xE6\x97\xB6(3)\n") +
                                 std::string(1, '\0') + "junk"));
  ASSERT_TRUE(WriteWholeFile(JoinPath(Wexil(), "beside.Wexil"), "结束如果\r\n"));  // never reached
  SubScriptFiles files(At("program"));
  const ScriptCheck check = CheckScript("运行脚本(beside.Wexil)\r\n运行脚本(shared.Wexil)\r\n", At("scripts"), files);
  ASSERT_TRUE(check.Passed()) << check.error->Reason();
  ASSERT_EQ(check.scripts.size(), 3u);
  EXPECT_EQ(check.scripts[1].path, JoinPath(At("scripts"), "beside.Wexil"));
  EXPECT_EQ(check.scripts[2].path, JoinPath(Wexil(), "shared.Wexil"));
  EXPECT_EQ(check.scripts[2].folder, Wexil());
  EXPECT_EQ(check.scripts[2].program.lines, (std::vector<std::string>{"延时(2)", "延时(3)"}));

  const ScriptCheck missing = CheckScript("运行脚本(gone.Wexil)\r\n", At("scripts"), files);
  ASSERT_FALSE(missing.Passed());
  EXPECT_EQ(missing.error->Reason(),
            "找不到脚本文件：gone.Wexil（找过：" + At("scripts") + "，" + Wexil() + "）");
}

}  // namespace
}  // namespace lingqiao
