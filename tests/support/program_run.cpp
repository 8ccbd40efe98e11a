// Running built programs for black-box tests.
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// Runs a program as a child process with its three standard streams on pipes, and gives tests
// throwaway folders and whole-file helpers to set up and check such runs. A run builds the
// environment and argument arrays first, then forks. The parent feeds input and gathers both
// outputs in one poll loop, and reaps the child only after that loop ends.
extern char** environ;

namespace tb::testing {

std::filesystem::path binDir() { return TB_TEST_BIN_DIR; }
std::filesystem::path fixtureDir() { return TB_TEST_FIXTURE_DIR; }

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a buffer of its own
    // that it may change.
    std::string templ = (std::filesystem::temp_directory_path() / "tarnbox-test-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything writable again so read-only fixtures can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A folder gets its owner bits before increment() opens it, so the walk can go down into
        // one that was unreadable.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

namespace {

// Later layers win: the inherited variables, the two defaults, options.env, then unsetEnv. With
// TARNBOX_SOUND=on in env the program sees "on"; named in unsetEnv as well, it sees no such
// variable.
std::vector<std::string> buildEnvironment(const RunOptions& o) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        // Only the first '=' splits, so "A=b=c" gives the name A and the value "b=c".
        auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    env["TARNBOX_TIME_SCALE"] = "0";
    env["TARNBOX_SOUND"] = "off";
    for (const auto& [k, v] : o.env) env[k] = v;
    for (const auto& k : o.unsetEnv) env.erase(k);
    std::vector<std::string> out;
    for (const auto& [k, v] : env) out.push_back(k + "=" + v);
    return out;
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
    std::string path =
        program.find('/') == std::string::npos ? (binDir() / program).string() : program;
    int in[2], out[2], err[2];
    if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe failed");
    // argv and envp hold bare pointers into path, args and envStrings, so these must stay
    // unchanged until the child has called execve.
    std::vector<std::string> envStrings = buildEnvironment(options);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setsid();                  // no controlling terminal: the programs see none
        ::signal(SIGPIPE, SIG_DFL);  // as a program started from a shell has it
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // If the child kept its copy of in[1], its standard input would never reach end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        // _exit skips the exit handlers and stream buffers copied from the test process. 126 means
        // the folder could not be entered, 127 that the program could not be started.
        if (::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Feed stdin and collect both outputs without deadlock.
    std::size_t fed = 0;
    int inFd = in[1];
    // With no input the pipe is closed at once, so the program's first read finds end of file.
    // From here on, -1 marks the input as closed.
    if (options.stdinText.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
        // A program that ends before it has read all of its input makes the write fail with
        // EPIPE, which ends the feeding; without this the signal would end the test process.
        ::signal(SIGPIPE, SIG_IGN);
    }
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    bool outOpen = true, errOpen = true;
    // The loop ends when both outputs reach end of file, not when the process exits.
    while (outOpen || errOpen) {
        // Closed pipes are left out, so a slot has no fixed meaning and the descriptor itself is
        // compared below.
        pollfd fds[3];
        nfds_t n = 0;
        if (outOpen) fds[n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[n++] = {err[0], POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        // The 200 ms limit lets the deadline be checked even while the program is silent.
        int r = ::poll(fds, n, 200);
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (r <= 0) continue;
        for (nfds_t i = 0; i < n; ++i) {
            // A hang-up without data counts too: the read then returns 0 and closes that side.
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                ssize_t w =
                    ::write(inFd, options.stdinText.data() + fed, options.stdinText.size() - fed);
                if (w > 0) fed += static_cast<std::size_t>(w);
                // A write may take only part: if 65536 of 100000 bytes go, the next one starts at
                // 65536 with 34464 left. Closing after the last byte gives the program its end of
                // file.
                if (w < 0 || fed == options.stdinText.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buf[65536];
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            bool isOut = fds[i].fd == out[0];
            if (got <= 0) {
                (isOut ? outOpen : errOpen) = false;
            } else {
                (isOut ? result.out : result.err).append(buf, static_cast<std::size_t>(got));
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run killed at the deadline reports 128 + 9 = 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A file that cannot be opened gives an empty string, as an empty file does.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Binary mode keeps "\r\n" as given. Old content is replaced, but the folder must already exist.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folderNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorting is by byte value, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tb::testing
