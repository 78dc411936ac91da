/*
 * Builds file-error exceptions whose text comes from a per-cause template with the file name put
 * in place of %1. The constructor gives that text to std::runtime_error. TooLarge and OutOfMemory
 * set a private message that replaces it. ErrorMessage returns that message when set, and
 * otherwise rebuilds the template text.
 */
#include "FileException.h"

#include <cerrno>
#include <utility>

namespace {

// The error box's texts, worded after the two that users meet most (access denied, sharing
// violation), which stand exactly as users know them.
const char* MessageTemplate(CFileException::Cause cause) {
    switch (cause) {
    case CFileException::none:
        return "%1 へのアクセス中にエラーが発生しました。";
    case CFileException::genericException:
        return "%1 へのアクセス中に原因不明のエラーが発生しました。";
    case CFileException::fileNotFound:
        return "%1 が見つかりませんでした。";
    case CFileException::badPath:
        return "%1 の全体または一部が無効です。";
    case CFileException::tooManyOpenFiles:
        return "開いているファイルが多すぎるため、%1 を開けません。";
    case CFileException::accessDenied:
        return "%1 へのアクセスは拒否されました。";
    case CFileException::invalidFile:
        return "%1 へのアクセスに無効なファイル ハンドルが使われました。";
    case CFileException::removeCurrentDir:
        return "%1 は現在のディレクトリのため削除できません。";
    case CFileException::directoryFull:
        return "ディレクトリがいっぱいのため、%1 を作成できません。";
    case CFileException::badSeek:
        return "%1 のシーク中にエラーが発生しました。";
    case CFileException::hardIO:
        return "%1 へのアクセス中にハードウェア I/O エラーが発生しました。";
    case CFileException::sharingViolation:
        return "%1 へのアクセス中に共有違反が発生しました。";
    case CFileException::lockViolation:
        return "%1 のロック中に違反が発生しました。";
    case CFileException::diskFull:
        return "%1 へのアクセス中にディスクがいっぱいになりました。";
    case CFileException::endOfFile:
        return "%1 の終わりを越えてアクセスしようとしました。";
    }
    // Reached only for a value outside the enum, such as an integer cast to Cause.
    return "%1 へのアクセス中にエラーが発生しました。";
}

std::string FormatMessage(CFileException::Cause cause, const std::string& fileName) {
    std::string text = MessageTemplate(cause);
    // Only the first %1 is replaced; a template without %1 is returned unchanged.
    const std::string::size_type at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, fileName);
    return text;
}

} // namespace

// The base class is built before the members, so FormatMessage reads fileName before m_strFileName
// moves it away.
CFileException::CFileException(Cause cause, long osError, std::string fileName)
    : std::runtime_error(FormatMessage(cause, fileName)), m_cause(cause), m_lOsError(osError),
      m_strFileName(std::move(fileName)) {}

CFileException::Cause CFileException::CauseFromErrno(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
        return sharingViolation;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case ENOENT:
        return fileNotFound;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    default:
        return genericException;
    }
}

CFileException CFileException::TooLarge(const std::string& fileName, long long size) {
    // what() keeps the invalidFile template text; only ErrorMessage returns the override set
    // below.
    CFileException e(invalidFile, EFBIG, fileName);
    // A size of 3000000 puts "3000000" between the file name and " byte".
    e.m_strMessage = fileName + " は " + std::to_string(size) +
                     " byte あり、日記の一日としては大きすぎるため開きません。ファイルには手を付けません。";
    return e;
}

CFileException CFileException::OutOfMemory(const std::string& fileName) {
    CFileException e(genericException, ENOMEM, fileName);
    e.m_strMessage = fileName + " を読むためのメモリーが足りません。";
    return e;
}

std::string CFileException::ErrorMessage() const {
    // An empty override means neither factory set one, so the cause's template text is built
    // again.
    return m_strMessage.empty() ? FormatMessage(m_cause, m_strFileName) : m_strMessage;
}
