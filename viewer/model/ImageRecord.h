#pragma once

#include <QString>

namespace img {

/// Shown in place of a picture whose file did not exist when it was added.
extern const char* const kMissingPicturePath;
/// The name the list shows for such a picture.
extern const char* const kMissingPictureName;

/// One entry of the picture table: where the picture is, the name the list shows, and the
/// table key. Whether the file exists is decided once, when the record is made.
class ImageRecord {
public:
    explicit ImageRecord(const QString& path);

    QString path() const { return path_; }
    QString name() const { return name_; }
    int id() const { return id_; }

    /// The folder walk points an existing record at a neighbouring file.
    void setPath(const QString& path) { path_ = path; }
    void setName(const QString& name) { name_ = name; }

private:
    friend class ImgBrowserMgr;

    QString path_;
    QString name_;
    int id_ = -1;
};

}  // namespace img
