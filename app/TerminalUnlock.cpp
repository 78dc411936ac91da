/*
 * Unlocks a gocryptfs diary without a window. It finds the mount point and reuses a mount that was
 * left behind. Otherwise it reads one password per try from standard input and mounts. A terminal
 * gets three tries and other input one; each password is overwritten with zeros after its try.
 */
#include "TerminalUnlock.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kTerminalTries = 3;

// One line from standard input; on a terminal with a prompt on stderr and without echo. False at
// the end of the input.
bool ReadPassword(std::string& password) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::cerr << "日記の鍵 (パスワード): " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Echo is off but ECHONL is on, so the Enter key still moves to a new line.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    password.clear();
    bool got = false;
    // Reads one byte at a time, so nothing past the newline is taken from standard input.
    for (char c = 0; ::read(STDIN_FILENO, &c, 1) == 1;) {
        got = true;
        if (c == '\n') {
            break;
        }
        password += c;
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    // An empty line still counts as read; the caller turns it down as a missing password.
    return got;
}

} // namespace

std::unique_ptr<GocryptfsMount> UnlockOnTerminal(const std::string& cipherFolder, std::string& error) {
    const std::string mountPoint = GocryptfsMount::MountPointFor(cipherFolder, error);
    if (mountPoint.empty()) {
        return nullptr;
    }
    auto mount = std::make_unique<GocryptfsMount>(cipherFolder, mountPoint);
    switch (mount->ClearLeftover(error)) {
    // A mount left behind is used as it is, without asking for a password.
    case GocryptfsMount::Leftover::TakenOver:
        return mount;
    case GocryptfsMount::Leftover::Failed:
        return nullptr;
    case GocryptfsMount::Leftover::None:
        break;
    }
    const int tries = ::isatty(STDIN_FILENO) != 0 ? kTerminalTries : 1;
    for (int attempt = 0; attempt < tries; ++attempt) {
        std::string password;
        if (!ReadPassword(password) || password.empty()) {
            error = "パスワードがありません: " + cipherFolder;
            return nullptr;
        }
        const GocryptfsMount::Result result = mount->Mount(password);
        std::fill(password.begin(), password.end(), '\0');
        if (result.outcome == GocryptfsMount::Outcome::Mounted) {
            return mount;
        }
        if (result.outcome == GocryptfsMount::Outcome::Failed) {
            error = result.message;
            return nullptr;
        }
        // For a wrong password the message is printed before each further try; after the last try
        // it stays in `error` for the caller.
        error = "パスワードが違います: " + cipherFolder;
        if (attempt + 1 < tries) {
            std::cerr << "hiyomicho: " << error << std::endl;
        }
    }
    return nullptr;
}
