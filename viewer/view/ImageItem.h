#pragma once

#include <memory>
#include <optional>

#include <QColorSpace>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include "picture/DecodeQueue.h"
#include "picture/FileIdentity.h"
#include "picture/PictureLoader.h"
#include "view/ItemMenu.h"

class QGraphicsView;
class QMovie;

/// One shown picture: a still pixmap or an animation, centred on the item's origin. It
/// places and scales itself for the window (fitted or original size, long pictures
/// top-aligned), keeps part of itself in view when dragged, and opens the context menu.
///
/// A large still picture arrives in steps: its header gives the item its size at once, a quick
/// first paint (the visible part at full resolution, or the whole at a reduced size) is drawn
/// as soon as it is decoded, and the whole picture replaces it when its decode on a worker
/// thread is done; the geometry never changes on the way. Smaller pictures, and pictures
/// already decoded ahead (PictureShelf), are shown whole at once.
class ImageItem : public QGraphicsObject {
    Q_OBJECT

public:
    /// What the item shows.
    enum class Content {
        Picture,      // the person's still picture
        Animation,    // the person's animated picture
        ErrorPicture, // the file could not be read (missing, undecodable, over the budget)
        Placeholder,  // the record stands for a file that did not exist when it was added
    };

    /// Loads the picture of record `id` of the browser manager, shown through `view`.
    ImageItem(int id, QGraphicsView* view, QGraphicsItem* parent = nullptr);
    ~ImageItem() override;

    int id() const { return id_; }
    Content content() const { return content_; }
    /// Nothing of the person's is shown, so nothing may be saved or shared from it.
    bool isBad() const { return content_ == Content::ErrorPicture || content_ == Content::Placeholder; }
    bool isAnimated() const { return content_ == Content::Animation; }
    bool fitMode() const { return fitMode_; }
    double fitScale() const { return fitScale_; }
    /// The file the item was loaded from.
    QString sourcePath() const { return sourcePath_; }
    /// Which file sourcePath() named when what the item shows was read from it.
    viewer::FileIdentity fileIdentity() const { return identity_; }
    /// Whether the file at sourcePath() changed (or came or went) since it was read.
    bool isStale() const;

    /// The still picture as drawn (upright): the whole picture, or only its first paint until
    /// hasFullResolution(); null for an animation, a released picture or before any paint.
    const QPixmap& pixmap() const { return pixmap_; }
    /// Whether pixmap() is the whole picture pixel for pixel.
    bool hasFullResolution() const { return whole_; }
    /// Whether the whole picture is still on its way.
    bool isLoading() const { return awaitingWhole_; }
    /// Makes pixmap() the whole picture, waiting for its decode (or decoding it here when it
    /// has not started). Zoom, original size, dragging and saving need every pixel.
    void ensureFullResolution();
    /// The format the picture was read in, and the colours its file declares (invalid: none).
    QByteArray format() const { return format_; }
    QColorSpace colourSpace() const { return colourSpace_; }
    /// The whole decoded picture, to keep when the item moves on to another file; none while
    /// only its first paint is there.
    std::optional<viewer::Picture> wholePicture() const;
    QMovie* movie() const { return movie_.get(); }
    /// How the context menu is made; without a factory a right click opens nothing.
    void setMenuFactory(ItemMenuFactory factory) { menuFactory_ = std::move(factory); }
    /// The context menu, made on the first right click; null before.
    QWidget* menu() const;
    /// The picture's upright size before the item's rotation: pixmap, else current frame.
    QSize pictureSize() const;

    /// Loads `path` again (the folder walk moved the record to it, or a save rewrote it).
    void reloadFrom(const QString& path);
    /// Loads the record's own path again.
    void reloadRecord();
    /// Shows an already decoded still picture from `path`, whole or only part of it (a first
    /// paint); the one way still pictures enter an item.
    void showPicture(viewer::Picture picture, const QString& path);

