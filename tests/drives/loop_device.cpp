// Loop devices through losetup: attach to a free device, detach, attach to the same device.
#include "tests/drives/loop_device.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/program_run.h"

namespace tb::testing {

namespace {

// Drives the losetup program to give tests a real block device backed by a file. Each attach or
// detach is one losetup run, and a failed run becomes an exception. A LoopDevice keeps its device
// path across detach, so another file can be attached to the same node, and the fixture skips its
// tests when a trial attach fails.
std::string losetupPath() {
    for (const char* p : {"/usr/sbin/losetup", "/sbin/losetup", "/usr/bin/losetup"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// Runs losetup; its standard output, trailing newline removed. Throws with its message when
// it fails.
std::string losetup(const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = std::filesystem::temp_directory_path();
    options.timeoutSeconds = 20;
    RunResult r = runProgram(losetupPath(), args, options);
    if (r.exitCode != 0) {
        // Standard error is preferred; standard output serves when it is empty.
        std::string message = r.err.empty() ? r.out : r.err;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        throw std::runtime_error("losetup failed (exit code " + std::to_string(r.exitCode) +
                                 "): " + message);
    }
    while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r.out;
}

std::vector<std::string> attachArgs(bool readOnly) {
    return readOnly ? std::vector<std::string>{"--read-only"} : std::vector<std::string>{};
}

}  // namespace

std::string loopDevicesProblem() {
    if (::geteuid() != 0) return "loop devices need root";
    if (losetupPath().empty()) return "losetup is missing (util-linux)";
    try {
        // Declared before the probe so that the device is detached before its folder is removed.
        TempDir dir;
        writeFile(dir / "probe.img", std::string(1024, '\0'));
        LoopDevice probe(dir / "probe.img", false);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void LoopDeviceTest::SetUp() {
    // Static, so the trial runs once per process and later tests reuse its answer.
    static const std::string problem = loopDevicesProblem();
    if (!problem.empty())
        GTEST_SKIP() << "loop devices cannot be made here, so the drives were not tried on a "
                        "block device: "
                     << problem;
}

LoopDevice::LoopDevice(const std::filesystem::path& file, bool readOnly) {
    std::vector<std::string> args = attachArgs(readOnly);
    args.insert(args.end(), {"--find", "--show", file.string()});
    // With --show, losetup prints the device that --find picked, and that output becomes the path.
    device_ = losetup(args);
    attached_ = true;
}

LoopDevice::~LoopDevice() {
    try {
        // An exception leaving a destructor would end the test program.
        detach();
    } catch (const std::exception&) {
        // Nothing more to do: the device stays attached until the next detach or reboot.
    }
}

void LoopDevice::detach() {
    if (!attached_) return;
    losetup({"--detach", device_});
    // Reached only on success, so after a failed detach the next call tries again.
    attached_ = false;
}

void LoopDevice::attach(const std::filesystem::path& file, bool readOnly) {
    // The device must be free before it can take another file.
    detach();
    std::vector<std::string> args = attachArgs(readOnly);
    args.insert(args.end(), {device_, file.string()});
    losetup(args);
    attached_ = true;
}

}  // namespace tb::testing
