#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include "picture/DecodeQueue.h"
#include "picture/PictureLoader.h"

namespace viewer {

/// Whole pictures decoded before they are shown, by path: the neighbours of the shown
/// picture, the picture named on the command line while the window is still being built, and
/// the shown picture's own full decode after its quick first paint. A picture leaves the
/// shelf when an item takes it, or when keepOnly() no longer wants it. A picture is only handed
/// out while its file is the one it was decoded from; one of a file changed since is dropped.
class PictureShelf : public QObject {
    Q_OBJECT

public:
    /// The process's shelf, a child of the application object, made on first use.
    static PictureShelf* instance();

    explicit PictureShelf(DecodeQueue* queue, QObject* parent = nullptr);
    ~PictureShelf() override;

    /// Starts decoding the whole of `path` unless it is on the shelf or on its way; one on its
    /// way at a lower priority and not started yet is moved up. With a valid `previewBox` a
    /// preview fitted inside it is made on the way as well. `expectedBytes` counts towards
    /// comingBytes() until it arrives.
    void fetch(const QString& path, int priority, qint64 expectedBytes, const QSize& previewBox = QSize());
    /// Sends for the picture a run opens with, while its window is still being built: the whole
    /// picture, and for a large JPEG the screenful it opens with (a run starts at original
    /// size, centred, or at the top of a long picture when the setting asks for that).
    void fetchForOpening(const QString& path);
    /// A quick first paint of `path` as `request` asks (a clip or a reduced size), kept until
    /// taken; for a picture that is asked for before anything could place it. `then` runs when
    /// it has come back, unless it was called off.
    void fetchFirstPaint(const QString& path, const PictureRequest& request,
                         const std::function<void()>& then = {});
    /// Puts an already decoded whole picture of `path` on the shelf.
    void put(const QString& path, Picture picture);

    /// Whether the whole picture of `path` is on the shelf or on its way.
    bool has(const QString& path) const;
    /// Hands over the whole picture of `path` when it is on the shelf.
    std::optional<Picture> take(const QString& path);
    /// Hands over the first paint of `path` when it is there.
    std::optional<Picture> takeFirstPaint(const QString& path);
    /// The whole picture of `path` now: decoded here when it has not started, else waited for.
    /// Cancelled when it was neither on the shelf nor on its way.
    Picture waitFor(const QString& path);

    /// Calls off the decodes and drops the pictures of every path but these.
    void keepOnly(const QStringList& paths);
    /// Calls off the decodes and drops the pictures of `path`: its file was just written.
    void forget(const QString& path);

    /// Bytes of the pictures on the shelf.
    qint64 heldBytes() const;
    /// Bytes expected from the decodes on their way.
    qint64 comingBytes() const;

signals:
    /// The whole picture of `path` (or why it could not be decoded) is on the shelf.
    void arrived(QString path);

private:
    struct Coming {
        DecodeQueue::Ticket ticket = 0;
        int priority = 0;
        qint64 bytes = 0;
        QSize previewBox;
    };

    void start(const QString& path, Coming coming);
    /// Drops what is held of `path` when its file changed since it was decoded.
    void dropStale(const QString& path);
    void land(const QString& path, Picture picture);

    QPointer<DecodeQueue> queue_;  // a sibling under the application, which may go first
    std::map<QString, Picture> held_;
    std::map<QString, Coming> coming_;
    std::map<QString, DecodeQueue::Ticket> firstPaintsComing_;
    std::map<QString, Picture> firstPaints_;
};

/// Whether a picture with this header is decoded on a worker thread; smaller ones (up to
/// about a full HD screen) are decoded on the spot, quicker than a round trip.
bool decodesInBackground(const Picture& header);

/// Bytes of decoded pixels `picture` holds, its preview included.
qint64 pictureBytes(const Picture& picture);

}  // namespace viewer
