// tbcrush l and v: one line per entry and a totals line on the standard output, the archive
// left as it was, and a damaged archive listed up to the damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

// Eighteen bytes, counting the carriage return and line feed; LOGOFILE is stored, so its line
// shows 18 as both original and packed size.
const std::string kNotes = "notes of the day\r\n";
const std::string kPacked(100, 'p');  // stands for coded data: the listing never decodes

// Three entries: stored notes, stored text under a folder, a coded read-only image.
std::string threeEntries() {
    // The zero byte that ends an archive is left to the caller, so that the damage test can cut
    // straight into the last entry's data. The sizes add up to 18 + 3 + 1000 = 1021 original and
    // 18 + 3 + 100 = 121 packed, a ratio of 11.9%.
    return storedEntry("LOGOFILE", kNotes) + storedEntry("SUB\\NOTES.TXT", "abc") +
           entryHeader("-lh5-", "DISK.IMG", 100, 1000, 0xBEEF, 0x21) + kPacked;
}

std::string crcText(const std::string& data) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", crcOf(data));
    return text;
}

const std::string kHeading =
    "Name           Original     Packed  Ratio Date       Time     Attr Method CRC\n"
    "------------ ---------- ---------- ------ ---------- -------- ---- ------ ----\n";
const std::string kRule =
    "------------ ---------- ---------- ------ ---------- -------- ---- ------ ----\n";

// A name longer than the 12 columns of an 8.3 name stands on a line of its own.
std::string line(const std::string& name, const std::string& figures) {
    // SUB\NOTES.TXT has 13 characters, one too many, so its figures follow on the next line after
    // 13 spaces. LOGOFILE has 8 and gets 5 spaces, which puts the figures in the same column
    // either way.
    if (name.size() > 12) return name + "\n" + std::string(13, ' ') + figures + "\n";
    return name + std::string(13 - name.size(), ' ') + figures + "\n";
}

// Built during static initialisation from kNotes, so it must stay below that constant in this
// file.
const std::string kLogofileLine = line(
    "LOGOFILE", "        18         18 100.0% 2000-01-01 12:00:00 ---a -lh0-  " + crcText(kNotes));
// The r and a come from attribute byte 0x21, and BEEF is the header's CRC shown as it stands,
// though the data do not match it.
const std::string kImageLine =
    line("DISK.IMG", "      1000        100  10.0% 2000-01-01 12:00:00 r--a -lh5-  BEEF");

std::string figuresOfNotes() {
    return "         3          3 100.0% 2000-01-01 12:00:00 ---a -lh0-  " + crcText("abc");
}

TEST(TbcrushListing, LAndVListEveryEntryWithTotalsAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string listing;
    };
    // l shows the bare file name and v the stored path. The second case also gives command and
    // archive name in upper case, and the third shows that the totals count only the entries the
    // pattern selects.
    const Case cases[] = {
        {{"l", "three"},
         kLogofileLine + line("NOTES.TXT", figuresOfNotes()) + kImageLine + kRule +
             "3 entries          1021        121  11.9%\n"},
        {{"V", "THREE.LIS"},
         kLogofileLine + line("SUB\\NOTES.TXT", figuresOfNotes()) + kImageLine + kRule +
             "3 entries          1021        121  11.9%\n"},
        {{"l", "three", "*.img"},
         kImageLine + kRule + "1 entry            1000        100  10.0%\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        TempDir dir;
        const std::string archive = threeEntries() + std::string(1, '\0');
        writeFile(dir / "three.lis", archive);
        RunResult r = tbcrush(dir, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The archiver's picture writes one line feed to the standard output first.
        EXPECT_EQ(r.out, "\nArchive: THREE.LIS\n" + kHeading + c.listing);
        EXPECT_TRUE(readFile(dir / "three.lis") == archive);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"three.lis"});
    }
}

TEST(TbcrushListing, EmptyArchiveListsNoEntries) {
    // A lone end byte and a file of no bytes must give the same listing; with an original size of
    // 0 there is no ratio, hence the dash.
    for (const std::string& bytes : {std::string(1, '\0'), std::string()}) {
        TempDir dir;
        writeFile(dir / "empty.lis", bytes);
        RunResult r = tbcrush(dir, {"l", "empty"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "\nArchive: EMPTY.LIS\n" + kHeading + kRule +
                             "0 entries             0          0      -\n");
    }
}

TEST(TbcrushListing, DamagedArchiveIsListedUpToTheDamage) {
    const std::string whole = threeEntries();
    // The first entry's length is also the offset of the second entry's header.
    const std::size_t second = storedEntry("LOGOFILE", kNotes).size();
    std::string badChecksum = whole;
    // Byte 1 of a header holds its checksum; the exclusive or with a nonzero value changes it
    // whatever it was.
    badChecksum[second + 1] = static_cast<char>(badChecksum[second + 1] ^ 0x55);
    struct Case {
        const char* what;
        std::string bytes;
        std::string end;
    };
    // Cutting 40 bytes leaves 60 of DISK.IMG's 100, so its header is intact but the entry is
    // neither listed nor counted: 18 + 3 = 21. The reported position is where that entry's header
    // starts, not where the bytes run out. In the second case the sound third entry is not reached
    // either.
    const Case cases[] = {
        {"cut in the data of the last entry", whole.substr(0, whole.size() - 40),
         kRule + "2 entries            21         21 100.0%\n" + "Damaged at byte " +
             std::to_string(whole.size() - kPacked.size() -
                            entryHeader("-lh5-", "DISK.IMG", 100, 1000, 0xBEEF, 0x21).size()) +
             ": the listing stops there.\n  The data of DISK.IMG run past the end of the "
             "archive (" +
             std::to_string(whole.size() - 40) + " bytes).\n"},
        {"a header with a wrong checksum", badChecksum,
         kRule + "1 entry              18         18 100.0%\n" + "Damaged at byte " +
             std::to_string(second) +
             ": the listing stops there.\n  There is no valid entry header there.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "bad.lis", c.bytes);
        RunResult r = tbcrush(dir, {"v", "bad"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find(kLogofileLine), std::string::npos) << r.out;
        // Without this stop, a shorter output would make the unsigned subtraction below wrap and
        // substr throw.
        ASSERT_GE(r.out.size(), c.end.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.end.size()), c.end) << r.out;
        EXPECT_TRUE(readFile(dir / "bad.lis") == c.bytes);
    }
}

}  // namespace
}  // namespace tb::testing
