// A Storage for the browsers' tests: real archives that the real tbcrush makes from disk
// images and notes written here with fixed seeds, each archive holding <NAME>.IMG and LOGOFILE
// as a stored diskette does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "tests/support/in_folder.h"
#include "tests/support/program_run.h"

namespace tb::testing {

// The bytes of a 720 KB diskette (80 tracks, 2 sides, 9 sectors): zeros with one seeded
// random byte in five, so it packs quickly and every seed gives another image.
inline std::string diskImage(unsigned seed, std::size_t size = 737'280) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 5) bytes[i] = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Packed DOS date and time.
inline std::uint16_t dosDate(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}
inline std::uint16_t dosTime(int hour, int minute) {
    return static_cast<std::uint16_t>(hour << 11 | minute << 5);
}

// Makes `archive` (e.g. "game.lis") in the folder `storage` from the image of `seed` and the
// notes (none: an archive without LOGOFILE). The image is named after the archive's base
// name. The work happens in a folder of its own, so the Storage gets the archive only.
// Returns the image's bytes.
inline std::string makeArchive(const std::filesystem::path& storage, const std::string& archive,
                               unsigned seed, const std::string* notes) {
    TempDir work;
    const std::string base = archive.substr(0, archive.find('.'));
    const std::string image = base + ".img";
    std::string bytes = diskImage(seed);
    writeFile(work / image, bytes);
    auto word = [](const std::string& name) { return name[0] == '-' ? "./" + name : name; };
    std::vector<std::string> args{"a", word(archive), word(image)};
    if (notes) {
        writeFile(work / "logofile", *notes);
        args.push_back("logofile");
    }
    RunOptions options;
    options.cwd = work.path();
    const RunResult r = runProgram("tbcrush", args, options);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::filesystem::copy_file(work / archive, storage / archive);
    return bytes;
}

// Sets a file's DOS date and time.
inline void setDate(const std::filesystem::path& file, std::uint16_t date, std::uint16_t time) {
    EXPECT_EQ(dosfs::setDateTime(file.string(), date, time), 0) << file;
}

}  // namespace tb::testing
