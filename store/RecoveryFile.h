#pragma once
// The copy of an edited, unsaved text that a running diary keeps in its folder, so that a crash, a
// kill or a lost display loses at most the last moment's typing.
//
// Names (in the recovery place, RecoveryPlace, except the kept texts, which go to the diary folder;
// none ends in ".txt"):
//   110905.unsaved-<id>      the text of day 110905, exactly the bytes a save would write
//   .hiyomicho-<id>.lock     held locked by the running program <id> while it has a recovery file
//   110905.kept-<id>         a recovered text the person chose not to restore, kept for them
// <id> is the program's process number and six random letters or digits, so that programs on one
// folder never share a name. The lock lives in its own file because a replace by rename gives the
// recovery file a new inode at every write, and a lock on the old one would be lost. The lock file
// also says what the day file held when the text was begun (RecoveryBase), one line:
//   <day key> <size> <hash, 16 hex digits>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the day file held when the unsaved text was begun, as its size and a hash of its bytes (no
// file counts as an empty one): a restored text saved over a day file that changed since then
// must keep the newer text in a copy first.
struct RecoveryBase {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool known = false; // not known (an earlier version's file, a day file never read): never matches

    static RecoveryBase Of(const std::string& bytes);
    // Whether the day file's bytes (none: no file) are still those the text was begun on.
    bool Matches(const std::optional<std::string>& bytes) const;
    // The lock file's line for `dayKey`, and back; a line of another day or a broken one is unknown.
    std::string Line(const std::string& dayKey) const;
    static RecoveryBase Parse(const std::string& line, const std::string& dayKey);
};

namespace RecoveryName {

struct Parts {
    std::string dayKey;
    std::string instanceId;
};

std::string Recovery(const std::string& dayKey, const std::string& instanceId);
std::string Lock(const std::string& instanceId);
std::string Kept(const std::string& dayKey, const std::string& instanceId);
// True for every name that claims to be a recovery file, well formed or not.
bool LooksLikeRecovery(const std::string& name);
// The parts of a well-formed recovery file name (a real day in the key, a proper id).
std::optional<Parts> Parse(const std::string& name);
std::string NewInstanceId();

} // namespace RecoveryName

// The running program's own recovery file. Not thread-safe: one thread at a time uses it. Failures
// never throw; they leave things as they were (the text stays in the window, and Save reports).
class RecoveryFile {
public:
    explicit RecoveryFile(std::string directory, std::string instanceId = RecoveryName::NewInstanceId());
    ~RecoveryFile(); // releases the lock, removes nothing
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    const std::string& InstanceId() const { return m_instanceId; }
    // The day key of the file on disk, or empty when there is none.
    const std::string& DayKey() const { return m_dayKey; }

    // Replaces the file atomically with `bytes` for `dayKey` (a file for another day goes once the
    // new one is in place). False when the disk refused.
    // `base`: what the day file held when the text was begun.
    bool Write(const std::string& dayKey, const std::string& bytes, const RecoveryBase& base = {});
    // Removes the file, and the lock file with it.
    void Remove();
    // Takes `name` (a left recovery file whose owner's lock the caller holds) as this program's own.
    bool Adopt(const std::string& name, const std::string& dayKey, const RecoveryBase& base = {});

private:
    bool HoldLock();
    // Notes `base` in the lock file, before the recovery file it belongs to is put in place.
    void NoteBase(const std::string& dayKey, const RecoveryBase& base);
    // The file for `dayKey` has just been put in place.
    void PutInPlace(const std::string& dayKey);
    std::string Path(const std::string& name) const;

    std::string m_directory;
    std::string m_instanceId;
    std::string m_dayKey;
    int m_lockFd = -1;
};

// Lock of a program that has ended, taken so that no other program handles its files meanwhile.
// When it goes and the program has no recovery file left, its lock file goes too.
class OwnerLock;

// A recovery file left by a program that no longer runs, found at start.
struct LeftRecovery {
    enum class Problem { None, NotAFile, Unreadable, BadName };

    std::string name;
    std::string dayKey;     // empty for a bad name
    std::string instanceId; // empty for a bad name
    std::time_t modified = 0;
    Problem problem = Problem::None;
    RecoveryBase base;                    // as its owner's lock file says
    std::shared_ptr<OwnerLock> ownerLock; // null for a bad name
};

// The left recovery files in `directory`, newest first; those whose problem is None can be read.
// Files of a program that still runs are not listed.
std::vector<LeftRecovery> FindLeftRecoveries(const std::string& directory);

// The bytes of a left recovery file; nullopt when it cannot be read.
std::optional<std::string> ReadLeftRecovery(const std::string& directory, const LeftRecovery& left);

// Moves a left recovery file to its kept name in `keepIn` (its own directory when empty; a number is
// added should that name exist); the name given, or empty when the move failed.
std::string KeepLeftRecovery(const std::string& directory, const LeftRecovery& left,
                             const std::string& keepIn = {});
