// Diskette geometry for tbimage: reset sequence, presence test, probes, geometry text and the
// image-size table.
#include "diskimage/geometry.h"

#include <array>
#include <new>

#include "panels/panels.h"
#include "platform/terminal.h"

namespace tb::diskimage {

namespace {

// Finds the shape of a diskette by trial reads and turns it into text, a track buffer or a table
// row. The probes look for the first track or sector that cannot be read. formatGeometry writes
// their results as text, and parseGeometry reads such a text back and allocates the buffer for one
// track side. geometryForImageSize works from a byte count instead and needs no drive.
constexpr int kLastAddressable = 255;  // cylinders and sector numbers are one byte

// Rows must ascend by upTo, because the search takes the first one that is large enough.
struct SizeRow {
    std::uint32_t upTo;
    const char* text;
    int lastTrack;
    int sectors;
    const char* label;
};

// Formats whose images the bounds below would give another geometry: the two-sided 40-track
// ones (written back with 9 sectors, or refused on their own diskettes) and the 36-sector one
// (beyond every bound). Only an image of exactly their size takes them.
constexpr std::array<SizeRow, 3> kExactSizes{{
    {327'680, "39:2:8", 39, 8, "320K DISK"},
    {368'640, "39:2:9", 39, 9, "360K DISK"},
    {2'949'120, "79:2:36", 79, 36, "2.88MB DISK"},
}};

// Each bound is (lastTrack + 1) * 2 * sectors * 512, so a captured image matches its row.
constexpr std::array<SizeRow, 11> kSizeTable{{
    {737'280, "79:2:9", 79, 9, "720K DISK"},
    {1'228'800, "79:2:15", 79, 15, "1.2MB DISK"},
    {1'259'520, "81:2:15", 81, 15, "1.23MB DISK"},
    {1'392'640, "79:2:17", 79, 17, "1.36MB DISK"},
    {1'427'456, "81:2:17", 81, 17, "1.39MB DISK"},
    {1'474'560, "79:2:18", 79, 18, "1.44MB DISK"},
    {1'511'424, "81:2:18", 81, 18, "1.47MB DISK"},
    {1'638'400, "79:2:20", 79, 20, "1.6MB DISK"},
    {1'679'360, "81:2:20", 81, 20, "1.64MB DISK"},
    {1'720'320, "79:2:21", 79, 21, "1.68MB DISK"},
    {1'763'328, "81:2:21", 81, 21, "1.72MB DISK"},
}};

std::uint8_t readOneSector(DisketteDrive& drive, int track, int sector) {
    std::array<std::uint8_t, kSectorBytes> probe{};
    return drive.readSectors(track, 0, sector, 1, probe);
}

// One number of a geometry text as "%u" reads it: blanks skipped, decimal digits. False when
// there are no digits (the field stays 0) or the value does not fit 16 bits.
bool readField(std::string_view& text, std::uint16_t& out, bool& tooLarge) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
        // Clamping keeps the next step within 32 bits however many digits follow: 65535 * 10 + 9
        // is 655359, which is clamped again.
        if (value > 0xFFFF) tooLarge = true, value = 0xFFFF;
        ++i, ++digits;
    }
    text.remove_prefix(i);
    if (digits == 0) return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

bool resetDrive(Terminal& t, DisketteDrive& drive) {
    for (int pass = 0; pass < 2; ++pass) {
        if (drive.reset() != diskstatus::Ok) {
            t.writeStream(1, " Disk Reset failed ");
            return false;
        }
        drive.verifySectors(0, 0, 1, 1);
    }
    return true;
}

std::uint8_t testDiskette(DisketteDrive& drive) {
    drive.reset();
    drive.reset();
    return readOneSector(drive, 1, 1);
}

// Returns the first track that fails, which serves as the count because tracks start at 0: when 79
// is the last readable one, the result is 80. After 42 the probe goes on at 77, so tracks 43 to 76
// are not read. There is no result when track 37 already fails.
std::optional<int> probeTracks(DisketteDrive& drive) {
    if (readOneSector(drive, 37, 1) != diskstatus::Ok) return std::nullopt;
    int track = 38;
    while (track <= kLastAddressable && readOneSector(drive, track, 1) == diskstatus::Ok)
        track = track == 42 ? 77 : track + 1;
    return track;
}

// Sectors are numbered from 1, so the last good number is the count: 18 when sector 19 fails
// first, 0 when even sector 1 does.
int probeSectors(DisketteDrive& drive) {
    int sector = 1;
    while (sector <= kLastAddressable && readOneSector(drive, 0, sector) == diskstatus::Ok)
        ++sector;
    return sector - 1;
}

// The text holds the last track, not the count: drive 0 with 80 tracks and 18 sectors gives
// 0:79:2:18.
std::string formatGeometry(int drive, int trackCount, int sectors) {
    return (drive == 1 ? std::string("1:") : std::string("0:")) + std::to_string(trackCount - 1) +
           ":2:" + std::to_string(sectors);
}

std::optional<std::string> diskTypeLine(int sectors) {
    if (sectors >= 30) return "DISK TYPE  : DS/ED \n";
    if (sectors >= 18) return "DISK TYPE  : DS/HD \n";
    if (sectors >= 10) return std::nullopt;
    return "DISK TYPE  : DS/DD \n";
}

std::optional<ReadGeometry> parseGeometry(Terminal& t, std::string_view text) {
    ReadGeometry result;
    DiskGeometry& g = result.geometry;
    std::uint16_t* fields[] = {&g.drive, &g.lastTrack, &g.heads, &g.sectors};
    bool tooLarge = false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            if (text.empty() || text.front() != ':') break;
            text.remove_prefix(1);
        }
        // A missing field ends the loop and leaves the later ones at 0, which the check below
        // refuses; only the drive may be 0.
        if (!readField(text, *fields[i], tooLarge)) break;
    }
    if (tooLarge || g.lastTrack == 0 || g.heads == 0 || g.sectors == 0) {
        // The window is cleared before the message, not after it, so the message stays seen.
        t.console().clearWindow();
        t.writeStream(1, "Illegal disk geometry\n");
        beep(t, 550, 350);
        t.writeStream(1, "\n\n");
        return std::nullopt;
    }
    try {
        result.trackBuffer.resize(g.trackSideBytes());
    } catch (const std::bad_alloc&) {
        t.writeStream(1, "new_alloc(" + std::to_string(g.trackSideBytes()) + ") failed\n");
        return std::nullopt;
    }
    return result;
}

std::optional<ImageGeometry> geometryForImageSize(std::uint64_t bytes) {
    for (const SizeRow& row : kExactSizes)
        if (bytes == row.upTo)
            return ImageGeometry{row.text, row.lastTrack, row.sectors, row.label};
    for (const SizeRow& row : kSizeTable)
        if (bytes <= row.upTo)
            return ImageGeometry{row.text, row.lastTrack, row.sectors, row.label};
    return std::nullopt;
}

}  // namespace tb::diskimage
