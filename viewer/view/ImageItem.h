#pragma once

#include <memory>

#include <QGraphicsObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include "view/PictureLoader.h"

class MenuBarForm;
class QGraphicsView;
class QMovie;

/// One shown picture: a still pixmap or an animation, centred on the item's origin. It
/// places and scales itself for the window (fitted or original size, long pictures
/// top-aligned), keeps part of itself in view when dragged, and opens the context menu.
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

    /// The still picture as stored (upright), null for an animation or a released picture.
    const QPixmap& pixmap() const { return pixmap_; }
    QMovie* movie() const { return movie_.get(); }
    /// The context menu, made on the first right click; null before.
    MenuBarForm* menu() const;
    /// The picture's upright size before the item's rotation: pixmap, else current frame.
    QSize pictureSize() const;

    /// Loads `path` again (the folder walk moved the record to it, or a save rewrote it).
    void reloadFrom(const QString& path);
    /// Loads the record's own path again.
    void reloadRecord();
    /// Shows an already decoded still picture from `path`; the one way still pictures enter an
    /// item, so decoding can happen elsewhere (another thread, a smaller first pass).
    void showPicture(viewer::Picture picture, const QString& path);

    /// The picture as shown (pixmap or current frame), upright and fitted inside `box`.
    /// Kept for the next call with the same box, so showing the item again costs no scaling.
    QImage preview(const QSize& box);

    /// Bytes of decoded pixels the item holds: picture and preview.
    qint64 pictureBytes() const;
    /// What the picture at `path` will take once decoded, as far as its header tells; 0 when
    /// it does not.
    static qint64 expectedBytes(const QString& path);
    /// Whether the picture is in memory (false after releasePicture()).
    bool holdsPicture() const { return !pixmap_.isNull() || movie_; }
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
    bool startAnimation(const QString& path);
    void showErrorPicture(const QString& path);
    void setPixmap(QPixmap pixmap);
    void frameChanged();
    void openMenu(const QPoint& globalPos);
    /// The scene rectangle the viewport shows.
    QRectF visibleSceneRect() const;
    /// The picture's size as shown, turned with the item's rotation; never 0 on an axis.
    QSizeF turnedSize() const;

    int id_;
    QPointer<QGraphicsView> view_;
    QString sourcePath_;
    Content content_ = Content::ErrorPicture;
    QPixmap pixmap_;
    std::unique_ptr<QMovie> movie_;
    QSize frameSize_;  // the animation's current frame size, as last laid out
    QImage preview_;   // of the still picture, for previewBox_
    QSize previewBox_;
    QPointer<MenuBarForm> menu_;  // owned; a child of the view, which may go first
    bool fitMode_ = false;
    double fitScale_ = 0.0;
};
