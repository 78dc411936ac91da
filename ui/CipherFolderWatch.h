#pragma once
// A locked diary's cipher folder, watched beside the mounted diary: a sync tool writes the cipher
// files directly, and the mount's own notifications cover only what goes through the mount. Which
// day a cipher name is cannot be told from it, so any change there is reported as "anything may
// have changed": at once, and once more when the engine's cached attributes (about a second) have
// certainly run out, so that a file that grew is read whole.
#include "FolderWatch.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class CipherFolderWatch : public QObject {
public:
    CipherFolderWatch(const std::string& cipherFolder, std::function<void()> changed);

    bool Watching() const { return m_watch.Watching(); }

private:
    std::function<void()> m_changed;
    FolderWatch m_watch;
    QTimer m_again;
};
