/*
 * Fills a FileIdentity from stat or fstat. An empty path, a negative descriptor or a failed call
 * returns the default, whose size of -1 marks it invalid.
 */
#include "picture/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace viewer {
namespace {

FileIdentity fromStat(const struct stat& st)
{
    FileIdentity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    // Seconds and nanoseconds are joined; for example, 2 s and 5 ns give 2000000005.
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

}  // namespace

FileIdentity FileIdentity::ofPath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return fromStat(st);
}

FileIdentity FileIdentity::ofDescriptor(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    return fromStat(st);
}

}  // namespace viewer
