// Helpers of tbcrush's program tests.
#include "tests/archiver/tbcrush_program_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <span>
#include <sstream>
#include <thread>

#include "archiver/engine/archive_format.h"

namespace tb::testing {

namespace {
// Runs tbcrush as a child process and takes archives apart or builds them byte by byte. The reader
// and the header builder share one layout: a size byte, a sum byte, then the counted body with its
// numbers low byte first, so a change to one needs the same change in the other. A run is either
// waited for as a whole or started in the background, which hands back a process id. Such an id
// has to be passed to hasEnded or endOf until one of them reports the end, and is spent after
// that.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
// Appends the low byte first, so 0x6000 in two bytes becomes 00 60.
void put(std::string& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

// Steps from header to header by the sizes they state. The size byte h leaves out itself and the
// sum byte, so data starts at h + 2: a five-letter name with a CRC gives h = 27 and data at offset
// 29.
std::vector<ArchiveEntry> archiveEntries(const std::string& bytes, bool* endsWithMark) {
    std::vector<ArchiveEntry> out;
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != 0) {
        ArchiveEntry e;
        std::size_t h = static_cast<std::uint8_t>(bytes[at]);
        // A header that runs past the end stops the walk; the entries read so far are still
        // returned, and endsWithMark becomes false.
        if (at + h + 2 > bytes.size()) break;
        e.headerOffset = at;
        e.method = bytes.substr(at + 2, 5);
        e.packedSize = le(bytes, at + 7, 4);
        e.fileSize = le(bytes, at + 11, 4);
        e.time = static_cast<std::uint16_t>(le(bytes, at + 15, 2));
        e.date = static_cast<std::uint16_t>(le(bytes, at + 17, 2));
        e.attributes = static_cast<std::uint16_t>(le(bytes, at + 19, 2));
        std::size_t n = static_cast<std::uint8_t>(bytes[at + 21]);
        e.name = bytes.substr(at + 22, n);
        // The CRC comes straight after the name, so its place moves with the name's length.
        e.crc = static_cast<std::uint16_t>(le(bytes, at + 22 + n, 2));
        e.dataOffset = at + h + 2;
        e.data = bytes.substr(e.dataOffset, e.packedSize);
        at = e.dataOffset + e.packedSize;
        out.push_back(e);
    }
    // True only if the walk stopped on the very last byte and that byte is zero. The size test
    // comes first, so nothing is read when the walk ended at or beyond the end.
    if (endsWithMark) *endsWithMark = at + 1 == bytes.size() && bytes[at] == 0;
    return out;
}

std::uint16_t crcOf(const std::string& data) {
    return engine::crc16(
        0, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::string entryHeader(const std::string& method, const std::string& name,
                        std::uint32_t packedSize, std::uint32_t fileSize, std::uint16_t crc,
                        std::uint16_t attributes, bool withCrc) {
    // The body is put together first because the two bytes in front of it, its length and its sum,
    // are computed from it.
    std::string body = method;
    put(body, packedSize, 4);
    put(body, fileSize, 4);
    put(body, 0x6000, 2);                       // 12:00:00
    put(body, (20u << 9) | (1u << 5) | 1u, 2);  // 2000-01-01
    put(body, attributes, 2);
    body += static_cast<char>(name.size());
    body += name;
    if (withCrc) put(body, crc, 2);
    // The sum is kept in 8 bits and wraps at 256. Each char goes through an unsigned type so that
    // bytes from 0x80 up are not added as negative numbers.
    std::uint8_t sum = 0;
    for (char c : body) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    std::string header;
    // The length has to fit one byte. With the CRC field the body is 22 bytes plus the name, so a
    // name may have at most 233 bytes.
    header += static_cast<char>(body.size());
    header += static_cast<char>(sum);
    return header + body;
}

std::string storedEntry(const std::string& name, const std::string& data,
                        std::uint16_t attributes) {
    auto size = static_cast<std::uint32_t>(data.size());
    return entryHeader("-lh0-", name, size, size, crcOf(data), attributes) + data;
}

void setModified(const std::filesystem::path& p, std::time_t t) {
    utimbuf times{t, t};
    ::utime(p.c_str(), &times);
}

std::time_t modified(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtime;
}

RunResult tbcrush(const TempDir& dir, const std::vector<std::string>& args,
                  const std::string& input, std::map<std::string, std::string> env) {
    RunOptions options;
    options.cwd = dir.path();
    options.stdinText = input;
    options.env = std::move(env);
    // Unset unless the test gives a value, so that the settings of whoever runs the tests do not
    // change the result. The lookup uses options.env because env has been moved from.
    for (const char* name : {"TMP", "MOXEN"})
        if (!options.env.count(name)) options.unsetEnv.push_back(name);
    return runProgram("tbcrush", args, options);
}

namespace {

// Starts words[0] with the other words as its arguments in dir, in a session of its own,
// without a terminal: input from the descriptor input (or /dev/null), output on /dev/null,
// errors into the file errors (or /dev/null), TMP and MOXEN removed, under the file size limit
// when one is given. Returns its process id.
int startIn(const TempDir& dir, std::vector<std::string> words, int input,
            const std::filesystem::path& errors, long fileSizeLimit) {
    // The pointers lead into words, which is this function's own copy and must stay unchanged
    // until execv. The list is built before the fork and ends with the null pointer execv needs.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        int null = ::open("/dev/null", O_RDWR);
        // Opened before the chdir below, so a relative errors path is taken from the test's own
        // folder, not from dir.
        int err =
            errors.empty() ? null : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(input >= 0 ? input : null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        if (fileSizeLimit > 0) {
            rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // _exit ends the child without running the test program's exit handlers or flushing its
        // copied output buffers. 126 and 127 follow the shell's codes for a command that could not
        // be run.
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::unsetenv("TMP");
        ::unsetenv("MOXEN");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

int startTbcrush(const TempDir& dir, const std::vector<std::string>& args, long fileSizeLimit,
                 int input) {
    std::vector<std::string> words{(binDir() / "tbcrush").string()};
    words.insert(words.end(), args.begin(), args.end());
    return startIn(dir, words, input, {}, fileSizeLimit);
}

// Does not wait. When it returns true the process has been reaped, so a later call for the same
// pid returns false and leaves code alone.
bool hasEnded(int pid, int& code) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return false;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// Polls every 2 ms. With 0 seconds the loop is not entered and the process is killed at once,
// which actWhen in the safety tests relies on.
int endOf(int pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int code = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (hasEnded(pid, code)) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

std::string largeText(std::size_t size, unsigned seed) {
    // The standard fixes the numbers mt19937 yields for a seed, so a size and seed give the same
    // text on every run.
    std::mt19937 gen(seed);
    const char* words[] = {"diskette ", "archive ", "sector ",  "track ",
                           "notes ",    "image ",   "storage ", "restore "};
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        s += words[gen() % 8];
        if (gen() % 11 == 0) s += std::to_string(gen() % 100000) + "\n";
    }
    s.resize(size);
    return s;
}

namespace {

void listInto(const std::filesystem::path& dir, const std::string& prefix, std::string& out) {
    for (const std::string& name : folderNames(dir)) {
        const std::filesystem::path p = dir / name;
        // Asked before is_directory, which follows links: a link to its own folder would otherwise
        // be walked without end.
        if (std::filesystem::is_symlink(p)) {
            out += prefix + name + " -> " + std::filesystem::read_symlink(p).string() + "\n";
        } else if (std::filesystem::is_directory(p)) {
            out += prefix + name + "/\n";
            listInto(p, prefix + name + "/", out);
        } else {
            const std::string bytes = readFile(p);
            char crc[8];
            std::snprintf(crc, sizeof crc, "%04X", crcOf(bytes));
            out += prefix + name + " " + std::to_string(bytes.size()) + " " + crc + "\n";
        }
    }
}

}  // namespace

std::string folderListing(const std::filesystem::path& dir) {
    std::string out;
    listInto(dir, "", out);
    return out;
}

std::string listedEntries(const TempDir& dir, const std::string& archive) {
    RunResult r = tbcrush(dir, {"l", archive});
    if (r.exitCode != 0) return "exit " + std::to_string(r.exitCode) + ": " + r.err;
    std::istringstream lines(r.out);
    std::string line, out;
    int rules = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("------------")) {
            ++rules;
            continue;
        }
        // Entry rows stand between the first and the second rule line; the heading before and the
        // totals after are passed over.
        if (rules != 1) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() >= 9) out += w[0] + " " + w[1] + " " + w.back() + "\n";
    }
    return out;
}

int startUnderStrace(const TempDir& dir, const std::vector<std::string>& straceOptions,
                     const std::vector<std::string>& args, const std::filesystem::path& trace,
                     const std::filesystem::path& errors) {
    const std::string strace = "/usr/bin/strace";
    RunOptions options;
    options.cwd = dir.path();
    // Being installed is not enough, since tracing may be forbidden, for instance in a container.
    // A trial run on "true" settles it before the real start.
    if (!std::filesystem::exists(strace) ||
        runProgram(strace, {"-o", "/dev/null", "true"}, options).exitCode != 0)
        return -1;
    std::vector<std::string> all{strace, "-o", trace.string()};
    all.insert(all.end(), straceOptions.begin(), straceOptions.end());
    all.push_back((binDir() / "tbcrush").string());
    all.insert(all.end(), args.begin(), args.end());
    return startIn(dir, all, -1, errors, 0);
}

}  // namespace tb::testing
