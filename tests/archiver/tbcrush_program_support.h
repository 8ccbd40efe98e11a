// Helpers of tbcrush's program tests: running the built tbcrush in a temporary folder, file
// dates, and reading or building archives byte by byte.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tb::testing {

// One entry of an archive as the test sees it.
struct ArchiveEntry {
    std::string method;
    std::uint32_t packedSize = 0, fileSize = 0;
    std::uint16_t time = 0, date = 0, attributes = 0, crc = 0;
    std::string name;
    std::size_t headerOffset = 0, dataOffset = 0;
    std::string data;
};

// The entries of archive bytes (headers with CRC field), and whether a lone end mark follows
// the last one at the very end of the bytes.
std::vector<ArchiveEntry> archiveEntries(const std::string& bytes, bool* endsWithMark = nullptr);

// The bytes of a header for an entry (level 0, with CRC field unless withCrc is false).
std::string entryHeader(const std::string& method, const std::string& name,
                        std::uint32_t packedSize, std::uint32_t fileSize, std::uint16_t crc,
                        std::uint16_t attributes = 0x20, bool withCrc = true);
// A stored ("-lh0-") entry of data under name: header and bytes.
std::string storedEntry(const std::string& name, const std::string& data,
                        std::uint16_t attributes = 0x20);
std::uint16_t crcOf(const std::string& data);

// Sets the modification time of a file to t.
void setModified(const std::filesystem::path& p, std::time_t t);
std::time_t modified(const std::filesystem::path& p);

// Runs build/bin/tbcrush in dir with args (TMP and MOXEN removed unless env sets them).
RunResult tbcrush(const TempDir& dir, const std::vector<std::string>& args,
                  const std::string& input = "", std::map<std::string, std::string> env = {});

// Starts build/bin/tbcrush in dir without a terminal (output and error on /dev/null, input
// from the descriptor input or else /dev/null, TMP and MOXEN removed), in a session of its own;
// with fileSizeLimit, under that RLIMIT_FSIZE. Returns its process id.
int startTbcrush(const TempDir& dir, const std::vector<std::string>& args, long fileSizeLimit = 0,
                 int input = -1);
// Waits for a started tbcrush to end: its exit code, or 128 + the signal that ended it; -1 when
// it had not ended after the given seconds (it is then killed).
int endOf(int pid, int seconds = 60);
// True when the started tbcrush has ended already (code set as endOf gives it).
bool hasEnded(int pid, int& code);
// Text-like bytes made from a fixed seed, that pack slowly enough to be interrupted.
std::string largeText(std::size_t size, unsigned seed = 42);

// What a folder holds, one line per entry in name order, sub-folders walked ("sub/name"): a
// file as "name size crc" (its CRC-16 in hex), a folder as "name/", a symbolic link as
// "name -> target".
std::string folderListing(const std::filesystem::path& dir);
// The entries of an archive in dir as `tbcrush l` lists them, one "NAME size crc" line each
// (the CRC as listed), or the listing's exit code and error when it fails.
std::string listedEntries(const TempDir& dir, const std::string& archive);

// Starts build/bin/tbcrush with args in dir under strace with straceOptions (the trace going
// to trace, which is waited for), tbcrush's standard error into errors, TMP and MOXEN
// removed; returns strace's process id (its exit code is tbcrush's), or -1 when strace is
// missing or cannot trace here.
int startUnderStrace(const TempDir& dir, const std::vector<std::string>& straceOptions,
                     const std::vector<std::string>& args, const std::filesystem::path& trace,
                     const std::filesystem::path& errors);

}  // namespace tb::testing
