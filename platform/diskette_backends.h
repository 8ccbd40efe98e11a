// Private to platform/diskette*.cpp: the backends behind a drive path, and what they share.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/diskette.h"

namespace tb::diskette_detail {

// A regular file (or nothing at the path) as a virtual diskette.
std::unique_ptr<DisketteDrive> makeFileDiskette(const std::string& path);
// A Linux floppy device: raw controller commands, else plain transfers in the geometry that
// the driver found.
std::unique_ptr<DisketteDrive> makeFloppyDiskette(const std::string& path);
// Any other block device: sectors by LBA over its capacity.
std::unique_ptr<DisketteDrive> makeBlockDiskette(const std::string& path);

// True when the address and count lie inside the format.
bool transferFits(const MediumFormat& f, int track, int head, int sector, int count);

// A backend whose three transfers differ only in their direction: they all come to transfer(),
// with `data` read into (Read), written from (Write) or null (Verify), `size` its bytes.
class TransferDrive : public DisketteDrive {
public:
    std::uint8_t readSectors(int t, int h, int s, int n, std::span<std::uint8_t> b) override {
        return transfer(Transfer::Read, t, h, s, n, b.data(), b.size());
    }
    std::uint8_t writeSectors(int t, int h, int s, int n,
                              std::span<const std::uint8_t> b) override {
        // Written from only: a Write never stores into `data`.
        return transfer(Transfer::Write, t, h, s, n, const_cast<std::uint8_t*>(b.data()), b.size());
    }
    std::uint8_t verifySectors(int t, int h, int s, int n) override {
        return transfer(Transfer::Verify, t, h, s, n, nullptr, 0);
    }

protected:
    virtual std::uint8_t transfer(Transfer kind, int track, int head, int sector, int count,
                                  std::uint8_t* data, std::size_t size) = 0;
    // True when count is at least 1 and the buffer holds count sectors (or it is a Verify).
    static bool bufferFits(Transfer kind, int count, std::size_t size) {
        return count >= 1 &&
               (kind == Transfer::Verify || size >= static_cast<std::size_t>(count) * kSectorBytes);
    }
};

enum class Sync { No, Yes };
// Reads or writes `bytes` at a byte offset of the open file or device (a Verify reads into a
// scratch buffer); with Sync::Yes a write is flushed to the medium so that its failure is this
// write's status. The status of the first failure; running out of data is "not found".
std::uint8_t transferAt(int fd, Transfer kind, std::uint64_t offset, std::uint8_t* data,
                        std::size_t bytes, Sync sync);

}  // namespace tb::diskette_detail
