#include "EngineRun.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

int RunEngine(const std::vector<std::string>& argv, const std::string& input, std::chrono::seconds limit,
              std::string* output) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return -1;
    }
    int out[2] = {-1, -1};
    if (output != nullptr && ::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (const int fd : {in[0], in[1], out[0], out[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec: the parent has threads. None of the
        // program's descriptors (the display's connection, open day files) go to the engine, which
        // outlives the program as a daemon.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1] >= 0 ? out[1] : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::execvp(args[0], args.data());
        ::_exit(kEngineNotFound);
    }
    ::close(in[0]);
    if (out[1] >= 0) {
        ::close(out[1]);
    }
    // The engine may have ended before it read anything: that must not end the program.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
    const timespec now{0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    if (out[0] >= 0) {
        // Only for programs that end by themselves (no daemon keeps the pipe open).
        char buffer[4096];
        for (ssize_t n = 0; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                break;
            }
            output->append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
