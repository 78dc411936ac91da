/*
 * Watches one directory through a non-blocking inotify descriptor. A QSocketNotifier on the owning
 * thread calls Read when the descriptor is readable. Read drains every queued event and hands the
 * names and a lost flag to the handler in one call. When any setup step fails, m_fd stays -1 and
 * there is no notifier, so the handler is never called.
 */
#include "FolderWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

FolderWatch::FolderWatch(const std::string& directory, Handler handler) : m_handler(std::move(handler)) {
    // Non-blocking so the drain loop in Read ends with EAGAIN instead of waiting; close-on-exec
    // keeps child processes from inheriting the descriptor.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    // IN_ONLYDIR makes inotify_add_watch fail when the path is not a directory.
    constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                    IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(m_fd, directory.c_str(), kMask) < 0) {
        ::close(m_fd);
        // Reset so that Watching() reports false and the destructor does not close the descriptor
        // a second time.
        m_fd = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatch::Read);
}

FolderWatch::~FolderWatch() {
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void FolderWatch::Read() {
    std::vector<std::string> names;
    bool lost = false;
    // Room for at least 16 events with the longest names, aligned so each event header can be read
    // in place.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of zero or any error other than EINTR, EAGAIN included once the queue is empty,
        // ends the drain.
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Overflow, removal or move of the folder, or the watch's removal, each means events
            // may be gone, so only the flag is set.
            if ((event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                lost = true;
            } else if (event->len > 0) {
                names.emplace_back(event->name);
            }
            // Each record is a fixed header plus `len` bytes of padded name, so the next one
            // starts right after that.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // The handler is called once per drain, only with something to say; a name may appear several
    // times.
    if ((!names.empty() || lost) && m_handler) {
        m_handler(names, lost);
    }
}
