// The script commands' questions, dialogs, hints and files as one table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/encoding.h"
#include "ui/editor/sci_messages.h"

namespace lingqiao::testing {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// --- The script commands ---

class ScriptCommandsTest : public ControllerTest {
 protected:
  // Every path the tests compare goes through this join, so CurrentScriptPath can be matched whole
  // against the folder, the platform separator and the name.
  std::string Script(const std::string& name) const {
    return scriptFolder_ + PathSeparator() + name;
  }
  // The editor belongs to the file `name` holding `text`.
  void OpenWith(const std::string& name, const std::string& text) {
    // The file is written before the editor gets the same text, so the open below loads exactly
    // what the editor already holds.
    ASSERT_TRUE(WriteWholeFile(Script(name), text));
    view_.SetEditorText(text);
    view_.fileChoices = {Script(name)};
    // A No is queued in case the open asks whether to save the text just set; after the load the
    // controller must count the text as saved, which the assertion checks.
    view_.answers = {ui::Answer::kNo};
    controller_->OpenScript();
    ASSERT_TRUE(controller_->IsScriptSaved());
    // Events of this setup are dropped so a test sees only what its own commands show.
    view_.ClearEvents();
  }
};

enum class Start { kNoFile, kSaved, kEdited, kEditedNoFile };
enum class Do { kNew, kOpen, kSave, kLibrary, kClose };

// Each row runs one command from one start; answers are consumed by questions and choices by
// dialogs, in order, and the loop expects both lists empty afterwards, so a row must list exactly
// what its command uses.
struct CommandCase {
  const char* name;
  Start start;
  Do command;
  std::vector<ui::Answer> answers;
  Lines choices;         // names in the script folder; "" for a cancelled dialog
  Lines events;          // what the user sees, in order
  const char* path;      // the current script afterwards: a name in the script folder
  const char* editor;    // the editor's text afterwards
  const char* fileA;     // a.Wexil afterwards
};

const ui::Answer kYes = ui::Answer::kYes;
const ui::Answer kNo = ui::Answer::kNo;
const ui::Answer kCancel = ui::Answer::kCancel;

TEST_F(ScriptCommandsTest, CommandsAskSaveAndLoadAsTheTableSays) {
  const std::string askOpen = "ask 提示|是否保存当前脚本？";
  const std::string askNew = "ask 提示|是否保存并且新建一个脚本？";
  const std::string askLib = "ask 信息：|是否已经保存之前的脚本并且要打开选择的脚本？";
  const std::string askClose = "ask 提示|是否保存当前脚本？|cancel";
  const CommandCase cases[] = {
      // New.
      {"new at start asks", Start::kNoFile, Do::kNew, {kNo}, {}, {askNew}, "", "", "A"},
      {"new on a saved file", Start::kSaved, Do::kNew, {}, {}, {}, "", "", "A"},
      {"new on an edited file, yes", Start::kEdited, Do::kNew, {kYes}, {},
       {askNew, "status 保存成功！", "status 新建文件成功"}, "", "", "A2"},
      // A save that did not happen keeps the text.
      {"new never saved, yes, dialog cancelled", Start::kEditedNoFile, Do::kNew, {kYes}, {""},
       {askNew, "save dialog", "status 脚本没有保存，未新建"}, "", "A2", "A"},
      {"new never saved, yes, saved as b", Start::kEditedNoFile, Do::kNew, {kYes}, {"b.Wexil"},
       {askNew, "save dialog", "status 保存成功！", "status 新建文件成功"}, "", "", "A"},
      {"new on an edited file, no", Start::kEdited, Do::kNew, {kNo}, {}, {askNew}, "a.Wexil", "A2", "A"},
      // Open.
      {"open a saved file: dialog at once, cancelled", Start::kSaved, Do::kOpen, {}, {""},
       {"open dialog"}, "a.Wexil", "A", "A"},
      {"open on an edited file, yes", Start::kEdited, Do::kOpen, {kYes}, {"b.Wexil"},
       {askOpen, "status 保存成功！", "open dialog"}, "b.Wexil", "B\r\nline 2", "A2"},
      {"open never saved, yes, save dialog cancelled", Start::kEditedNoFile, Do::kOpen, {kYes}, {""},
       {askOpen, "save dialog", "status 脚本没有保存，未打开其他脚本"}, "", "A2", "A"},
      {"open on an edited file, no", Start::kEdited, Do::kOpen, {kNo}, {"b.Wexil"},
       {askOpen, "open dialog"}, "b.Wexil", "B\r\nline 2", "A"},
      {"open with a zero byte in the file", Start::kSaved, Do::kOpen, {}, {"z.Wexil"},
       {"open dialog"}, "z.Wexil", "before", "A"},
      {"open a missing file", Start::kSaved, Do::kOpen, {}, {"none.Wexil"},
       {"open dialog"}, "none.Wexil", "", "A"},
      // Save.
      {"save never saved: dialog, cancelled", Start::kEditedNoFile, Do::kSave, {}, {""},
       {"save dialog"}, "", "A2", "A"},
      {"save never saved as a", Start::kEditedNoFile, Do::kSave, {}, {"a.Wexil"},
       {"save dialog", "status 保存成功！"}, "a.Wexil", "A2", "A2"},
      {"save an edited file", Start::kEdited, Do::kSave, {}, {}, {"status 保存成功！"}, "a.Wexil", "A2", "A2"},
      // Library.
      {"library row b, yes", Start::kEdited, Do::kLibrary, {kYes}, {},
       {askLib}, "b.Wexil", "B\r\nline 2", "A"},
      {"library asks even when saved; no", Start::kSaved, Do::kLibrary, {kNo}, {}, {askLib}, "a.Wexil", "A", "A"},
      // Closing the window.
      {"close saved", Start::kSaved, Do::kClose, {}, {}, {"close"}, "a.Wexil", "A", "A"},
      {"close edited, cancel", Start::kEdited, Do::kClose, {kCancel}, {}, {askClose}, "a.Wexil", "A2", "A"},
      {"close edited, no", Start::kEdited, Do::kClose, {kNo}, {}, {askClose, "close"}, "a.Wexil", "A2", "A"},
      {"close edited, yes", Start::kEdited, Do::kClose, {kYes}, {},
       {askClose, "status 保存成功！", "close"}, "a.Wexil", "A2", "A2"},
      {"close never saved, yes, dialog cancelled", Start::kEditedNoFile, Do::kClose, {kYes}, {""},
       {askClose, "save dialog"}, "", "A2", "A"},
  };
  // The length 12 keeps the bytes after the zero; the zero-byte row expects the editor to hold
  // only "before".
  ASSERT_TRUE(WriteWholeFile(Script("z.Wexil"), std::string("before\0after", 12)));
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are rewritten for every row because the saving rows change a.Wexil and b.Wexil.
    ASSERT_TRUE(WriteWholeFile(Script("b.Wexil"), "B\r\nline 2"));
    // The close rows set this flag, so it is reset before each row.
    view_.closed = false;
    // The editor is emptied so that the no-file starts begin with no text.
    view_.editor.Message(2004);  // SCI_CLEARALL
    ASSERT_TRUE(WriteWholeFile(Script("a.Wexil"), "A"));
    // A fresh controller: the current path starts empty.
    controller_ = std::make_unique<ui::MainController>(
        view_, adb_, ui::ProgramPaths{programFolder_, "adb"});
    // Only kSaved and kEdited get a.Wexil opened; for kEditedNoFile the editor text is set with no
    // path behind it.
    if (c.start != Start::kNoFile && c.start != Start::kEditedNoFile) OpenWith("a.Wexil", "A");
    if (c.start == Start::kEdited || c.start == Start::kEditedNoFile) view_.SetEditorText("A2");
    // The setup's own events are cleared so only the command's events are compared.
    view_.ClearEvents();
    view_.answers.assign(c.answers.begin(), c.answers.end());
    view_.fileChoices.clear();
    for (const std::string& choice : c.choices) {
      // An empty choice stays "" to stand for a cancelled dialog; every other name becomes a full
      // path in the script folder.
      view_.fileChoices.push_back(choice.empty() ? "" : Script(choice));
    }
    // With -1 no library row is selected; only the library command selects one.
    view_.selectedRow = -1;
    switch (c.command) {
      case Do::kNew: controller_->NewScript(); break;
      case Do::kOpen: controller_->OpenScript(); break;
      case Do::kSave: controller_->SaveScript(); break;
      case Do::kLibrary:
        // Rows added by earlier library rows stay in the view, so the new row is picked as the
        // last one rather than at index 0.
        view_.AddLibraryRow("b.Wexil");
        view_.selectedRow = static_cast<int>(view_.LibraryRows().size()) - 1;
        controller_->OpenLibraryScript();
        break;
      case Do::kClose: controller_->RequestClose(); break;
    }
    EXPECT_EQ(view_.Events(), c.events);
    // An empty expected path is compared with "" directly, because Script("") would give the
    // folder and a separator.
    EXPECT_EQ(controller_->CurrentScriptPath(), *c.path ? Script(c.path) : "");
    EXPECT_EQ(view_.EditorText(), c.editor);
    EXPECT_EQ(ReadWholeFile(Script("a.Wexil")), c.fileA);
    // A question or dialog the row did not expect would either leave an answer or choice over or
    // find none, so these two checks catch an extra or missing prompt.
    EXPECT_TRUE(view_.answers.empty());
    EXPECT_TRUE(view_.fileChoices.empty());
    // Every dialog is the script dialog, set up the same way.
    for (const auto& d : view_.dialogs) {
      EXPECT_EQ(d.filterName, "Wexil");
      EXPECT_EQ(d.pattern, "*.Wexil");
      EXPECT_EQ(d.defaultExtension, "Wexil");
    }
  }
}

