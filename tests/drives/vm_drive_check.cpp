// Runs one capture or restore of tbimage's library on a real drive (drive A or B as the
// environment names them, /dev/fd0 and /dev/fd1 by default) with a script of keys, inside the
// virtual machine of the floppy test, and prints what the host-side script checks: the exit
// code, the messages the screen showed, how often each service answered each status, and which
// way the kernel lets a program drive its floppy controller.
//
//   tb_vm_drive_check capture a|b <archive> [keys]
//   tb_vm_drive_check restore a|b <archive> <copies> [keys]
//   tb_vm_drive_check pattern <bytes> <seed>     (a diskette's contents on standard output)
//   tb_vm_drive_check geometry <bytes>           (the geometry of an image that size, or none)
//
// Keys are typed at the prompts, one character each: "e" Enter, "x" Esc (default "e").
#include <fcntl.h>
#include <linux/fd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "diskimage/geometry.h"
#include "diskimage/transfer.h"
#include "platform/diskette.h"
#include "platform/shell.h"
#include "tests/diskimage/support.h"

namespace {

using namespace tb;

// Counts the statuses of every service it passes on.
class CountingDrive : public DisketteDrive {
public:
    explicit CountingDrive(DisketteDrive& inner) : inner_(inner) {}
    std::map<std::string, std::map<int, int>> counts;  // service -> status -> times

    std::uint8_t reset() override { return count("reset", inner_.reset()); }
    std::uint8_t readSectors(int t, int h, int s, int n, std::span<std::uint8_t> b) override {
        return count(n == 1 ? "read sector" : "read track side", inner_.readSectors(t, h, s, n, b));
    }
    std::uint8_t writeSectors(int t, int h, int s, int n,
                              std::span<const std::uint8_t> b) override {
        return count("write track side", inner_.writeSectors(t, h, s, n, b));
    }
    std::uint8_t verifySectors(int t, int h, int s, int n) override {
        return count("verify", inner_.verifySectors(t, h, s, n));
    }
    std::string formatLimit() const override { return inner_.formatLimit(); }

private:
    std::uint8_t count(const std::string& service, std::uint8_t status) {
        ++counts[service][status];
        return status;
    }
    DisketteDrive& inner_;
};

// Whether the kernel runs raw controller commands: a sense-drive-status command, which moves
// nothing, is either carried out or refused as not supported.
std::string floppyPath(const std::string& device) {
    // Raw commands need the device open for writing.
    int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string("unknown (") + std::strerror(errno) + ")";
    floppy_raw_cmd raw{};
    raw.cmd[0] = 0x04;  // sense drive status
    raw.cmd[1] = 0;
    raw.cmd_count = 2;
    int rc = ::ioctl(fd, FDRAWCMD, &raw);
    int err = errno;
    ::close(fd);
    if (rc == 0) return "FDRAWCMD";
    if (err == EOPNOTSUPP)
        return "plain reads and writes in the driver's geometry (FDRAWCMD: EOPNOTSUPP)";
    return std::string("FDRAWCMD refused: ") + std::strerror(err);
}

// The format the floppy driver holds for the diskette in the device (it detects one at the
// first read), as "80 tracks, 2 heads, 18 sectors"; empty for a device that is no floppy.
std::string driverFormat(const std::string& device) {
    // Past the page cache, as the drive reads: a cached read asks for more than one sector.
    int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_DIRECT | O_CLOEXEC);
    if (fd < 0) return {};
    ::ioctl(fd, FDFLUSH);
    alignas(4096) static char sector[4096];
    // The driver may fail the first read of a diskette while it tries its formats in turn.
    for (int tries = 0; tries < 3 && ::pread(fd, sector, 512, 0) != 512; ++tries) {
    }
    floppy_struct params{};
    const bool known = ::ioctl(fd, FDGETPRM, &params) == 0;
    ::close(fd);
    if (!known) return {};
    return std::to_string(params.track) + " tracks, " + std::to_string(params.head) + " heads, " +
           std::to_string(params.sect) + " sectors";
}

// Keeps the probes' findings as the screen showed them last ("80 " after "MAX_Tracks : ").
class WatchingTerminal : public testing::ScriptedTerminal {
public:
    using ScriptedTerminal::ScriptedTerminal;
    std::map<std::string, std::string> probes;

