#pragma once
// The entries of one folder that the kernel reports as created, removed, renamed in or out, or
// written and closed, handed over on the UI thread a batch at a time. The folder is watched, not
// the files in it: sync tools and editors replace a file by renaming a new one over it, which a
// watch on the old file would miss.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

class FolderWatch : public QObject {
public:
    // `lost`: the kernel dropped events, or the folder itself went; anything may have changed.
    using Handler = std::function<void(const std::vector<std::string>& names, bool lost)>;

    FolderWatch(const std::string& directory, Handler handler);
    ~FolderWatch() override;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False when the folder cannot be watched (no inotify, too many watches): nothing is reported.
    bool Watching() const { return m_fd >= 0; }

private:
    void Read();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Handler m_handler;
};
