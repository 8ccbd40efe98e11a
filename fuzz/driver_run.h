// What the fuzz targets that run tbcrush's driver share: a fresh folder for each input, the
// driver run in this process on a headless terminal.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archiver/driver.h"
#include "fuzz/property.h"
#include "platform/terminal.h"

namespace tb::fuzz {

// A folder of its own under the current directory, made the current directory while it lives,
// then removed with all it holds. The driver's names stay short and relative inside it.
class FreshFolder {
public:
    FreshFolder() : outer_(std::filesystem::current_path()) {
        std::string name = (outer_ / "input-XXXXXX").string();
        if (!::mkdtemp(name.data())) fail("cannot make a folder for the input");
        path_ = name;
        std::filesystem::current_path(path_);
    }
    ~FreshFolder() {
        std::error_code ignored;
        std::filesystem::current_path(outer_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& outer() const { return outer_; }

    void write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) fail("cannot write " + name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path outer_;
    std::filesystem::path path_;
};

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs tbcrush's driver with args as the program would, its picture and its streams in a
// headless terminal's model; returns its exit code, which must be one a run of these commands
// can give (0, 1 or 2: no copy back happens without w).
inline int runDriver(const std::vector<std::string>& args) {
    HeadlessTerminal terminal(std::deque<int>{}, true);
    int code = archiver::runArchiver(terminal, args);
    if (code < 0 || code > 2) fail("exit code " + std::to_string(code) + " of " + args[0]);
    return code;
}

// The environment the driver reads stays out of the runs.
inline void clearArchiverEnvironment() {
    ::unsetenv("TMP");
    ::unsetenv("MOXEN");
}

}  // namespace tb::fuzz
