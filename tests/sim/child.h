// A piece of work in a process of its own, its answer a text through a pipe:
// a crash or a sanitizer's report ends that process alone, and what it
// loads (the plug-in, the host's state) never reaches the caller's.
#ifndef TESTS_SIM_CHILD_H
#define TESTS_SIM_CHILD_H

#include <errno.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace sim {

// Forks; the child runs `work` (with its standard error into `errors` and
// its standard output to nothing, where `errors` is given), writes the text
// it answers to the pipe and ends. The child's id, and in *pipeOut the end
// to read its answer from; 0 when no process could be made.
inline pid_t StartChild(const std::function<std::string()>& work, int* pipeOut,
                        const char* errors = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (pid == 0) {
        close(fds[0]);
        if (errors && (!freopen(errors, "w", stderr) || !freopen("/dev/null", "w", stdout)))
            _exit(3);
        const std::string text = work();
        size_t off = 0;
        while (off < text.size()) {
            ssize_t w = write(fds[1], text.data() + off, text.size() - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            off += static_cast<size_t>(w);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    *pipeOut = fds[0];
    return pid;
}

// Everything a child wrote to the pipe, which is closed then.
inline std::string ReadAnswer(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

// Runs `work` in a child and waits for it: its answer, and in *status how it
// ended (waitpid's status); "" and -1 when no process could be made.
inline std::string InChild(const std::function<std::string()>& work, int* status) {
    int fd = -1;
    pid_t pid = StartChild(work, &fd);
    *status = -1;
    if (pid <= 0) return "";
    std::string text = ReadAnswer(fd);
    waitpid(pid, status, 0);
    return text;
}

} // namespace sim

#endif