    void present() override {
        ScriptedTerminal::present();
        const std::string screen = now();
        for (const char* label :
             {"MAX_Tracks : ", "MAX_Sectors: ", "Disk Tracks : ", "Disk Sectors: "}) {
            std::size_t at = screen.find(label);
            if (at != std::string::npos) probes[label] = screen.substr(at + std::strlen(label), 3);
        }
    }
};

std::string keysFrom(const char* script) {
    std::string keys;
    for (const char* p = script; *p; ++p) keys += *p == 'x' ? '\x1b' : '\r';
    return keys;
}

int run(int argc, char** argv) {
    const std::string mode = argv[1];
    if (mode == "pattern" && argc == 4) {
        std::string data =
            testing::patternedDiskette(std::strtoul(argv[2], nullptr, 10),
                                       static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
        return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
    }
    if (mode == "geometry" && argc == 3) {
        auto g = diskimage::geometryForImageSize(std::strtoull(argv[2], nullptr, 10));
        std::printf("%s\n", g ? g->text.c_str() : "none");
        return 0;
    }
    const bool capture = mode == "capture" && (argc == 4 || argc == 5);
    const bool restore = mode == "restore" && (argc == 5 || argc == 6);
    if (!capture && !restore) {
        std::fprintf(stderr, "usage: see the head of vm_drive_check.cpp\n");
        return 2;
    }
    const int drive = argv[2][0] == 'b' ? 1 : 0;
    const char* keys = argc == (capture ? 5 : 6) ? argv[argc - 1] : "e";
    std::printf("path: %s\n", floppyPath(drivePath(drive)).c_str());

    const std::string detected = driverFormat(drivePath(drive));
    if (!detected.empty()) std::printf("driver detected: %s\n", detected.c_str());

    WatchingTerminal terminal(keysFrom(keys));
    std::unique_ptr<DisketteDrive> real = openDrive(drive);
    CountingDrive counted(*real);
    int code = capture ? diskimage::runCapture(terminal, counted, {drive, argv[3]}, runCommandLine)
                       : diskimage::runRestore(terminal, counted,
                                               {argv[3], drive, std::atoi(argv[4]),
                                                diskimage::verifyFromEnvironment()});
    std::printf("exit: %d\n", code);
    const std::string after = driverFormat(drivePath(drive));
    if (!after.empty()) std::printf("driver format after: %s\n", after.c_str());
    for (const char* text :
         {"No Disk in Drive", "No Disk In Drive", "Disk write protected", "Copy Complete",
          "Copy Completed with", "Too many errors", "Operation abort", "Target Disk insufficient",
          "Bad Disk", "Disk Reset failed"})
        if (terminal.shown(text)) std::printf("shown: %s\n", text);
    // The rows of the reports, in plain ASCII (frame characters dropped).
    for (const char* text : {"Copy Completed with", " lost "}) {
        if (!terminal.shown(text)) continue;
        std::string row;
        for (char c : terminal.rowWith(text))
            if (c >= ' ' && c < 0x7F && !(c == ' ' && (row.empty() || row.back() == ' '))) row += c;
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::printf("row: %s\n", row.c_str());
    }
    // What tbimage wrote on standard error, which the headless screen took in.
    std::size_t from = 0;
    const std::string screen = terminal.now();
    while ((from = screen.find("tbimage: ", from)) != std::string::npos) {
        // A line longer than a row goes on in the next rows: the rows that are full belong to it.
        std::size_t end = screen.find('\n', from);
        std::string line = screen.substr(from, end - from);
        while (end != std::string::npos && line.size() % 80 == 0 && line.back() != ' ') {
            const std::size_t next = screen.find('\n', end + 1);
            line += screen.substr(end + 1, next - end - 1);
            end = next;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("stderr: %s\n", line.c_str());
        from = end;
    }
    for (const auto& [label, line] : terminal.probes)
        std::printf("probe: %s%s\n", label.c_str(), line.c_str());
    for (const auto& [service, statuses] : counted.counts) {
        std::printf("statuses: %s:", service.c_str());
        for (const auto& [status, times] : statuses) std::printf(" 0x%02X x%d", status, times);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: see the head of vm_drive_check.cpp\n");
        return 2;
    }
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::printf("exception: %s\n", e.what());
        return 1;
    }
}