// The read-only file makes the save before New fail; the expected events show no success status,
// and New is abandoned with the text and path kept.
TEST_F(ScriptCommandsTest, NewWhoseSaveFailsKeepsTheTextAndThePath) {
  OpenWith("a.Wexil", "A");
  fs::permissions(FsPath(Script("a.Wexil")), fs::perms::owner_read);
  view_.SetEditorText("A2");
  view_.answers = {kYes};
  controller_->NewScript();
  EXPECT_EQ(view_.Events(), (Lines{"ask 提示|是否保存并且新建一个脚本？", "status 脚本没有保存，未新建"}));
  EXPECT_EQ(view_.EditorText(), "A2");
  EXPECT_EQ(controller_->CurrentScriptPath(), Script("a.Wexil"));
}

// Text from a file enters the editor as the runner splits it: GBK with CR LF line ends.
TEST_F(ScriptCommandsTest, FilesOfOtherEditorsAreShownAsTheyRun) {
  const std::string gbk = "延时(1)";
  const std::string utf8 = GbkToUtf8(gbk);
  // The UTF-8 byte order mark, put before text in two of the cases.
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string bytes;
    std::string editor;
    const char* hint;  // "" for none
  } cases[] = {
      {"GBK with CR LF", gbk + "\r\n" + gbk, gbk + "\r\n" + gbk, ""},
      {"lone line feeds", gbk + "\n" + gbk + "\n", gbk + "\r\n" + gbk + "\r\n", "换行已统一为CR LF"},
      {"lone carriage returns and mixed", "a\rb\r\nc\n\rd", "a\r\nb\r\nc\r\n\r\nd", "换行已统一为CR LF"},
      {"UTF-8", utf8 + "\r\n", gbk + "\r\n", "UTF-8编码的脚本已转为GBK，保存时写GBK"},
      {"UTF-8 with a mark and line feeds", bom + utf8 + "\n" + utf8, gbk + "\r\n" + gbk,
       "UTF-8编码的脚本已转为GBK，保存时写GBK；换行已统一为CR LF"},
      {"ASCII with a mark", bom + "abc", "abc", "已去掉UTF-8字节顺序标记"},
  };
  // Each case loads x.Wexil through the library with a Yes to its question, so the loading path is
  // the same for every case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(Script("x.Wexil"), c.bytes));
    view_.ClearEvents();
    view_.AddLibraryRow("x.Wexil");
    view_.selectedRow = static_cast<int>(view_.LibraryRows().size()) - 1;
    view_.answers = {kYes};
    controller_->OpenLibraryScript();
    EXPECT_EQ(view_.EditorText(), c.editor);
    Lines events = {"ask 信息：|是否已经保存之前的脚本并且要打开选择的脚本？"};
    // The hint is shown as a status only when the case has one.
    if (*c.hint) events.push_back(std::string("status ") + c.hint);
    EXPECT_EQ(view_.Events(), events);
    // A converted text is not yet the file's: it is marked, and saving writes it as shown.
    const bool converted = c.editor != c.bytes;
    EXPECT_EQ(controller_->IsScriptSaved(), !converted);
    EXPECT_EQ(view_.Panel(2), std::string("当前脚本：x.Wexil") + (converted ? "*" : ""));
    // After the save, the file holds the editor's text and the panel loses its mark.
    controller_->SaveScript();
    EXPECT_EQ(ReadWholeFile(Script("x.Wexil")), c.editor);
    EXPECT_EQ(view_.Panel(2), "当前脚本：x.Wexil");
  }
  // The open dialog loads the same way.
  ASSERT_TRUE(WriteWholeFile(Script("y.Wexil"), utf8 + "\n"));
  // No answer is queued because the last case saved its text, so the open goes straight to its
  // dialog; panel 0 then shows both hints joined.
  view_.fileChoices = {Script("y.Wexil")};
  controller_->OpenScript();
  EXPECT_EQ(view_.EditorText(), gbk + "\r\n");
  EXPECT_EQ(view_.Panel(0), "软件提示：UTF-8编码的脚本已转为GBK，保存时写GBK；换行已统一为CR LF");
}

