#pragma once
// A child process for tests: started with extra environment (in place of inherited variables of
// the same names), a working directory and optionally a descriptor 3; ended (SIGTERM, then SIGKILL)
// if still running when the object goes.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::chrono_literals;

// `env` with each of `entries` ("NAME=value") in place of the variable of that name.
inline std::vector<std::string> WithVariables(std::vector<std::string> env,
                                              const std::vector<std::string>& entries) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (const std::string& entry : entries) {
        std::erase_if(env, [&](const std::string& e) { return nameOf(e) == nameOf(entry); });
        env.push_back(entry);
    }
    return env;
}

// A child process, ended (if still running) when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
          const std::string& cwd = {}, int fd3 = -1, const std::string& errorLog = {}) {
        // An extra variable replaces an inherited one of the same name: with both, the inherited one
        // would be the one a child's getenv finds.
        const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& extra : extraEnv) {
                replaced = replaced || nameOf(extra) == nameOf(entry);
            }
            if (!replaced) {
                env.push_back(entry);
            }
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                         errorLog.empty() ? "/dev/null" : errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (!cwd.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        }
        if (fd3 >= 0) {
            posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        }
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (running()) {
            ::kill(m_pid, SIGTERM);
            if (!waitExit(2000ms)) {
                ::kill(m_pid, SIGKILL);
                waitExit(2000ms);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    bool running() { return m_pid > 0 && !m_status && !reap(false); }
    // True once the process has ended within the time.
    bool waitExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!reap(false)) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    std::optional<int> status() const { return m_status; }

private:
    bool reap(bool block) {
        if (m_status) {
            return true;
        }
        if (m_pid <= 0) {
            return true;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, block ? 0 : WNOHANG) == m_pid) {
            m_status = status;
            return true;
        }
        return false;
    }

    pid_t m_pid = -1;
    std::optional<int> m_status;
};
