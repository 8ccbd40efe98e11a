// Private to platform/diskette*.cpp: the backends behind a drive path, and what they share.
#pragma once

#include <memory>
#include <string>

#include "platform/diskette.h"

namespace tb::diskette_detail {

// A regular file (or nothing at the path) as a virtual diskette.
std::unique_ptr<DisketteDrive> makeFileDiskette(const std::string& path);
// A Linux floppy device: raw controller commands, else FDSETPRM and plain transfers.
std::unique_ptr<DisketteDrive> makeFloppyDiskette(const std::string& path);
// Any other block device: sectors by LBA over its capacity.
std::unique_ptr<DisketteDrive> makeBlockDiskette(const std::string& path);

// True when the address and count lie inside the format and the buffer holds count sectors.
bool transferFits(const MediumFormat& f, int track, int head, int sector, int count);

}  // namespace tb::diskette_detail
