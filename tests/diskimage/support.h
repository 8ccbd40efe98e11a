// Helpers of the tbimage tests: a drive that records its writes and patterned diskette
// contents, beside the scripted terminal and the folder to work in of tests/support.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/diskette.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "tests/support/in_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_terminal.h"

namespace tb::testing {

// Passes every service to a drive, records every write with its status, and can look at the
// screen just before a read.
class RecordingDrive : public DisketteDrive {
public:
    explicit RecordingDrive(DisketteDrive& inner) : inner_(inner) {}
    struct Write {
        int track, head, count;
        std::uint8_t status;
    };
    std::vector<Write> writes;
    int resets = 0;
    int trackSideReads = 0;  // reads of more than one sector
    std::function<void(int track, int head, int count)> beforeRead;
    // A status to answer instead of reading (0: read as usual): a medium that the drive's own
    // tools cannot make, such as a bad-sector flag on a side that the probes also read, or a
    // sector that reads only on a later try.
    std::function<std::uint8_t(int track, int head, int sector, int count)> failRead;
    std::function<void(int track, int head)> beforeWrite;
    // True: the write answers success and the medium is left as it was (a write that vanished).
    std::function<bool(int track, int head)> dropWrite;

    std::uint8_t reset() override {
        ++resets;
        return inner_.reset();
    }
    std::uint8_t readSectors(int t, int h, int s, int n, std::span<std::uint8_t> b) override {
        if (beforeRead) beforeRead(t, h, n);
        if (n > 1) ++trackSideReads;
        if (failRead)
            if (std::uint8_t status = failRead(t, h, s, n)) return status;
        return inner_.readSectors(t, h, s, n, b);
    }
    std::uint8_t writeSectors(int t, int h, int s, int n,
                              std::span<const std::uint8_t> b) override {
        if (beforeWrite) beforeWrite(t, h);
        std::uint8_t status =
            dropWrite && dropWrite(t, h) ? diskstatus::Ok : inner_.writeSectors(t, h, s, n, b);
        writes.push_back({t, h, n, status});
        return status;
    }
    std::uint8_t verifySectors(int t, int h, int s, int n) override {
        return inner_.verifySectors(t, h, s, n);
    }
    // What the drive cannot reach (see DisketteDrive::formatLimit); `limit` stands in for it.
    std::string limit;
    std::string formatLimit() const override {
        return limit.empty() ? inner_.formatLimit() : limit;
    }

private:
    DisketteDrive& inner_;
};

// A diskette's bytes in which every sector differs from every other one.
inline std::string patternedDiskette(std::size_t bytes, unsigned seed = 0) {
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((i / 512 * 31 + i % 512 + seed) % 251);
    return data;
}

}  // namespace tb::testing
