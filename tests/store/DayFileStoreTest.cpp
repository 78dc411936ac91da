/*
 * Checks DayFileStore's plain operations on a fresh temporary folder per test. Bytes must survive
 * a load, a decode and encode through TextCodec, and a save, unchanged for awkward contents. Saves
 * must replace the whole file, keep the old file's mode or take the umask's for a new one, and
 * write through a symbolic link to its target. Remove must delete the file.
 */
#include "DayFileStore.h"
#include "StoreTestSupport.h"
#include "TextCodec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the 256 byte values from 0 to 255 in order.
std::string EveryByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

struct ContentCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

class DayFileContentTest : public testing::TestWithParam<ContentCase> {
protected:
    TemporaryDirectory m_dir;
    DayFileStore m_store{m_dir.Path()};
};

// What is on disk comes back byte for byte through the text box's codec and is written back the same.
TEST_P(DayFileContentTest, LoadDecodeEncodeSaveKeepsEveryByte) {
    const std::string& bytes = GetParam().bytes;
    WriteBytes(m_dir.File("110905.txt"), bytes);

    ASSERT_TRUE(m_store.Exists("110905.txt"));
    const std::string loaded = m_store.Load("110905.txt");
    EXPECT_EQ(loaded, bytes);

    // Encode(Decode(x)) must equal x, and EncodedLength must match its size; for example, the
    // 3-byte LeadByteAtTheEnd case must come back as 3 bytes.
    const std::string encoded = TextCodec::Encode(TextCodec::Decode(loaded));
    EXPECT_EQ(encoded, bytes);
    EXPECT_EQ(TextCodec::EncodedLength(TextCodec::Decode(loaded)), bytes.size());

    m_store.Save("110905.txt", encoded);
    EXPECT_EQ(ReadBytes(m_dir.File("110905.txt")), bytes);
    // Only the day file may be left, so a save leaves no temporary file beside it.
    EXPECT_EQ(ListNames(m_dir.Path()), std::vector<std::string>{"110905.txt"});
}

// Bytes is used where a literal holds \0, because building a std::string from a char pointer stops
// at the first zero. The Ctrl-Z literal is split because "\x1Aafter" would read the following a
// and f as more hex digits of the escape.
INSTANTIATE_TEST_SUITE_P(
    Contents, DayFileContentTest,
    testing::Values(ContentCase{"ZeroByteFile", ""},
                    ContentCase{"LineOf5000BytesWithoutLineFeed", std::string(5000, 'a')},
                    ContentCase{"JapaneseLineOf5000Bytes",
                                [] {
                                    std::string s;
                                    for (int i = 0; i < 2500; ++i)
                                        s += "\x82\xA0";
                                    return s;
                                }()},
                    ContentCase{"BareLineFeeds", "one\ntwo\n\nthree\n"},
                    ContentCase{"CarriageReturnLineFeeds", "\x93\xFA\x8B\x4C\r\n\r\nline\r\n"},
                    ContentCase{"ZeroBytesInsideLines", Bytes("ab\0cd\r\n\0\0\r\nef\0")},
                    ContentCase{"CtrlZIsAnOrdinaryByte", "before\x1A"
                                                         "after\r\n\x1A"},
                    ContentCase{"LoneCarriageReturns", "a\rb\r\r\nc\r"},
                    ContentCase{"EveryByteFrom0To255", EveryByte()},
                    ContentCase{"LeadByteAtTheEnd", "\x82\xA0\x82"}),
    [](const testing::TestParamInfo<ContentCase>& info) { return info.param.name; });

class DayFileStoreTest : public testing::Test {
protected:
    TemporaryDirectory m_dir;
    DayFileStore m_store{m_dir.Path()};
};

TEST_F(DayFileStoreTest, MissingFileDoesNotExist) {
    EXPECT_FALSE(m_store.Exists("110905.txt"));
    EXPECT_TRUE(ListNames(m_dir.Path()).empty());
}

TEST_F(DayFileStoreTest, FullPathJoinsDirectoryAndName) {
    // A trailing slash on the folder is not doubled in the joined path.
    EXPECT_EQ(m_store.FullPath("110905.txt"), m_dir.Path() + "/110905.txt");
    EXPECT_EQ(DayFileStore("/tmp/").FullPath("110905.txt"), "/tmp/110905.txt");
}

// Saving empty text must create a missing file, and must cut an existing one down to zero bytes.
TEST_F(DayFileStoreTest, SavingEmptyTextCreatesAndTruncatesToZeroBytes) {
    m_store.Save("110905.txt", "");
    EXPECT_TRUE(m_store.Exists("110905.txt"));
    EXPECT_EQ(ReadBytes(m_dir.File("110905.txt")), "");

    WriteBytes(m_dir.File("110906.txt"), "old text\r\n");
    m_store.Save("110906.txt", "");
    EXPECT_EQ(ReadBytes(m_dir.File("110906.txt")), "");
    EXPECT_EQ(m_store.Load("110906.txt"), "");
}

TEST_F(DayFileStoreTest, SaveReplacesTheWholeFile) {
    WriteBytes(m_dir.File("110905.txt"), std::string(10000, 'x'));
    m_store.Save("110905.txt", "short");
    EXPECT_EQ(ReadBytes(m_dir.File("110905.txt")), "short");
    EXPECT_EQ(ListNames(m_dir.Path()), std::vector<std::string>{"110905.txt"});
}

TEST_F(DayFileStoreTest, SaveKeepsThePermissionBitsOfTheOldFile) {
    WriteBytes(m_dir.File("110905.txt"), "old");
    ASSERT_EQ(::chmod(m_dir.File("110905.txt").c_str(), 0640), 0);
    m_store.Save("110905.txt", "new");
    struct stat st {};
    ASSERT_EQ(::stat(m_dir.File("110905.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DayFileStoreTest, NewFileGetsTheModeThatTheUmaskGives) {
    // The umask is restored right after the save so that later tests in the process are not
    // affected by it.
    const mode_t old = ::umask(027);
    m_store.Save("110905.txt", "new");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(m_dir.File("110905.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DayFileStoreTest, SavingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    WriteBytes(m_dir.File("target.dat"), "old");
    ASSERT_EQ(::symlink("target.dat", m_dir.File("110905.txt").c_str()), 0);
    m_store.Save("110905.txt", "new");
    struct stat st {};
    ASSERT_EQ(::lstat(m_dir.File("110905.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(m_dir.File("target.dat")), "new");
    // The link must stay a link, and its target must be the file that gets the new bytes.
    EXPECT_EQ(ListNames(m_dir.Path()), (std::vector<std::string>{"110905.txt", "target.dat"}));
}

TEST_F(DayFileStoreTest, RemoveDeletesTheFile) {
    WriteBytes(m_dir.File("110905.txt"), "text");
    m_store.Remove("110905.txt");
    EXPECT_FALSE(m_store.Exists("110905.txt"));
}

} // namespace
