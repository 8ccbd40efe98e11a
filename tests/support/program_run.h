// Helpers for program tests: a temporary folder that removes itself, and running a built
// program of the suite in it with a given environment, collecting its output and exit code.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tb::testing {

// Folder of the built programs (build/bin) and of the shared fixtures (build/fixtures).
std::filesystem::path binDir();
std::filesystem::path fixtureDir();

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RunResult {
    int exitCode = -1;  // exit code, or 128 + signal number
    std::string out;    // standard output
    std::string err;    // standard error
};

struct RunOptions {
    std::filesystem::path cwd;               // working directory (required)
    std::map<std::string, std::string> env;  // added to (or replacing) the environment
    std::vector<std::string> unsetEnv;       // removed from the environment
    std::string stdinText;                   // fed to standard input, then EOF
    int timeoutSeconds = 60;                 // killed (SIGKILL) after this
};

// Runs program (a path, or a name looked up in binDir()) with args; no shell involved.
// The environment always has TARNBOX_TIME_SCALE=0 and TARNBOX_SOUND=off unless env overrides.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options);

// Whole-file helpers.
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> folderNames(const std::filesystem::path& dir);

}  // namespace tb::testing
