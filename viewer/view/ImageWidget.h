#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "picture/DecodeQueue.h"
#include "picture/PictureLoader.h"

/// Draws one picture fitted and centred inside itself: the thumbnail of a list row, and of
/// the aerial view, where it also shades what lies outside the visible part and lets the user
/// move that part by clicking or dragging.
///
/// It keeps only a copy scaled to what it draws (made again when it grows), never the full
/// picture; its geometry still follows the picture's own size.
class ImageWidget : public QWidget {
    Q_OBJECT

public:
    /// How a picture set by path is read.
    enum class Decoding {
        AtOnce,        // here and now
        InBackground,  // on the thumbnail thread once the widget is first drawn; a widget never
                       // drawn (scrolled away, its column hidden) costs no decode
    };

    explicit ImageWidget(QWidget* parent = nullptr);
    ~ImageWidget() override;

    /// Shows `image` (the widget keeps no full-size copy); a null image shows the error picture.
    void setImage(const QImage& image, bool showRectangle);
    /// Shows the picture at `path`, read through the picture loader; one that cannot be read
    /// (missing, undecodable, over the pixel budget) shows the error picture. In the
    /// background, nothing is drawn until it arrives.
    void setImagePath(const QString& path, bool showRectangle, Decoding decoding = Decoding::AtOnce);
    /// Whether a picture set in the background is still on its way.
    bool isLoading() const { return awaiting_; }

    /// The picture's own size, or (-1, -1) without a picture.
    QSize imageSize() const;
    /// How the last picture set by path was read.
    viewer::PictureStatus status() const { return status_; }

    /// The visible part (x, y, width, height in widget pixels) and the ratios of visible to
    /// picture size; ignored unless the rectangle is shown.
    void setViewRect(double x, double y, double width, double height, double sx, double sy);

    QRectF viewRect() const { return viewRect_; }
    /// Where the picture lies inside the widget, as of the last setViewRect.
    QRect thumbnailRect() const { return QRect(thumbOrigin_, thumbSize_); }
    /// The rectangle's unclipped size in widget pixels.
    QSize rectanglePixelSize() const { return rectSize_; }
    /// Bytes of picture data held, for checking that no full-size copy is kept.
    qint64 heldBytes() const;

signals:
    /// The rectangle moved: the picture is to move by these fractions of its width and height.
    void sig_moveImage(double dx, double dy);
    /// A picture set in the background arrived, decoded or not.
    void sig_loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool hasPicture() const { return pictureSize_.isValid() && !pictureSize_.isEmpty(); }
    QRect fittedRect() const;
    QSize drawTarget() const;
    void ensureDrawn();
    void sendForPicture(const QSize& target);
    void pictureArrived(viewer::Picture picture);
    void cancelDecode();
    // A click reports its move even when the rectangle stays; a drag only when it moves.
    enum class MoveReport { Always, OnlyWhenMoved };
    void moveRectangleTo(const QPoint& start, MoveReport report = MoveReport::Always);

    QString path_;        // source when set by path: decoded again at a new size
    QImage keptSource_;   // source when set by image: at most kMaxKeptSide on its long side
    QSize pictureSize_;   // the picture's own size; invalid without one
    viewer::PictureStatus status_ = viewer::PictureStatus::Missing;
    QImage drawn_;        // what is drawn: the scaled picture or the scaled error picture
    bool background_ = false;  // the path is decoded on the thumbnail thread
    bool awaiting_ = false;    // set in the background and not decoded yet
    viewer::DecodeQueue::Ticket decode_ = 0;

    bool showRectangle_ = false;
    QRectF viewRect_;
    QPoint dragAnchor_;
    bool anchored_ = false;
    QPoint thumbOrigin_;
    QSize thumbSize_{0, 0};
    QSize rectSize_{0, 0};
};
