#pragma once

#include <memory>
#include <vector>

#include <QFileSystemWatcher>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "view/ItemCache.h"
#include "view/ItemMenu.h"

class AerialViewForm;
class GraphicsScene;
class GraphicsView;
class ImageItem;

namespace viewer {
class FolderListing;
struct Picture;
class PictureShelf;
}

namespace Ui {
class ImageShowForm;
}

/// The picture page: shows one picture of the browser manager's table through the view,
/// keeps one item per picture, and carries out what a person does with it: zoom, rotate,
/// fit or original size, previous/next (through the table, or through the picture's folder
/// when only one picture is open), save, save as, remove, share and open its folder. What it
/// reports goes out as signals; only the save questions and results are its own boxes.
class ImageShowForm : public QWidget {
    Q_OBJECT

public:
    explicit ImageShowForm(QWidget* parent = nullptr);
    ~ImageShowForm() override;

    /// Shows picture `id` of the table, fitted to the window or at original size.
    void showImage(int id, bool fit);

    /// The neighbour of `path` in its folder, by name, wrapping around; empty when there is
    /// none. When the folder holds only this picture, says so through sig_endOrBegin.
    QString adjacentImage(const QString& path, bool next);

    /// The shown picture at its own resolution (waiting for it when only its first paint is
    /// there), turned by `rotation` degrees (a multiple of 90), in the colours shown; null when
    /// there is nothing of the person's to render (none shown, unreadable, animated).
    QImage renderImage(int rotation) const;

    int currentId() const { return currentId_; }
    /// The file name of the picture shown, or empty when none is.
    QString shownFileName() const;
    /// The angle the shown picture is turned by, 0, 90, 180 or 270; not yet saved.
    int rotation() const { return rotation_; }
    ImageItem* currentItem() const { return currentItem_; }
    GraphicsView* view() const;
    GraphicsScene* scene() const { return scene_; }
    AerialViewForm* aerialView() const { return aerial_; }
    /// The preview last rendered for the aerial view.
    QImage thumbnail() const { return thumbnail_; }
    ItemCache& itemCache() { return cache_; }
    /// How the pictures' context menus are made, for the items made from now on.
    void setMenuFactory(ItemMenuFactory factory) { menuFactory_ = std::move(factory); }

signals:
    void sig_proOrNext(int id, int wrap);
    void sig_full();
    void sig_setTop();
    void sig_add();
    void sig_srcSize(bool dest, int width, int height);
    void sig_scaling(bool isScaling, QString scaling);
    void sig_share(bool show);
    void sig_badImage();
    void sig_addImage();
    void sig_endOrBegin(QString msg);
    void sig_saveUpdate();
    void sig_showQuit(bool showQuit, bool showCtrl);
    /// Another picture (or none) is shown: what shownFileName() says changed.
    void sig_shownFileChanged();

public slots:
    void slot_zoom(bool amplification);
    void slot_rotate(bool left);
    /// Saves the shown picture, turned, over its file in the file's own format, asking first
    /// unless `quit`; when the file changed since it was shown, asks whether to replace the
    /// newer file. True when the picture was written, or when there is nothing to write (none
    /// shown, unreadable, animated, or unrotated while quitting); false when it was declined
    /// or failed.
    bool slot_save(bool quit);
    void slot_save();
    /// Saves the shown picture, turned, to `url`: in the format its name says, else in the
    /// file's own; a picture whose format is not written goes out as PNG under the name with a
    /// ".png" ending. Asks before replacing another file.
    void slot_saveAs(QString url);
    void slot_delete();
    void slot_openUrl();
    void slot_src();
    void slot_srcSize(bool dest);
    void slot_isFullScreen(bool isFull);
    void slot_leftPro();
    void slot_rightNext();
    /// Shows the first (or last) picture of the table, or of the folder when only one is open.
    void slot_firstOrLast(bool last);
    void slot_moveImage(double scaling_x, double scaling_y);
    void slot_share();
    void slot_scaling(bool isScaling, QString scaling);
    void slot_aerialView(QString scaling, bool show);
    void slot_aerialView(QString scaling);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// A picture next to the shown one: its table id (-1 in a folder walk) and path.
    struct Neighbour {
        int id;
        QString path;
    };

    void setUpScene();
    ImageItem* createItem(int id);
    /// Sends for the whole of `path` (whose header is `header`) ahead of its item, with the
    /// aerial view's preview made on the way, when it is decoded in the background.
    void fetchWhole(const QString& path, const viewer::Picture& header);
    QSize previewBox() const;
    /// The shown item's whole picture arrived.
    void wholeShown(ImageItem* item);
    std::vector<Neighbour> neighbours() const;
    /// Decodes the neighbours ahead, within the cache's budget, and calls off what is no
    /// longer next to the shown picture.
    void preloadNeighbours();
    void startPreloads();
    void preload(const Neighbour& neighbour);
    /// The folder walk's neighbour of `path`; `alone` tells when it is the only picture there.
    QString folderNeighbour(const QString& path, bool next, bool* alone) const;
    /// The same for the file `name` in `folder`, from the kept listing.
    QString folderNeighbourIn(const QString& folder, const QString& name, bool next, bool* alone) const;
    /// The shown file's format is written back in its own kind.
    bool writesOwnFormat() const;
    /// The shown picture as it is on the screen, upright, labelled with its colours.
    QImage shownUpright() const;
    /// Where a save as to `requested` goes, and the format it writes there.
    QString saveAsTarget(const QString& requested, QByteArray* format) const;
    /// The bytes a save writes as `format`: from `fileBytes`, the file as read now, or, when it
    /// `changed` since it was shown, from the picture on the screen. Empty when it cannot be
    /// written so.
    QByteArray bytesToSave(const QByteArray& format, const QByteArray& fileBytes, bool changed) const;
    /// Watches the shown file and its folder, so a change made by another program shows.
    void watchShown();
    /// Shows the file again when another program changed it and no turn of it is unsaved.
    void reloadIfChanged();
    void placeShown(bool fit, bool keepFitMode);
    void refitToView();
    void resetRotation();
    void walk(bool next);
    void walkFolder(bool next);
    void showFromFolder(const QString& path);
    void walkTable(bool next);
    /// Why the shown picture cannot be saved or shared, or empty when it can.
    QString refusal(const QString& unreadable, const QString& animated) const;
    bool writeTo(const QString& target, const QByteArray& format);
    void renderThumbnail();
    /// The scene rectangles of the shown picture and of what the viewport shows.
    QRectF pictureRect() const;
    QRectF visibleRect() const;

    std::unique_ptr<Ui::ImageShowForm> ui;
    viewer::PictureShelf* shelf_;
    GraphicsScene* scene_ = nullptr;
    AerialViewForm* aerial_ = nullptr;
    ItemCache cache_;
    ItemMenuFactory menuFactory_;
    ImageItem* currentItem_ = nullptr;
    int currentId_ = -1;
    int rotation_ = 0;
    QImage thumbnail_;
    QTimer preloadTimer_;
    QFileSystemWatcher watcher_;
    QTimer reloadTimer_;  // gathers the bursts of changes a program writing a file makes
    viewer::FolderListing* folderListing_ = nullptr;  // the walked folder's pictures, a child
    std::vector<Neighbour> preloadsDue_;
};
