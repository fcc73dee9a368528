// The script library list following the script folder: what the list must do for a reading
// of the folder, and the controller's watch on a real folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "controller_fixture.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/encoding.h"
#include "ui/script_library.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(ScriptLibrary, RowsFollowTheFolderEachNameOnce) {
  struct Step {
    const char* name;
    Lines folder;  // the folder's names, in the file system's order
    std::vector<int> removed;
    Lines added;
    Lines rows;
  };
  const Step steps[] = {
      {"first reading", {"b.Wexil", "a.wexil"}, {}, {"b.Wexil", "a.wexil"}, {"b.Wexil", "a.wexil"}},
      {"same names in another order", {"a.wexil", "b.Wexil"}, {}, {}, {"b.Wexil", "a.wexil"}},
      {"a new file joins at the end", {"a.wexil", "c.Wexil", "b.Wexil"}, {}, {"c.Wexil"},
       {"b.Wexil", "a.wexil", "c.Wexil"}},
      {"a deleted file leaves; the others keep their places", {"c.Wexil", "b.Wexil"}, {1}, {},
       {"b.Wexil", "c.Wexil"}},
      {"letter case aside, a name is the same file", {"B.WEXIL", "C.wexil"}, {}, {}, {"b.Wexil", "c.Wexil"}},
      {"a name given twice joins once", {"b.Wexil", "d.Wexil", "D.wexil", "c.Wexil"}, {}, {"d.Wexil"},
       {"b.Wexil", "c.Wexil", "d.Wexil"}},
      {"a renamed file leaves and joins", {"b.Wexil", "d.Wexil", "脚本一.Wexil"}, {1}, {"脚本一.Wexil"},
       {"b.Wexil", "d.Wexil", "脚本一.Wexil"}},
      {"an emptied folder: rows go from the last", {}, {2, 1, 0}, {}, {}},
  };
  ui::ScriptLibrary library;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const ui::ScriptLibrary::Change change = library.Follow(step.folder);
    EXPECT_EQ(change.removedRows, step.removed);
    EXPECT_EQ(change.added, step.added);
    EXPECT_EQ(library.Rows(), step.rows);
  }
}

TEST(ScriptLibrary, GbkNamesCompareByCharacters) {
  // C5 41 and C5 61 are two characters whose second bytes are the letters A and a: letter
  // case is folded for letters only, never for such a byte.
  EXPECT_TRUE(ui::SameFileName("\xC5\x41.Wexil", "\xC5\x41.WEXIL"));   // the trail byte 'A' stays
  EXPECT_FALSE(ui::SameFileName("\xC5\x41.Wexil", "\xC5\x61.Wexil"));  // 'A' and 'a' trail bytes differ
}

// The controller's watch on its real script folder.
class LibraryWatchTest : public ControllerTest {
 protected:
  std::string Script(const std::string& name) const { return scriptFolder_ + PathSeparator() + name; }
  void Put(const std::string& name) { ASSERT_TRUE(WriteWholeFile(Script(name), "x")); }
  // Waits until the list shows `rows`, a minute at most. With `sortedUpTo`, the first that
  // many rows may stand in any order (the file system's).
  void AwaitRows(const Lines& rows, size_t sortedUpTo = 0) {
    auto shown = [&] {
      Lines now = view_.LibraryRows();
      std::sort(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(std::min(sortedUpTo, now.size())));
      return now;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (shown() != rows && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(shown(), rows);
  }
};

TEST_F(LibraryWatchTest, FilesMadeAndRemovedAppearAndVanish) {
  Put("a.Wexil");
  controller_->RunStartup();
  ASSERT_EQ(view_.LibraryRows(), (Lines{"a.Wexil"}));
  controller_->StartLibraryWatch();
  controller_->StartLibraryWatch();  // a second start starts nothing
  Put("b.wexil");
  AwaitRows({"a.Wexil", "b.wexil"});
  // Neither another kind of file nor a folder joins; a sentinel shows the watch has looked.
  Put("notes.txt");
  fs::create_directory(FsPath(Script("c.Wexil")));
  Put("d.Wexil");
  AwaitRows({"a.Wexil", "b.wexil", "d.Wexil"});
  fs::remove(FsPath(Script("a.Wexil")));
  AwaitRows({"b.wexil", "d.Wexil"});
  fs::rename(FsPath(Script("b.wexil")), FsPath(Script("脚本.WEXIL")));
  AwaitRows({"d.Wexil", "脚本.WEXIL"});
  // The folder removed and made anew: the watch finds it again. Wine refuses to remove a
  // folder while a change notification is open on it (Windows lets it go, delete-pending).
  std::error_code removeError;
  fs::remove_all(FsPath(scriptFolder_), removeError);
  if (removeError) GTEST_SKIP() << "the watched folder cannot be removed here: " << removeError.message();
  AwaitRows({});
  fs::create_directory(FsPath(scriptFolder_));
  Put("e.Wexil");
  AwaitRows({"e.Wexil"});
}

TEST_F(LibraryWatchTest, StartUpAndWatchTogetherListEachScriptOnce) {
  for (const char* name : {"a.Wexil", "b.Wexil", "c.Wexil"}) Put(name);
  // The watch's first look and the start-up's go side by side.
  controller_->StartLibraryWatch();
  std::thread startup([&] { controller_->RunStartup(); });
  startup.join();
  Put("z.Wexil");
  AwaitRows({"a.Wexil", "b.Wexil", "c.Wexil", "z.Wexil"}, 3);
}

TEST_F(LibraryWatchTest, ScriptSavedIntoTheScriptFolderJoinsTheLibrary) {
  Put("old.Wexil");
  controller_->RunStartup();
  controller_->StartLibraryWatch();
  view_.SetEditorText("new");
  view_.fileChoices = {Script("new.Wexil")};
  controller_->SaveScript();
  AwaitRows({"old.Wexil", "new.Wexil"});
  // Saving it again, or as a name that differs only in letter case, adds nothing; nor does a
  // save elsewhere, or with another extension. (A saved script's "new" empties the path.)
  controller_->SaveScript();
  for (const std::string& path : {Script("OLD.wexil"), programFolder_ + PathSeparator() + "out.Wexil",
                                  Script("note.txt")}) {
    controller_->NewScript();
    ASSERT_EQ(controller_->CurrentScriptPath(), "");
    view_.fileChoices = {path};
    controller_->SaveScript();
    ASSERT_EQ(controller_->CurrentScriptPath(), path);
  }
  Put("z.Wexil");
  AwaitRows({"old.Wexil", "new.Wexil", "z.Wexil"});
}

TEST_F(LibraryWatchTest, ShutdownEndsTheWatch) {
  controller_->StartLibraryWatch();
  controller_->ShutdownCleanup();
  controller_->WaitForWorkers();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Put("late.Wexil");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(view_.LibraryRows().empty());
}

}  // namespace
}  // namespace lingqiao::testing
