// Helpers of the tbimage tests: a headless terminal that keeps what the screen showed at every
// key wait and can press keys in the middle of a transfer, a drive that records its writes, a
// folder to work in, and patterned diskette contents.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/diskette.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "tests/support/program_run.h"

namespace tb::testing {

// The screen as text, 25 rows joined by '\n'.
inline std::string screenText(const Console& c) {
    std::string text;
    for (int row = 1; row <= Console::kRows; ++row) text += c.rowText(row) + "\n";
    return text;
}

// Keys from a script for the prompts; at every prompt the screen is kept, and an action may
// run first (the user changing the diskette). `pollKeys` are keys found waiting at the n-th
// look at the keyboard during a transfer (counted from 1). Every screen shown is kept too, so
// that messages shown only for a pause can be found.
class ScriptedTerminal : public HeadlessTerminal {
public:
    explicit ScriptedTerminal(std::string keys) { pushText(keys); }

    std::vector<std::string> prompts;                // the screen at each key wait
    std::map<int, std::function<void()>> beforeKey;  // run at the n-th key wait (from 1)
    std::map<int, int> pollKeys;                     // key waiting at the n-th poll

    void present() override {
        if (console().revision() == shownRevision_) return;
        shownRevision_ = console().revision();
        shown_.push_back(screenText(console()));
    }
    // True when some screen shown showed the text.
    bool shown(const std::string& text) const {
        for (const std::string& p : shown_)
            if (p.find(text) != std::string::npos) return true;
        return now().find(text) != std::string::npos;
    }
    std::string now() const { return screenText(console()); }
    // The last row of any screen shown that held the text, trimmed at both ends; empty if none.
    std::string rowWith(const std::string& text) const {
        std::string found;
        auto look = [&](const std::string& screen) {
            std::size_t at = screen.find(text);
            if (at == std::string::npos) return;
            std::size_t begin = screen.rfind('\n', at);
            begin = begin == std::string::npos ? 0 : begin + 1;
            std::string row = screen.substr(begin, screen.find('\n', at) - begin);
            row.erase(0, row.find_first_not_of(' '));
            row.erase(row.find_last_not_of(' ') + 1);
            found = row;
        };
        for (const std::string& p : shown_) look(p);
        look(now());
        return found;
    }

protected:
    int nextKey(int timeoutMs) override {
        if (timeoutMs == 0) {
            auto it = pollKeys.find(++polls_);
            // The script is for prompts only: a look at the keyboard finds just pollKeys.
            return it != pollKeys.end() ? it->second : -1;
        }
        prompts.push_back(screenText(console()));
        auto action = beforeKey.find(static_cast<int>(prompts.size()));
        if (action != beforeKey.end()) action->second();
        return HeadlessTerminal::nextKey(timeoutMs);
    }

private:
    int polls_ = 0;
    std::uint64_t shownRevision_ = ~std::uint64_t{0};
    std::vector<std::string> shown_;
};

// Passes every service to a drive, records every write with its status, and can look at the
// screen just before a read.
class RecordingDrive : public DisketteDrive {
public:
    explicit RecordingDrive(DisketteDrive& inner) : inner_(inner) {}
    struct Write {
        int track, head, count;
        std::uint8_t status;
    };
    std::vector<Write> writes;
    int resets = 0;
    int trackSideReads = 0;  // reads of more than one sector
    std::function<void(int track, int head, int count)> beforeRead;
    // A status to answer instead of reading (0: read as usual): a medium that the drive's own
    // tools cannot make, such as a bad-sector flag on a side that the probes also read, or a
    // sector that reads only on a later try.
    std::function<std::uint8_t(int track, int head, int sector, int count)> failRead;
    std::function<void(int track, int head)> beforeWrite;
    // True: the write answers success and the medium is left as it was (a write that vanished).
    std::function<bool(int track, int head)> dropWrite;

    std::uint8_t reset() override {
        ++resets;
        return inner_.reset();
    }
    std::uint8_t readSectors(int t, int h, int s, int n, std::span<std::uint8_t> b) override {
        if (beforeRead) beforeRead(t, h, n);
        if (n > 1) ++trackSideReads;
        if (failRead)
            if (std::uint8_t status = failRead(t, h, s, n)) return status;
        return inner_.readSectors(t, h, s, n, b);
    }
    std::uint8_t writeSectors(int t, int h, int s, int n,
                              std::span<const std::uint8_t> b) override {
        if (beforeWrite) beforeWrite(t, h);
        std::uint8_t status =
            dropWrite && dropWrite(t, h) ? diskstatus::Ok : inner_.writeSectors(t, h, s, n, b);
        writes.push_back({t, h, n, status});
        return status;
    }
    std::uint8_t verifySectors(int t, int h, int s, int n) override {
        return inner_.verifySectors(t, h, s, n);
    }
    // What the drive cannot reach (see DisketteDrive::formatLimit); `limit` stands in for it.
    std::string limit;
    std::string formatLimit() const override {
        return limit.empty() ? inner_.formatLimit() : limit;
    }

private:
    DisketteDrive& inner_;
};

// Makes a temporary folder the current directory for the test's life.
class InFolder {
public:
    InFolder() : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    ~InFolder() { std::filesystem::current_path(old_); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path old_;
};

// A diskette's bytes in which every sector differs from every other one.
inline std::string patternedDiskette(std::size_t bytes, unsigned seed = 0) {
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((i / 512 * 31 + i % 512 + seed) % 251);
    return data;
}

}  // namespace tb::testing
