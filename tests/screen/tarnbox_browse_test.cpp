// TARNBOX's File To Disk and Erase Data from the menu with the real browsers and archiver as
// its children, in tmux: each runs its browser on the Storage and comes back to the menu with
// the user's notes under their own name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/browse/storage_fixture.h"
#include "tests/screen/harness.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using testing::folderNames;
using testing::makeArchive;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kStored = "Notes of the stored disk\r\n";
const std::string kUsers = "The user's notes\r\n";

// From the main screen: the menu key, an empty List What (all *.lis), name order.
void listAll(ScreenSession& s, const char* key) {
    s.sendText(key);
    ASSERT_TRUE(s.waitForText("List What ?")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Knock N or D")) << s.capture().text();
    s.sendText("n");
}

bool backAtTheMenu(ScreenSession& s) {
    return s.waitFor([](const Screen& scr) {
        return scr.contains("MAIN MENU") && scr.contains("(Q) uit") &&
               !scr.contains("Data In Storage");
    });
}

TEST(TarnboxBrowse, FileToDiskRunsTbcloneAndComesBackWithTheNotes) {
    TempDir dir;
    makeArchive(dir.path(), "game.lis", 21, &kStored);
    writeFile(dir / "logofile", kUsers);
    ScreenSession s(LaunchOptions("tarnbox", dir.path()));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    listAll(s, "f");
    ASSERT_TRUE(s.waitForText("Drive A or B")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Data In Storage")) << s.capture().text();
    EXPECT_TRUE(fs::exists(dir / "filebakk"));
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Notes of the stored disk")) << s.capture().text();
    s.sendKey("n");
    ASSERT_TRUE(s.waitForText("Last Checked Data")) << s.capture().text();
    s.sendKey("Escape");
    ASSERT_TRUE(backAtTheMenu(s)) << s.capture().text();
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"game.lis", "logofile"}));
    EXPECT_EQ(readFile(dir / "logofile"), kUsers);
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST(TarnboxBrowse, EraseDataRunsTbpurgeAndComesBackWithTheNotes) {
    TempDir dir;
    makeArchive(dir.path(), "game.lis", 22, &kStored);
    makeArchive(dir.path(), "keep.lis", 23, &kStored);
    writeFile(dir / "logofile", kUsers);
    ScreenSession s(LaunchOptions("tarnbox", dir.path()));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    listAll(s, "e");
    ASSERT_TRUE(s.waitForText(" Data In Storage ")) << s.capture().text();
    EXPECT_TRUE(fs::exists(dir / "backfile"));
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("ERASE FROM STORAGE")) << s.capture().text();
    s.sendKey("y");
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Escape");
    ASSERT_TRUE(backAtTheMenu(s)) << s.capture().text();
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"keep.lis", "logofile"}));
    EXPECT_EQ(readFile(dir / "logofile"), kUsers);
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
}

}  // namespace
}  // namespace tb::screen
