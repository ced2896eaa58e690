#pragma once

#include <map>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "model/ImageRecord.h"
#include "model/Shortcuts.h"

namespace bg {
class Abstract_Config;
class Abstract_Crypt;
}  // namespace bg

namespace img {

/// The viewer's one model: the table of pictures the user opened, and every persisted
/// setting (wheel, long pictures, aerial view, open-dialog formats, shortcuts). Settings are
/// read from the configuration store when the manager is made and written back on each change.
class ImgBrowserMgr : public QObject {
    Q_OBJECT

public:
    /// Ordered by id, which is the order pictures were added in.
    using RecordTable = std::map<int, std::unique_ptr<ImageRecord>>;

    /// The process's manager, on the bridge's Admin store; made by the first caller and
    /// deleted with the application object.
    static ImgBrowserMgr* instance();

    /// A manager over `config`, encrypting the format list with `crypt`. Either may be null:
    /// then nothing is read or written and the defaults hold.
    ImgBrowserMgr(bg::Abstract_Config* config, bg::Abstract_Crypt* crypt,
                  QObject* parent = nullptr);
    ~ImgBrowserMgr() override;

    static QStringList defaultFormatList();

    // Picture table.
    /// One record per path, in list order, each with the next id. Duplicates are kept.
    void addImages(const QStringList& paths);
    /// Erases and destroys the record of `id`; nothing when there is none.
    void removeImage(int id);
    /// The record of `id`, or null.
    ImageRecord* record(int id) const;
    const RecordTable& records() const { return records_; }
    int count() const { return static_cast<int>(records_.size()); }
    bool isEmpty() const { return records_.empty(); }

    // Settings.
    bool wheelIsZoom() const { return wheelIsZoom_; }
    bool isLongImage() const { return longImage_; }
    bool aerialView() const { return aerialView_; }
    /// Whether pictures open fitted to the window (the person's last choice) rather than at
    /// original size, which a first start shows.
    bool fittedView() const { return fittedView_; }
    QStringList formatList() const { return formats_; }
    /// The key of shortcut `index` (ShortcutIndex); 0 for an index out of range.
    int shortcut(int index) const;
    /// The shortcut, other than `index`, that already uses `key` with the same modifier;
    /// -1 when `key` is free for `index`.
    int clashingShortcut(int index, int key) const;

    void setShortcut(int index, int key);
    void setAerialView(bool on);
    void setFittedView(bool fitted);
    void setViewSettings(bool wheelIsZoom, bool longImage, const QStringList& formats);

    void load();
    void save();

signals:
    void sig_aerialView(QString scaling, bool show);

private:
    void loadFormatList();
    void saveFormatList();

    bg::Abstract_Config* config_;
    bg::Abstract_Crypt* crypt_;
    RecordTable records_;
    bool wheelIsZoom_ = true;
    bool longImage_ = false;
    bool aerialView_ = true;
    bool fittedView_ = false;
    QStringList formats_;
    int shortcuts_[kShortcutCount] = {};
};

}  // namespace img
