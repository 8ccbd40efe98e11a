// What the TARNBOX screen tests share: starting TARNBOX in tmux so that its exit code is
// always known, and reading that exit code.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {

// Launch options that run the TARNBOX binary in the Storage folder under /bin/sh, which writes
// the exit code to codeFile. tmux does not always collect the exit status of a pane's program
// (now and then it leaves it a zombie); a shell waiting for its child always does.
inline LaunchOptions tarnboxIn(const std::filesystem::path& storage,
                               const std::filesystem::path& codeFile,
                               const std::string& tarnbox = (testing::binDir() / "tarnbox").string()) {
    return LaunchOptions("/bin/sh", storage,
                         {"-c", "\"$0\"; echo $? > \"$1\"", tarnbox, codeFile.string()});
}

// TARNBOX's exit code once it has ended, or nullopt when it has not ended within 10 seconds.
inline std::optional<int> exitCodeOf(const std::filesystem::path& codeFile) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::string text = testing::readFile(codeFile);
        if (!text.empty() && text.back() == '\n') return std::stoi(text);
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace tb::screen
