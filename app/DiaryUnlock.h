#pragma once
// The unlock step of a locked diary (a gocryptfs cipher folder): a mount that a killed program
// left is cleaned or taken over, the password is asked in the 日記の鍵 window and the diary is
// mounted at its private place; from then on the recovery files live inside it, and the mount
// goes when the object does, after the diary window has written everything.
#include "GocryptfsMount.h"

#include <memory>
#include <string>

class DiaryUnlock {
public:
    explicit DiaryUnlock(const std::string& cipherFolder);
    ~DiaryUnlock();
    DiaryUnlock(const DiaryUnlock&) = delete;
    DiaryUnlock& operator=(const DiaryUnlock&) = delete;

    // Asks and mounts; false when the person gave up or it failed (an error box has said why).
    bool Open();
    // The mounted diary: the folder the program works in.
    const std::string& Folder() const { return m_mount->MountPoint(); }
    // Unmounts (the working directory must have left the mount).
    void Close();

private:
    std::string m_cipherFolder;
    std::unique_ptr<GocryptfsMount> m_mount;
};
