// Listing an archive's entries (L and V).
#include "archiver/listing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archiver/engine/archive_format.h"
#include "archiver/extract.h"
#include "archiver/screen.h"

namespace tb::archiver {

namespace {

// Prints a line for each selected entry of an archive, then the totals, by walking from header to
// header without expanding any data. listEntries finds the first header near the start of the
// file, then repeats three steps: read a header, print it if matchEntry accepts it, seek past the
// packed bytes. The functions before it only format text, in column widths that must agree with
// each other. Damage met during the walk ends it but not the output: the totals still follow, then
// the place of the damage. Failed reads, seeks and writes are fatal.
constexpr std::size_t kHeaderSearchBytes = 2048;
constexpr int kNameColumn = 12;  // an 8.3 name; longer names stand on a line of their own

// Bytes that would act on a terminal are shown as '?'; code page 437 letters stay.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Where char is signed, letters from 0x80 up would be negative, pass the test for < 0x20
        // and turn into '?'.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

std::string ratioText(std::uint64_t packed, std::uint64_t original) {
    if (original == 0) return "     -";
    const double percent = 100.0 * static_cast<double>(packed) / static_cast<double>(original);
    char text[16];
    // The cap keeps the column six characters wide: 1 byte packed into 20 is 2000%, shown as
    // 999.9%.
    std::snprintf(text, sizeof text, "%5.1f%%", std::min(percent, 999.9));
    return text;
}

// Each flag has a fixed place, so 0x21 gives "r--a".
std::string attributeText(std::uint8_t attributes) {
    std::string text = "----";
    if (attributes & 0x01) text[0] = 'r';
    if (attributes & 0x02) text[1] = 'h';
    if (attributes & 0x04) text[2] = 's';
    if (attributes & 0x20) text[3] = 'a';
    return text;
}

// The figures of a line after the name column: sizes, ratio, date, time, attributes, method, CRC.
std::string figures(const engine::EntryHeader& h) {
    // Packed DOS fields: the date has 7 bits of years from 1980, 4 of month and 5 of day; the time
    // counts seconds in twos, so 0x645C prints as 12:34:56. No range is checked, and a month of 0
    // prints as 00.
    const unsigned date = h.date(), time = h.time();
    char text[96];
    std::snprintf(
        text, sizeof text, "%10" PRIu32 " %10" PRIu32 " %s %04u-%02u-%02u %02u:%02u:%02u %s %-6s ",
        h.fileSize(), h.packedSize(), ratioText(h.packedSize(), h.fileSize()).c_str(),
        1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63,
        (time & 31) * 2, attributeText(static_cast<std::uint8_t>(h.attributeWord())).c_str(),
        printable(h.method()).c_str());
    std::string line = text;
    if (h.hasCrc()) {
        std::snprintf(text, sizeof text, "%04X", h.crc());
        line += text;
    } else {
        line += "----";
    }
    return line;
}

std::string nameColumn(const std::string& name) {
    if (name.size() <= kNameColumn) return name + std::string(kNameColumn - name.size(), ' ') + " ";
    // The figures go to the next line behind 13 spaces, the name column and its separator, and so
    // stay in line with those of short names.
    return name + "\n" + std::string(kNameColumn + 1, ' ');
}

// Sums over the printed entries only, in 64 bits because each single size can already fill 32.
struct Totals {
    std::uint32_t entries = 0;
    std::uint64_t original = 0, packed = 0;
};

std::string totalsLine(const Totals& t) {
    char text[96];
    std::snprintf(text, sizeof text, "%-12s %10" PRIu64 " %10" PRIu64 " %s\n",
                  (std::to_string(t.entries) + (t.entries == 1 ? " entry" : " entries")).c_str(),
                  t.original, t.packed, ratioText(t.packed, t.original).c_str());
    return text;
}

// These widths repeat those in nameColumn(), figures() and totalsLine(); change them together.
constexpr const char* kHeading =
    "Name           Original     Packed  Ratio Date       Time     Attr Method CRC\n";
constexpr const char* kRule =
    "------------ ---------- ---------- ------ ---------- -------- ---- ------ ----\n";

}  // namespace

void listEntries(Run& run) {
    const bool withDirectories = run.line.command == Command::ListWithPaths;
    auto out = [&](std::string_view text) {
        if (!run.screen.out(text)) run.fatalError(Message::WriteFailed, kStandardOutputName);
    };
    // The flag is kept in run, so a later listing of the same run does not wipe an earlier one.
    if (run.screen.outputIsConsole() && !run.listingCleared) {
        // On the terminal the listing takes the whole screen, so that it is read without the
        // picture's frames through it, and stays in the terminal when the program has ended.
        Console& console = run.screen.console();
        console.setWindow({1, 1, Console::kColumns, Console::kRows});
        console.setAttribute(run.screen.terminal().startAttribute());
        console.clearWindow();
        run.listingCleared = true;
    }
    run.archive.attach(run.openOrFail(run.archiveName, OpenMode::Read, Message::ArchiveNotOpened));
    run.codec.input_name = run.archiveName;
    const std::uint64_t archiveSize = run.archive.size();
    out("Archive: " + printable(run.archiveName) + "\n");

    std::vector<std::uint8_t> start(kHeaderSearchBytes);
    // A file shorter than 2048 bytes is no error; the vector shrinks to what was read, so the
    // search sees no filler zeros.
    start.resize(run.archive.read(start.data(), start.size()));
    if (run.archive.failed()) run.fatalError(Message::ShortRead, run.archiveName);
    std::optional<std::size_t> first = engine::findFirstHeader(start);
    // An archive without entries is its end mark alone (or nothing at all).
    const bool empty = start.empty() || (start.size() == 1 && start[0] == 0);
    if (!first && !empty) {
        out("No entry header in the first 2048 bytes: not an archive, or damaged at its\n"
            "start.\n");
        run.archive.discard();
        return;
    }
    // The search has read past the header, which need not stand at offset 0, so the walk has to go
    // back to it.
    if (first && !run.archive.seek(*first)) run.fatalError(Message::ShortRead, run.archiveName);
    out(kHeading);
    out(kRule);

    Totals totals;
    std::string damage;
    std::uint64_t damageAt = 0;
    engine::EntryHeader header;
    while (first) {
        run.checkBreak();
        const std::uint64_t at = run.archive.position();
        if (at >= archiveSize) break;  // the end of the file, with or without the end mark
        std::optional<engine::HeaderNames> names = engine::readHeader(run.archive, header);
        if (!names) {
            if (run.archive.failed()) run.fatalError(Message::ShortRead, run.archiveName);
            // A zero byte here is the end mark: damage stays empty and the listing ends normally.
            if (header.bytes[0] != 0) damage = "There is no valid entry header there.";
            damageAt = at;
            break;
        }
        std::string stored = names->fullName;
        // matchEntry expects '\' between the parts of a name.
        std::replace(stored.begin(), stored.end(), '/', '\\');
        const std::uint64_t dataEnd = run.archive.position() + header.packedSize();
        const std::string shown = printable(withDirectories ? stored : names->baseName);
        // Tested before printing, so an entry that is cut short enters neither the lines nor the
        // totals. In an archive of 1000 bytes, data from 900 with a packed size of 200 would end
        // at 1100; an end at exactly 1000 is accepted.
        if (dataEnd > archiveSize) {
            damage = "The data of " + shown + " run past the end of the archive (" +
                     std::to_string(archiveSize) + " bytes).";
            damageAt = at;
            break;
        }
        // The call also raises the match counters of the selection entries, so it has to run for
        // each entry, once.
        if (matchEntry(run.line.selection, stored, run.switches().pathsMustMatch())) {
            out(nameColumn(shown) + figures(header) + "\n");
            ++totals.entries;
            totals.original += header.fileSize();
            totals.packed += header.packedSize();
        }
        if (!run.archive.seek(dataEnd)) run.fatalError(Message::ShortRead, run.archiveName);
    }
    run.archive.discard();
    out(kRule);
    out(totalsLine(totals));
    if (!damage.empty())
        out("Damaged at byte " + std::to_string(damageAt) + ": the listing stops there.\n  " +
            damage + "\n");
}

}  // namespace tb::archiver