// Panel 2 names the file the text belongs to and marks it while the text differs from what
// was loaded or saved.
TEST_F(ScriptCommandsTest, FilePanelFollowsTheFileAndItsChanges) {
  // Workers are awaited so startup has set the panel to the no-file name before the check.
  controller_->OnMainWindowCreated();
  controller_->WaitForWorkers();
  EXPECT_EQ(view_.Panel(2), "当前脚本：新脚本");
  view_.SetEditorText("延时(1)");
  EXPECT_EQ(view_.Panel(2), "当前脚本：新脚本*");
  // With no current file, the save takes its path from the queued dialog choice.
  view_.fileChoices = {Script("脚本一.Wexil")};
  ASSERT_TRUE(controller_->SaveScript());
  EXPECT_EQ(view_.Panel(2), "当前脚本：脚本一.Wexil");
  view_.SetEditorText("延时(2)");
  EXPECT_EQ(view_.Panel(2), "当前脚本：脚本一.Wexil*");
  // Undone back to the saved text, the mark goes.
  view_.SendEditor(sci::kUndo, 0, 0);
  EXPECT_EQ(view_.EditorText(), "延时(1)");
  EXPECT_EQ(view_.Panel(2), "当前脚本：脚本一.Wexil");
  // A failed save keeps the mark.
  view_.SetEditorText("延时(3)");
  // Only owner read permission is left, so the write fails and SaveScript returns false.
  fs::permissions(FsPath(Script("脚本一.Wexil")), fs::perms::owner_read);
  EXPECT_FALSE(controller_->SaveScript());
  EXPECT_EQ(view_.Panel(2), "当前脚本：脚本一.Wexil*");
  // The text is unsaved, so the open asks; No discards it and a.Wexil is loaded.
  view_.answers = {kNo};
  view_.fileChoices = {Script("a.Wexil")};
  ASSERT_TRUE(WriteWholeFile(Script("a.Wexil"), "A"));
  controller_->OpenScript();
  EXPECT_EQ(view_.Panel(2), "当前脚本：a.Wexil");
  controller_->NewScript();  // saved: no question
  EXPECT_EQ(view_.Panel(2), "当前脚本：新脚本");
}

