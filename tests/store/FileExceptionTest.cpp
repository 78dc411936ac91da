/*
 * Tests CFileException in three ways. It checks how errno values map to a Cause. It checks the
 * Japanese message built for each cause with the file name filled in. It also checks that the
 * cause, OS error and name passed to the constructor are kept in its public members.
 */
#include "FileException.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>

namespace {

struct ErrnoCase {
    int err;
    CFileException::Cause cause;
};

TEST(FileExceptionTest, CausesFromErrno) {
    // Several errno values share one cause. EIO, EINVAL and 0 have no cause of their own and fall
    // back to genericException. Where EWOULDBLOCK equals EAGAIN, the same value is simply checked
    // twice.
    for (const ErrnoCase& c :
         {ErrnoCase{EACCES, CFileException::accessDenied}, ErrnoCase{EPERM, CFileException::accessDenied},
          ErrnoCase{EROFS, CFileException::accessDenied}, ErrnoCase{EISDIR, CFileException::accessDenied},
          ErrnoCase{EWOULDBLOCK, CFileException::sharingViolation},
          ErrnoCase{EAGAIN, CFileException::sharingViolation}, ErrnoCase{ENOSPC, CFileException::diskFull},
          ErrnoCase{EDQUOT, CFileException::diskFull}, ErrnoCase{ENOENT, CFileException::fileNotFound},
          ErrnoCase{EMFILE, CFileException::tooManyOpenFiles},
          ErrnoCase{ENFILE, CFileException::tooManyOpenFiles},
          ErrnoCase{EIO, CFileException::genericException},
          ErrnoCase{EINVAL, CFileException::genericException},
          ErrnoCase{0, CFileException::genericException}}) {
        EXPECT_EQ(CFileException::CauseFromErrno(c.err), c.cause) << "errno " << c.err;
    }
}

struct MessageCase {
    CFileException::Cause cause;
    const char* message;
};

TEST(FileExceptionTest, MessagesNameTheFile) {
    for (const MessageCase& c : {
             MessageCase{CFileException::accessDenied, "110905.txt へのアクセスは拒否されました。"},
             MessageCase{CFileException::sharingViolation,
                         "110905.txt へのアクセス中に共有違反が発生しました。"},
             MessageCase{CFileException::fileNotFound, "110905.txt が見つかりませんでした。"},
             MessageCase{CFileException::diskFull,
                         "110905.txt へのアクセス中にディスクがいっぱいになりました。"},
             MessageCase{CFileException::tooManyOpenFiles,
                         "開いているファイルが多すぎるため、110905.txt を開けません。"},
             MessageCase{CFileException::genericException,
                         "110905.txt へのアクセス中に原因不明のエラーが発生しました。"},
         }) {
        // The OS error is 0 in every case, so the expected message depends only on the cause and
        // the file name.
        const CFileException e(c.cause, 0, "110905.txt");
        EXPECT_EQ(e.ErrorMessage(), c.message);
        // what() must return the same text as ErrorMessage.
        EXPECT_STREQ(e.what(), c.message);
    }
}

TEST(FileExceptionTest, EveryCauseHasItsOwnMessageWithTheFileName) {
    std::set<std::string> seen;
    // Walks every integer from none to endOfFile, so the check assumes the causes form one
    // unbroken range.
    for (int cause = CFileException::none; cause <= CFileException::endOfFile; ++cause) {
        const CFileException e(static_cast<CFileException::Cause>(cause), 0, "/home/u/110905.txt");
        const std::string message = e.ErrorMessage();
        EXPECT_NE(message.find("/home/u/110905.txt"), std::string::npos) << message;
        // A leftover "%1" would mean the file name was never substituted into that cause's
        // template.
        EXPECT_EQ(message.find("%1"), std::string::npos) << message;
        // insert returns false as its second value when the text is already in the set, so two
        // causes sharing a message fail here.
        EXPECT_TRUE(seen.insert(message).second) << "same text as another cause: " << message;
    }
}

TEST(FileExceptionTest, KeepsCauseErrorAndName) {
    // The three arguments must come back unchanged from m_cause, m_lOsError and m_strFileName.
    const CFileException e(CFileException::diskFull, ENOSPC, "/d/110905.txt");
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_EQ(e.m_lOsError, ENOSPC);
    EXPECT_EQ(e.m_strFileName, "/d/110905.txt");
}

} // namespace
