// The MIME types the desktop entries offer the viewer for, held against what the viewer
// decodes and the shared MIME database a file manager asks.
#include "Associations.h"
#include "picture/PictureFormats.h"

#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <QMimeType>

namespace {

bool viewerOpensSuffix(const QString& suffix)
{
    return viewer::isDecodedFormat(suffix.toLatin1()) ||
           viewer::walkedPatterns().contains(QStringLiteral("*.") + suffix, Qt::CaseInsensitive);
}

bool viewerOpensType(const QMimeType& type)
{
    for (const QString& suffix : type.suffixes()) {
        if (viewerOpensSuffix(suffix))
            return true;
    }
    return false;
}

TEST(DesktopMimeTypes, EveryTypeTheViewerOpensIsOffered)
{
    const QStringList& offered = fileward::viewerMimeTypes();
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        if (viewerOpensType(type)) {
            EXPECT_TRUE(offered.contains(type.name()))
                << type.name().toStdString() << " (" << type.suffixes().join(' ').toStdString() << ") is not offered";
        }
    }
}

TEST(DesktopMimeTypes, EveryOfferedTypeIsKnownByItsOwnNameAndOpened)
{
    const QMimeDatabase database;
    const QStringList& offered = fileward::viewerMimeTypes();
    QStringList once = offered;
    EXPECT_EQ(once.removeDuplicates(), 0);
    for (const QString& name : offered) {
        const QMimeType type = database.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << name.toStdString() << " is unknown to the MIME database";
        // An alias would be offered under a name file managers never look up.
        EXPECT_EQ(type.name(), name);
        EXPECT_TRUE(viewerOpensType(type)) << name.toStdString() << " has no suffix the viewer opens";
    }
}

TEST(DesktopMimeTypes, RegisteredTypesAreOfferedFirst)
{
    QStringList registered;
    for (const fileward::Association& type : fileward::registrationTable()) {
        if (!registered.contains(type.mimeType))
            registered << type.mimeType;
    }
    EXPECT_EQ(fileward::viewerMimeTypes().mid(0, registered.size()), registered);
}

}  // namespace
