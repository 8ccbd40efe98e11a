// The command runner: splits the suite's command lines at blanks, runs "del" itself and starts
// every other program with fork/exec, never through a POSIX shell.
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/dosfs.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace tb {

namespace {

constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

// A message about a command, where the user sees it: into the screen at the cursor when there
// is a terminal (as the DOS interpreter wrote it), else to standard error.
void report(Terminal* terminal, const std::string& message) {
    const std::string line = message + "\n";
    if (terminal) {
        terminal->writeStream(2, line);
        return;
    }
    ssize_t ignored = ::write(2, line.data(), line.size());
    (void)ignored;
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program a command names: beside the running executable, then on PATH. A name with a
// '/' is a path and taken as it is. Empty when there is none.
std::string locateProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const std::string own = executableDirectory();
    if (!own.empty() && isExecutableFile(own + "/" + name)) return own + "/" + name;
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : kDefaultPath;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = end > start ? path.substr(start, end - start) : ".";
        if (isExecutableFile(dir + "/" + name)) return dir + "/" + name;
        start = end + 1;
    }
    return {};
}

// Waits for the child to end. A terminating signal that arrives meanwhile is passed on to the
// child, once, and the wait goes on: the child ends on its own way out (its terminal restored,
// its work files removed) before this program ends on its own. The wait looks at the flag at
// least every 50 ms, so a signal that comes just before a blocking wait is not held until the
// child ends by itself.
void waitForChild(pid_t pid, int& status) {
    bool passedOn = false;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return;
        if (r < 0 && errno != EINTR) return;
        if (!passedOn && terminationRequested()) {
            ::kill(pid, terminationSignal());
            passedOn = true;
        }
        timespec slice{0, 50'000'000};
        ::nanosleep(&slice, nullptr);  // ends early on a signal
    }
}

// Whose program a child is: one of the suite's, whose screen its caller draws again, or the
// user's own command.
enum class Child { Suite, Users };

// This environment, with kRunByCallerVariable set for the suite's programs and taken out for a
// user's own command (a program of the suite run from there is the user's, run by hand).
std::vector<std::string> childEnvironment(Child child) {
    const std::string prefix = std::string(kRunByCallerVariable) + "=";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!std::string_view(*e).starts_with(prefix)) env.emplace_back(*e);
    if (child == Child::Suite) env.push_back(prefix + "1");
    return env;
}

// Starts the program with these arguments and waits for it, the terminal handed over.
// Returns its exit code (128 + signal when killed), or -1 when it could not be started.
int startAndWait(Terminal* terminal, const std::string& program,
                 const std::vector<std::string>& args, Child child) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Made before the fork: the child only execs.
    std::vector<std::string> envStrings = childEnvironment(child);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report_pipe[2];
    if (::pipe2(report_pipe, O_CLOEXEC) != 0) {
        report(terminal, "cannot start " + program + ": " + std::strerror(errno));
        return -1;
    }
    if (terminal) terminal->suspend();
    int execError = 0;
    int status = 0;
    {
        IgnoreInterrupts guard;  // a Ctrl+C meant for the child cannot end us
        const pid_t pid = ::fork();
        if (pid == 0) {
            struct sigaction dflt {};
            dflt.sa_handler = SIG_DFL;
            sigemptyset(&dflt.sa_mask);
            ::sigaction(SIGINT, &dflt, nullptr);
            ::sigaction(SIGQUIT, &dflt, nullptr);
            ::sigaction(SIGPIPE, &dflt, nullptr);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::close(report_pipe[0]);
            ::execve(program.c_str(), argv.data(), envp.data());
            const int err = errno;
            ssize_t ignored = ::write(report_pipe[1], &err, sizeof err);
            (void)ignored;
            ::_exit(127);
        }
        ::close(report_pipe[1]);
        if (pid < 0) {
            execError = errno;
        } else {
            ssize_t n;
            do {
                n = ::read(report_pipe[0], &execError, sizeof execError);
            } while (n < 0 && errno == EINTR);
            if (n != static_cast<ssize_t>(sizeof execError)) execError = 0;
            waitForChild(pid, status);
        }
        ::close(report_pipe[0]);
    }
    if (terminal) terminal->resume();
    // A signal passed on to the child ends this program too, on its own way out.
    endOnTermination();
    if (execError) {
        report(terminal, "cannot start " + program + ": " + std::strerror(execError));
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Deletes what matches; each file that could not be deleted is named in failures (if given).
// Every regular file whose name is a DOS name that matches goes, each under its own spelling:
// also names that differ from another only by case, which searches leave out, so that
// "del *.img" leaves no image behind.
int deleteFiles(std::string_view pattern, std::vector<std::string>* failures) {
    const auto cut = pattern.find_last_of("\\/");
    const std::string dir(cut == std::string_view::npos ? std::string_view()
                                                        : pattern.substr(0, cut + 1));
    const std::string_view namePattern =
        cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    // Collect first, delete afterwards: the scan works on a snapshot of the directory.
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::directory_iterator end;
    for (auto it =
             std::filesystem::directory_iterator(dir.empty() ? "." : dosfs::hostPath(dir), ec);
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A DOS name as it stands: valid, and the 8.3 cut leaves it whole.
        if (!dosfs::validName(name) || dosfs::mapComponent(name).size() != name.size()) continue;
        std::error_code typeError;
        if (!dosfs::matchPattern(name, namePattern) || !it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    if (ec && failures) {
        // An unreadable folder leaves its matches in place: say so rather than succeed.
        failures->push_back((dir.empty() ? std::string(".") : dir) + ": " + ec.message());
    }
    int deleted = 0;
    for (const auto& name : names) {
        const int err = dosfs::remove(dir + name);
        if (err == 0) {
            ++deleted;
        } else if (failures) {
            failures->push_back(dir + name + ": " + std::strerror(err));
        }
    }
    return deleted;
}

bool isDel(const std::string& word) {
    return word.size() == 3 && (word[0] | 0x20) == 'd' && (word[1] | 0x20) == 'e' &&
           (word[2] | 0x20) == 'l';
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::string executableDirectory() {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    const auto slash = buf.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

int deleteMatching(std::string_view pattern) { return deleteFiles(pattern, nullptr); }

int runCommandLine(Terminal* terminal, std::string_view line) {
    endOnTermination();  // once a signal has come, nothing further is started
    const std::vector<std::string> words = splitCommandLine(line);
    if (words.empty()) return 0;
    if (isDel(words[0])) {
        if (words.size() < 2) {
            report(terminal, "del: a file name or pattern is needed");
            return 1;
        }
        std::vector<std::string> failures;
        for (std::size_t k = 1; k < words.size(); ++k) deleteFiles(words[k], &failures);
        for (const auto& f : failures) report(terminal, "del: cannot delete " + f);
        return failures.empty() ? 0 : 1;
    }
    const std::string program = locateProgram(words[0]);
    if (program.empty()) {
        report(terminal, words[0] + ": no such program beside this one or on PATH");
        return -1;
    }
    std::vector<std::string> args = words;
    args[0] = program;
    return startAndWait(terminal, program, args, Child::Suite);
}

int runUserCommand(Terminal* terminal, std::string_view line) {
    endOnTermination();
    if (splitCommandLine(line).empty()) return 0;
    const char* env = std::getenv("SHELL");
    const std::string shell = (env && *env) ? env : "/bin/sh";
    return startAndWait(terminal, shell, {shell, "-c", std::string(line)}, Child::Users);
}

}  // namespace tb
