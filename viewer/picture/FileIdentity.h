#pragma once

#include <QString>
#include <QtGlobal>

namespace viewer {

/// Which file a path named when it was looked at: a decoded picture, a refused one or a save
/// is only trusted while the file still has the same identity (another program may have
/// replaced, edited or truncated it since).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;  // modification time in nanoseconds since the epoch

    /// Whether it names a file that was there when it was taken.
    bool valid() const { return size >= 0; }

    /// The identity of the file `path` names now; invalid when there is none (links are
    /// followed, as opening the path would).
    static FileIdentity ofPath(const QString& path);
    /// The identity of the open file `fd`; invalid on error.
    static FileIdentity ofDescriptor(int fd);

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size
            && a.modifiedNs == b.modifiedNs;
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};

}  // namespace viewer