// No row is selected, so the command asks nothing and shows nothing.
TEST_F(ScriptCommandsTest, LibraryWithNoRowSelectedDoesNothing) {
  view_.AddLibraryRow("b.Wexil");
  controller_->OpenLibraryScript();
  EXPECT_TRUE(view_.Events().empty());
}

// The blank line and the final CR LF must survive the save and the reload byte for byte.
TEST_F(ScriptCommandsTest, ScriptOfSeveralLinesRoundTripsByteForByte) {
  const std::string text = "屏幕点击(100,200)\r\n延时(1000)\r\n\r\n文本输入(中文)\r\n";
  view_.SetEditorText(text);
  view_.fileChoices = {Script("round.Wexil")};
  controller_->SaveScript();
  EXPECT_EQ(ReadWholeFile(Script("round.Wexil")), text);
  // The editor is emptied so that the reopen really loads; No answers the question about the
  // emptied text.
  view_.SetEditorText("");
  view_.fileChoices = {Script("round.Wexil")};
  view_.answers = {kNo};
  controller_->OpenScript();
  EXPECT_EQ(view_.EditorText(), text);
  // Saved after the load means the loaded text needed no conversion.
  EXPECT_TRUE(controller_->IsScriptSaved());
}

// A failed save shows no event, leaves the file as it was and keeps the current path.
TEST_F(ScriptCommandsTest, FailedSaveToAReadOnlyFileSaysNothingAndKeepsTheFile) {
  OpenWith("a.Wexil", "A");
  fs::permissions(FsPath(Script("a.Wexil")), fs::perms::owner_read);
  view_.SetEditorText("A2");
  controller_->SaveScript();
  EXPECT_TRUE(view_.Events().empty());
  EXPECT_EQ(ReadWholeFile(Script("a.Wexil")), "A");
  EXPECT_EQ(controller_->CurrentScriptPath(), Script("a.Wexil"));
  // Closing then keeps the window: the text is still not saved.
  view_.answers = {kYes};
  EXPECT_FALSE(controller_->RequestClose());
  EXPECT_FALSE(view_.closed);
}

// A fresh controller with an empty editor closes at once, with only the close event.
TEST_F(ScriptCommandsTest, ClosingWithAnEmptyUnsavedEditorAsksNothing) {
  EXPECT_TRUE(controller_->RequestClose());
  EXPECT_EQ(view_.Events(), (Lines{"close"}));
}

}  // namespace
}  // namespace lingqiao::testing
