// A fresh temporary folder as the current directory for the object's life, for code whose names
// are relative to the current folder (the Storage, the editor's files). The folder before is
// current again afterwards, and the temporary one is removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/program_run.h"

namespace tb::testing {

class InFolder {
public:
    InFolder() : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    ~InFolder() { std::filesystem::current_path(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    const TempDir& dir() const { return dir_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;  // made before the folder is changed, removed after it is changed back
    std::filesystem::path before_;
};

}  // namespace tb::testing
