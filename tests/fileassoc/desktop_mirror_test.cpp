/*
 * Exercises the Linux side of file association. MimeAppsList edits the "Added Associations" group
 * of a mimeapps.list file and leaves every other line as it was. DesktopMirror decides whether the
 * viewer's path can stand bare in an Exec line and escapes it when it cannot. Its install() writes
 * a desktop entry, per-size icons, the mimeapps.list entries and, for paths that need quoting, a
 * symlink; remove() undoes all of these. Each test runs inside its own FilewardWorld so the user's
 * real folders are never touched.
 */
#include "DesktopMirror.h"
#include "MimeAppsList.h"

#include "fileassoc_test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

using fileward::DesktopMirror;
using fileward::MimeAppsList;

namespace {

// ASSERT inside a void helper only returns from the helper, so the calling test carries on after a
// failed open.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Adding twice must equal adding once. image/png gets the name appended to the existing line,
// image/webp is added at the end of the group before its blank line, and the other groups stay as
// written. Removal must restore the file byte for byte.
TEST(MimeAppsList, TouchesOnlyOurAddedAssociations)
{
    FilewardWorld world;
    const QString original =
        "# mine\n"
        "[Default Applications]\n"
        "image/png=gimp.desktop;\n"
        "\n"
        "[Added Associations]\n"
        "image/png=other.desktop;\n"
        "text/plain=editor.desktop;\n"
        "\n"
        "[Removed Associations]\n"
        "image/jpeg=pictavo.desktop;\n";
    writeText(world.mimeApps(), original);

    MimeAppsList list(world.mimeApps());
    ASSERT_TRUE(list.addAssociations("pictavo.desktop", {"image/png", "image/webp"}));
    ASSERT_TRUE(list.addAssociations("pictavo.desktop", {"image/png", "image/webp"}));
    EXPECT_EQ(readText(world.mimeApps()),
              "# mine\n"
              "[Default Applications]\n"
              "image/png=gimp.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "image/png=other.desktop;pictavo.desktop;\n"
              "text/plain=editor.desktop;\n"
              "image/webp=pictavo.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "image/jpeg=pictavo.desktop;\n");

    ASSERT_TRUE(list.removeAssociations("pictavo.desktop"));
    EXPECT_EQ(readText(world.mimeApps()), original);
}

// Removing from a file that does not exist must not create it. Adding creates the folder, the file
// and the group.
TEST(MimeAppsList, CreatesTheGroupWhenMissing)
{
    FilewardWorld world;
    MimeAppsList list(world.configHome() + "/new/mimeapps.list");
    ASSERT_TRUE(list.removeAssociations("pictavo.desktop"));
    EXPECT_FALSE(QFile::exists(world.configHome() + "/new/mimeapps.list"));
    ASSERT_TRUE(list.addAssociations("pictavo.desktop", {"image/png"}));
    EXPECT_EQ(readText(world.configHome() + "/new/mimeapps.list"), "[Added Associations]\nimage/png=pictavo.desktop;\n");
}

TEST(DesktopMirror, ExecQuotesOnlyPathsThatNeedIt)
{
    // xdg-utils' generic opener splits Exec on blanks and runs quotes as part of the command,
    // so a path that needs none gets none.
    for (const char* plain : {"/opt/Pictavo", "pictavo", "/home/ana/apps-1.0/v_2+x,y:z@w=q/Pictavo",
                              "/home/\xc3\xa9l\xc3\xa8ve/\xe5\x9b\xbe\xe7\x89\x87/Pictavo"}) {
        EXPECT_TRUE(DesktopMirror::isPlainCommand(QString::fromUtf8(plain))) << plain;
        EXPECT_EQ(DesktopMirror::execProgram(QString::fromUtf8(plain)), QString::fromUtf8(plain));
    }
    // Each rejected path differs from a plain one by a single character. The empty string also
    // counts as not plain.
    for (const char* quoted : {"/a b/Pictavo", "/a\tb", "/q\"/P", "/q'/P", "/$x/P", "/`x`/P", "/50%/P", "/a\\b",
                               "/a;b", "/a&b", "/a|b", "/a(b)", "/a*b", "/a?b", "/a[b]", "/~/P", "/a#b", "/a<b>", ""}) {
        EXPECT_FALSE(DesktopMirror::isPlainCommand(QString::fromUtf8(quoted))) << quoted;
    }
    // '"' and '$' get one backslash (doubled by the value escaping), '%' is doubled.
    EXPECT_EQ(DesktopMirror::execProgram("/a b/\"q\"/$x/50%"), "\"/a b/\\\\\"q\\\\\"/\\\\$x/50%%\"");
}

TEST(DesktopMirror, InstalledEntryValidatesAndReachesTheMimeCache)
{
    FilewardWorld world;
    const DesktopMirror mirror(world.dataHome(), world.configHome());
    const QString viewer = "/opt/my \"pic\" $dir/Pictavo";
    // The path holds a space, quotes and '$', so install must go through a link instead of a
    // quoted Exec.
    ASSERT_TRUE(mirror.install(viewer, {"image/png", "image/x-xpixmap"}));

    const QString entry = readText(world.desktopFile());
    // A path that needs quotes is reached through a plain link.
    const QString link = world.dataHome() + "/pictavo/Pictavo";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), viewer);
    EXPECT_TRUE(entry.contains("\nExec=" + link + " %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nTryExec=" + link + "\n"));
    EXPECT_TRUE(entry.contains("\nStartupWMClass=Pictavo\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=image/png;image/x-xpixmap;\n"));
    EXPECT_TRUE(entry.contains("\nCategories=Graphics;Viewer;\n"));
    EXPECT_TRUE(entry.contains(" %f\n"));
    // The viewer's own logo, in the user's icon theme at every size it is drawn at.
    EXPECT_TRUE(entry.contains("\nIcon=pictavo\n"));
    // Every size from iconSizes() must exist as a square PNG with alpha and an opaque centre
    // pixel.
    for (int size : DesktopMirror::iconSizes()) {
        const QString icon = world.dataHome() + QStringLiteral("/icons/hicolor/%1x%1/apps/pictavo.png").arg(size);
        const QImage logo(icon);
        EXPECT_EQ(logo.size(), QSize(size, size)) << qPrintable(icon);
        EXPECT_TRUE(logo.hasAlphaChannel()) << qPrintable(icon);
        EXPECT_NE(logo.pixelColor(size / 2, size / 2).alpha(), 0) << "the logo, not an empty square";
    }
    EXPECT_TRUE(readText(world.mimeApps()).contains("image/png=pictavo.desktop;"));

