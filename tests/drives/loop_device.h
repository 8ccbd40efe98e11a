// Loop devices for the tests of the block-device drive: a file attached to a free loop device
// with losetup (as root), detached again by the destructor. A kernel block device like a USB
// floppy drive, so the drive code meets the real kernel's answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tb::testing {

// Why loop devices cannot be made on this machine ("needs root", "losetup is missing", what
// losetup said), or empty when they can. Tries once, with a small file of its own.
std::string loopDevicesProblem();

// Tests that need loop devices: skipped, with the reason, where none can be made.
class LoopDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
};

class LoopDevice {
public:
    // Attaches the file to a free loop device, read-only when asked; throws
    // std::runtime_error with losetup's message when that fails.
    LoopDevice(const std::filesystem::path& file, bool readOnly);
    ~LoopDevice();  // detaches, when attached
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& path() const { return device_; }
    // Detaches the file: the device node stays, with no medium behind it.
    void detach();
    // Attaches a file to this same device again (the user changing the diskette).
    void attach(const std::filesystem::path& file, bool readOnly);

private:
    std::string device_;
    bool attached_ = false;
};

}  // namespace tb::testing
