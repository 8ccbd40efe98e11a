// The parking of the user's notes and the tidy-up after a pick, in a temporary folder.
#include "browse/parking.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browse/pick.h"
#include "tests/browse/storage_fixture.h"

namespace tb::browse {
namespace {

namespace fs = std::filesystem;
using testing::folderNames;
using testing::readFile;
using testing::writeFile;

// These tests work in a temporary folder made current, where BrowserNotesParking renames the
// user's "logofile" to a spare name and back, and PickTidy deletes what turned up after its
// construction. Neither class is given a path, so both act on the current folder while the tests
// check it through dir_. Both also do their work on destruction, which is why inner blocks end an
// object's life before the final checks.
class InStorage : public ::testing::Test {
protected:
    testing::InFolder folder_;
    // Bound to folder_, so folder_ has to stay declared before it.
    const testing::TempDir& dir_ = folder_.dir();
};

TEST_F(InStorage, NotesAreParkedUnderTheFirstFreeNameAndComeBack) {
    struct Case {
        std::vector<std::string> taken;
        std::string parkedAs;
    };
    // The number replaces letters at the end and keeps the name at eight characters. Capitals
    // count as taken too: with BACKFILE, backfil1 and backfil2 there, the notes go to backfil3.
    const Case cases[] = {
        {{}, "backfile"},
        {{"backfile"}, "backfil1"},
        {{"BACKFILE", "backfil1", "backfil2"}, "backfil3"},
    };
    for (const Case& c : cases) {
        // The case before leaves its notes and its taken names behind, and these would change the
        // first free name.
        for (const auto& name : folderNames(dir_.path())) fs::remove(dir_ / name);
        writeFile(dir_ / "logofile", "mine");
        for (const std::string& name : c.taken) writeFile(dir_ / name, "older " + name);
        {
            BrowserNotesParking parking;
            ASSERT_EQ(parking.park(), BrowserNotesParking::Result::Parked);
            EXPECT_EQ(parking.parkedAs(), c.parkedAs);
            EXPECT_FALSE(fs::exists(dir_ / "logofile"));
            EXPECT_EQ(readFile(dir_ / c.parkedAs), "mine");
        }
        // Nobody called giveBack; the destructor moved the notes at the end of the block.
        EXPECT_EQ(readFile(dir_ / "logofile"), "mine");
        for (const std::string& name : c.taken) EXPECT_EQ(readFile(dir_ / name), "older " + name);
    }
}

TEST_F(InStorage, NotesStayParkedWhileALogofileIsInTheWay) {
    BrowserNotesParking none;
    EXPECT_EQ(none.park(), BrowserNotesParking::Result::NoNotes);
    EXPECT_TRUE(none.giveBack());

    writeFile(dir_ / "logofile", "mine");
    BrowserNotesParking parking;
    ASSERT_EQ(parking.park(), BrowserNotesParking::Result::Parked);
    writeFile(dir_ / "logofile", "extracted");
    // A refused return changes neither file and keeps the notes parked, so the same object can try
    // again once the name is free.
    EXPECT_FALSE(parking.giveBack());
    EXPECT_EQ(readFile(dir_ / "backfile"), "mine");
    EXPECT_EQ(readFile(dir_ / "logofile"), "extracted");
    fs::remove(dir_ / "logofile");
    EXPECT_TRUE(parking.giveBack());
    EXPECT_EQ(readFile(dir_ / "logofile"), "mine");
}

TEST_F(InStorage, APicksTidyUpDeletesOnlyWhatAppearedSinceItsStart) {
    writeFile(dir_ / "backup.img", "the user's");
    writeFile(dir_ / "DISK1.IMG", "the user's");
    writeFile(dir_ / "game.lis", "archive");
    {
        PickTidy tidy;
        writeFile(dir_ / "game.img", "extracted");
        writeFile(dir_ / "logofile", "extracted");
        writeFile(dir_ / "part.img", "partial");
        writeFile(dir_ / "ro.img", "extracted read-only");
        // Deleting needs write permission on the folder, not on the file, so a read-only file goes
        // as well.
        fs::permissions(dir_ / "ro.img", fs::perms::owner_read);
        EXPECT_EQ(tidy.tidy(), std::vector<std::string>{});
        EXPECT_EQ(folderNames(dir_.path()),
                  (std::vector<std::string>{"DISK1.IMG", "backup.img", "game.lis"}));
        // Only the destructor can remove this one, since tidy() has already run.
        writeFile(dir_ / "late.img", "made after the tidy-up, before the pick ended");
    }
    EXPECT_EQ(folderNames(dir_.path()),
              (std::vector<std::string>{"DISK1.IMG", "backup.img", "game.lis"}));

    writeFile(dir_ / "logofile", "there before the pick");
    { PickTidy tidy; }
    EXPECT_EQ(readFile(dir_ / "logofile"), "there before the pick");
}

TEST_F(InStorage, ATidyUpNamesWhatItCouldNotDelete) {
    if (::geteuid() == 0) GTEST_SKIP() << "root deletes in folders without write permission";
    PickTidy tidy;
    writeFile(dir_ / "game.img", "extracted");
    fs::permissions(dir_.path(), fs::perms::owner_write, fs::perm_options::remove);
    const std::vector<std::string> left = tidy.tidy();
    // Given back before the check, so that the destructors of tidy and of the folder can delete
    // again.
    fs::permissions(dir_.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(left, std::vector<std::string>{"GAME.IMG"});
}

}  // namespace
}  // namespace tb::browse