    /// The picture as shown (pixmap or current frame), upright and fitted inside `box`.
    /// Kept for the next call with the same box, so showing the item again costs no scaling.
    QImage preview(const QSize& box);

    /// Bytes of decoded pixels the item holds: picture and preview.
    qint64 pictureBytes() const;
    /// What the picture at `path` will take once decoded, as far as its header tells; 0 when
    /// it does not.
    static qint64 expectedBytes(const QString& path);
    /// Whether the picture is in memory or on its way (false after releasePicture()).
    bool holdsPicture() const { return !pixmap_.isNull() || movie_ || awaitingWhole_; }
    /// Drops the decoded still picture and its preview to save memory; ensurePicture()
    /// brings them back.
    void releasePicture();
    void ensurePicture();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void sig_full();
    void sig_setTop();
    void sig_add();
    void sig_share();
    void sig_saveImage();
    void sig_saveAsImage(QString path);
    void sig_aerialView(QString scaling, bool show);
    /// The whole picture replaced the first paint (or turned out unreadable).
    void sig_fullResolution();

public slots:
    /// Places and scales the item for a viewport of `nwidth` x `nheight`: fitted when the fit
    /// mode is on, else at original size. `oneImage` keeps the stored fit mode (`dest` is then
    /// ignored); otherwise `dest` becomes the fit mode.
    void slot_setQGraphicsViewWH(bool dest, int nwidth, int nheight, bool oneImage);
    void slot_setQGraphicsViewWH(bool dest, int nwidth, int nheight);
    /// Pulls the picture back so that at least a strip of it stays in view.
    void slot_moveItem();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void load(const QString& path);
    /// Shows what the header tells (the size) and sends for the pixels.
    void awaitWhole(const QString& path, const viewer::Picture& header);
    void sendForWhole();
    void wholeArrived(const QString& path);
    /// Sends for the first paint that suits how the item is placed.
    void sendForFirstPaint();
    void showFirstPaint(viewer::Picture picture);
    /// The size the picture is drawn at when fitted, in device pixels.
    QSize shownPixels() const;
    /// The part of the picture the view shows, in picture pixels.
    QRectF shownPart() const;
    bool coversWhatIsShown(const viewer::Picture& first) const;
    /// The part of the picture worth decoding first at original size: around what the view
    /// shows, a screenful at least.
    QRect firstPaintClip() const;
    void cancelFirstPaint();
    bool startAnimation(const QString& path);
    void showErrorPicture(const QString& path);
    void setPixmap(QPixmap pixmap, const QSize& pictureSize, const QRect& region);
    void frameChanged();
    void openMenu(const QPoint& globalPos);
    /// The scene rectangle the viewport shows.
    QRectF visibleSceneRect() const;
    /// The picture's size as shown, turned with the item's rotation; never 0 on an axis.
    QSizeF turnedSize() const;

    int id_;
    QPointer<QGraphicsView> view_;
    QString sourcePath_;
    viewer::FileIdentity identity_;
    Content content_ = Content::ErrorPicture;
    QPixmap pixmap_;
    QSize pictureSize_;  // upright, of the whole still picture, known before its pixels
    QRect region_;       // the part of the picture pixmap_ shows
    bool whole_ = false;          // pixmap_ is the whole picture at full resolution
    bool awaitingWhole_ = false;  // the whole picture is on its way
    viewer::DecodeQueue::Ticket firstPaint_ = 0;
    QByteArray format_;
    QColorSpace colourSpace_;
    std::unique_ptr<QMovie> movie_;
    QSize frameSize_;  // the animation's current frame size, as last laid out
    QImage preview_;   // of the still picture, for previewBox_
    QSize previewBox_;
    ItemMenuFactory menuFactory_;
    QPointer<QWidget> menu_;  // owned; a child of the view, which may go first
    bool fitMode_ = false;
    double fitScale_ = 0.0;
};
