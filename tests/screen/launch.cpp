// tb_screen_launch STATUS PID PROGRAM [ARGS...]: the screen-test harness's launcher inside the
// tmux pane. Starts the program, writes its pid to PID, waits for it and writes its exit code
// (128 + signal when a signal ended it) to STATUS, then ends with that code. The harness reads
// these files instead of asking tmux, which does not always reap a pane's process.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: tb_screen_launch STATUS PID PROGRAM [ARGS...]\n");
        return 2;
    }
    // Ctrl+C, Ctrl+\ and a hang-up are meant for the program: the launcher outlives them to
    // record how the program ended. Blocked around fork so the child starts with defaults.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("tb_screen_launch: fork");
        return 2;
    }
    if (pid == 0) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        ::execvp(argv[3], argv + 3);
        std::fprintf(stderr, "tb_screen_launch: cannot start %s: %s\n", argv[3],
                     std::strerror(errno));
        ::_exit(127);
    }
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN}) ::signal(sig, SIG_IGN);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!writeAtomically(argv[2], std::to_string(pid) + "\n"))
        std::perror("tb_screen_launch: pid file");

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("tb_screen_launch: waitpid");
            return 2;
        }
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!writeAtomically(argv[1], std::to_string(code) + "\n"))
        std::perror("tb_screen_launch: status file");
    return code;
}