    // External checks run only when the tool is installed, so the test also passes on machines
    // without them.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {world.desktopFile()});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    }
    if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty()) {
        EXPECT_TRUE(readText(world.dataHome() + "/applications/mimeinfo.cache").contains("image/png=pictavo.desktop;"));
    }

    // A foreign icon in the same folder checks that removal deletes only the viewer's own files.
    const QString keptByAnother = world.dataHome() + "/icons/hicolor/48x48/apps/other.png";
    writeText(keptByAnother, "png");
    // Moved to a plain path, the viewer is started directly and the link goes.
    ASSERT_TRUE(mirror.install("/opt/Pictavo", {"image/png"}));
    EXPECT_TRUE(readText(world.desktopFile()).contains("\nExec=/opt/Pictavo %f\n"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // Installing the quoted path again recreates the link, so remove() has a link and its folder
    // to delete.
    ASSERT_TRUE(mirror.install(viewer, {"image/png"}));

    ASSERT_TRUE(mirror.remove());
    EXPECT_FALSE(QFile::exists(world.desktopFile()));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(world.dataHome() + "/pictavo"));
    for (int size : DesktopMirror::iconSizes()) {
        EXPECT_FALSE(QFile::exists(world.dataHome() + QStringLiteral("/icons/hicolor/%1x%1/apps/pictavo.png").arg(size)));
    }
    EXPECT_TRUE(QFile::exists(keptByAnother)) << "only our own icons go";
    EXPECT_FALSE(readText(world.mimeApps()).contains("pictavo"));
}

}  // namespace
