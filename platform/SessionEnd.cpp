/*
 * Turns SIGTERM, SIGHUP and the session manager's commit request into one EndSession() call on the
 * event loop: the signal handler writes a byte to one end of a socket pair, and a notifier on the
 * other end reads it and ends the dialogs.
 */
#include "SessionEnd.h"

#include "CDialog.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool g_ending = false;
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop picks the byte up.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}
} // namespace

bool SessionEnding() {
    return g_ending;
}

void EndSession() {
    // Set first, so that the closing work the dialogs run sees SessionEnding() as true.
    g_ending = true;
    CDialog::EndAllForSessionEnd();
}

void WatchForSessionEnd() {
    // A second call, or a failed socketpair, leaves things as they are, and no signal handler is
    // installed then.
    if (g_signalPipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        EndSession();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager&) { EndSession(); });
}
