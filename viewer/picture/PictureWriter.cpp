#include "picture/PictureWriter.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

namespace {

// Short and fixed in length, so a file whose own name takes all 255 bytes can still be
// replaced; hidden, as it lives only for the length of a save.
constexpr int kTemporaryAttempts = 16;
const char* const kTemporaryPrefix = ".pictavo-save-";
constexpr int kTemporaryRandomChars = 10;

const char* const kNoPermission = "保存失败！请确认是否拥有该路径权限";
const char* const kNoTemporaryFile = "保存失败！此文件夹不允许新建临时文件，原文件未改动，请使用另存为";
const char* const kNoSpace = "保存失败！磁盘空间不足，原文件未改动";
const char* const kNameTooLong = "保存失败！文件名过长";
const char* const kChanged = "保存失败！文件已被其他程序修改，原文件未改动";
const char* const kOther = "保存失败！%1";

WriteResult failed(WriteFailure failure, int error = 0)
{
    return {failure, error};
}

QByteArray temporaryName()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(kTemporaryPrefix);
    for (int i = 0; i < kTemporaryRandomChars; ++i) {
        name.append(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    }
    return name;
}

// Creates the new file beside the target; its descriptor, or -1 with errno set.
int createTemporary(const QByteArray& folder, QByteArray* temporaryPath)
{
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        *temporaryPath = folder + '/' + temporaryName();
        const int fd = ::open(temporaryPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += written;
    }
    return true;
}

// The file a link names, so saving over it replaces that file and keeps the link.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists()) {
        return info.canonicalFilePath();
    }
    return path;
}

}  // namespace

WriteFailure failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::NoSpace;
    case ENAMETOOLONG:
        return WriteFailure::NameTooLong;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteFailure::NoPermission;
    default:
        return WriteFailure::Other;
    }
}

WriteResult writeFileReplacing(const QString& path, const QByteArray& bytes, const FileIdentity& expected)
{
    if (path.isEmpty()) {
        return failed(WriteFailure::Other, ENOENT);
    }
    const QString file = resolved(path);
    const QByteArray target = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (expected.valid() && FileIdentity::ofPath(path) != expected) {
        return failed(WriteFailure::Changed);
    }
    // Renaming over a file the user may not write would succeed; it is refused all the same.
    if (replacing && ::access(target.constData(), W_OK) != 0) {
        const int error = errno;
        return failed(failureOf(error), error);
    }
    QByteArray temporary;
    const int fd = createTemporary(folder, &temporary);
    if (fd < 0) {
        const int error = errno;
        const WriteFailure failure = failureOf(error);
        if (replacing && failure == WriteFailure::NoPermission && error != EROFS) {
            return failed(WriteFailure::NoTemporaryFile, error);
        }
        return failed(failure, error);
    }
    if (replacing) {
        ::fchmod(fd, old.st_mode & 07777);
        // Only the owner itself or root may give it away; as anyone else it stays ours.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            ::fchmod(fd, old.st_mode & 0777);
        }
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        ::unlink(temporary.constData());
        const int error = written ? closeError : writeError;
        return failed(failureOf(error), error);
    }
    // The question of whether to replace may have taken a while: one last look.
    if (expected.valid() && FileIdentity::ofPath(path) != expected) {
        ::unlink(temporary.constData());
        return failed(WriteFailure::Changed);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(failureOf(error), error);
    }
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

QString writeFailureMessage(const WriteResult& result)
{
    switch (result.failure) {
    case WriteFailure::None:
        return QString();
    case WriteFailure::NoPermission:
        return QString::fromUtf8(kNoPermission);
    case WriteFailure::NoTemporaryFile:
        return QString::fromUtf8(kNoTemporaryFile);
    case WriteFailure::NoSpace:
        return QString::fromUtf8(kNoSpace);
    case WriteFailure::NameTooLong:
        return QString::fromUtf8(kNameTooLong);
    case WriteFailure::Changed:
        return QString::fromUtf8(kChanged);
    case WriteFailure::Other:
        break;
    }
    return QString::fromUtf8(kOther).arg(QString::fromLocal8Bit(std::strerror(result.error)));
}

}  // namespace viewer
