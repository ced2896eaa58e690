#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The fixed tables of the picture types Fileward associates with the viewer.
namespace fileward {

/// One registered picture type.
struct Association {
    QString extension;    // with its dot
    QString description;  // default value of the ProgId key
    QString iconCopy;     // file name of the icon copy in the temporary folder; "" = the viewer's own icon
    QString mimeType;
};

/// An icon carried as a resource and the name of its copy in the temporary folder.
struct IconResource {
    QString resource;
    QString copyName;
};

/// Registration order.
const QVector<Association>& registrationTable();
/// Extensions that removal and the check without argument walk, in order.
const QStringList& removalList();
const QVector<IconResource>& iconResources();

/// Every MIME type the viewer opens, the registered ones first: what both desktop entries
/// (the mirrored one and the installed one) offer the viewer for.
const QStringList& viewerMimeTypes();

/// "Pictavo" followed by the extension with its dot.
QString progIdOf(const QString& extension);

extern const char* const kViewerName;        // the viewer's executable name without suffix
extern const char* const kFriendlyAppName;
extern const char* const kClassesRoot;       // machine-wide class root
extern const char* const kUserClassesRoot;   // per-user class root
extern const char* const kFileExtsRoot;      // per-user shell record of each extension
extern const char* const kDesktopFileId;     // the desktop mirror's entry

}  // namespace fileward
