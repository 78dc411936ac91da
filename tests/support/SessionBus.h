#pragma once
// A D-Bus session bus of one test's own, so that what the test starts on it (an input method, the
// accessibility bus) never meets the desktop's or another test's. Ended when the object goes.
#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class SessionBus {
public:
    // `env`: the variables the bus daemon runs with (those that services it starts inherit).
    SessionBus(const std::vector<std::string>& env, const std::string& cwd) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // The address comes on descriptor 3 once it listens.
        m_bus = std::make_unique<Child>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                                                 "--nopidfile", "--print-address=3"},
                                        env, cwd, fds[1]);
        ::close(fds[1]);
        pollfd poller{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&poller, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            m_address += c;
        ::close(fds[0]);
        if (!m_bus->running())
            m_address.clear();
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus did not come up.
    const std::string& address() const { return m_address; }

private:
    std::unique_ptr<Child> m_bus;
    std::string m_address;
};
