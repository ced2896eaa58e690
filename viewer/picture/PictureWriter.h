#pragma once

#include <QByteArray>
#include <QString>

#include "picture/FileIdentity.h"

namespace viewer {

/// Why a file could not be written.
enum class WriteFailure {
    None,
    NoPermission,     // the file, or the folder for a new file, may not be written
    NoTemporaryFile,  // the folder refuses the file a replacement is written to first
    NoSpace,          // the disk, a quota or the file size limit is full
    NameTooLong,
    Changed,          // the file is no longer the one the caller expected
    Other,
};

struct WriteResult {
    WriteFailure failure = WriteFailure::None;
    int error = 0;  // the system's error number, when there was one
    bool ok() const { return failure == WriteFailure::None; }
};

/// Writes `bytes` as the file `path` names (through a link, to the file it points at): into a
/// new file beside it, flushed to disk, then renamed over it, so the old file stays whole until
/// the new one is complete. Nothing is ever written into the old file itself. A replaced file
/// keeps its permissions. With a valid `expected`, the file must still be that one; otherwise
/// nothing is written (Changed). The old
/// file is as it was whenever the result is not ok.
WriteResult writeFileReplacing(const QString& path, const QByteArray& bytes,
                               const FileIdentity& expected = FileIdentity());

/// The failure a system error number stands for.
WriteFailure failureOf(int error);

/// The user's message for `failure` (empty for None).
QString writeFailureMessage(const WriteResult& result);

}  // namespace viewer
