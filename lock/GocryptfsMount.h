#pragma once
// A locked diary's cipher folder mounted with gocryptfs at a private place under the user's
// runtime folder ($XDG_RUNTIME_DIR: never the home folder, never where a sync tool looks), and
// unmounted again. The password reaches gocryptfs through a pipe on its standard input: never on
// its command line, in its environment or in a file. All the cryptography is the engine's.
#include <string>
#include <vector>

class GocryptfsMount {
public:
    enum class Outcome { Mounted, WrongPassword, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string message; // why, when Failed, in Japanese
    };

    // True when `folder` is a gocryptfs cipher folder: it holds gocryptfs.conf.
    static bool IsCipherFolder(const std::string& folder);

    // The private place where `cipherFolder` is mounted: $XDG_RUNTIME_DIR/hiyomicho/NAME-HASH
    // (/run/user/UID when the variable is unset), the runtime folder being the user's own and
    // closed to others. Empty, with `error` saying why, when there is no such folder.
    static std::string MountPointFor(const std::string& cipherFolder, std::string& error);

    // `engine` is the gocryptfs program, found on PATH unless it holds a slash.
    GocryptfsMount(std::string cipherFolder, std::string mountPoint, std::string engine = "gocryptfs");
    // Unmounts what is mounted (see Unmount).
    ~GocryptfsMount();
    GocryptfsMount(const GocryptfsMount&) = delete;
    GocryptfsMount& operator=(const GocryptfsMount&) = delete;

    // Before the password is asked: a mount of this cipher folder that a killed program left is
    // unmounted (also when its engine has died); one that is still in use (another running
    // program on the same diary) is taken over, and true is returned: the diary is open already.
    // False with `error` when the place holds something else.
    enum class Leftover { None, TakenOver, Failed };
    Leftover ClearLeftover(std::string& error);

    // Makes the mount point (mode 0700) and mounts the cipher folder there with `password`.
    Result Mount(const std::string& password);

    // Unmounts, trying again for a few seconds while the mount is busy, and removes the empty
    // mount point. False when it stays mounted: something else (another program on the same diary,
    // a shell in it) still uses it, and the last one out unmounts it.
    bool Unmount();

    bool Mounted() const { return m_mounted; }
    const std::string& CipherFolder() const { return m_cipherFolder; }
    const std::string& MountPoint() const { return m_mountPoint; }

    // The command line that mounts; it never holds the password.
    std::vector<std::string> MountArguments() const;

private:
    bool IsMountedHere() const;
    bool TryUnmount(bool lazy) const;

    std::string m_cipherFolder;
    std::string m_mountPoint;
    std::string m_engine;
    bool m_mounted = false;
    bool m_takenOver = false;
};
