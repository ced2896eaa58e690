/*
 * Tests Registrar, which writes the viewer's file associations to a registry store and copies its
 * icons into the temporary folder. It also hands its DesktopMirror the work of writing the desktop
 * entry. registerAll() writes every key, unregisterAll() deletes only the ProgId keys of
 * removalList(), and detect()/detectAll() re-register only when an association is missing or
 * points elsewhere, counting runs in registrations(). Each test gets a fresh FilewardWorld, and
 * SetUp's use() points registry calls at it. Registrars are rebuilt per step, so anything carried
 * between steps lives only in the store and the files.
 */
#include "Associations.h"
#include "Registrar.h"

#include "fileassoc_test_env.h"

#include <gtest/gtest.h>

#include <QFile>

using fileward::DesktopMirror;
using fileward::Registrar;
using platform::registry::Hive;
namespace reg = platform::registry;

namespace {

// The space in the path means the registered command must quote it.
const QString kViewer = "/opt/pic tavo/Pictavo";

class RegistrarTest : public ::testing::Test {
protected:
    void SetUp() override { world_.use(); }

    Registrar makeRegistrar() const
    {
        return Registrar(kViewer, world_.tempDir(), DesktopMirror(world_.dataHome(), world_.configHome()));
    }

    // Joined without a separator: each copy name passed here starts with '/'.
    std::string temp(const char* copyName) const { return (world_.tempDir() + copyName).toStdString(); }

    FilewardWorld world_;
};

TEST_F(RegistrarTest, RegistrationWritesEveryKeyAndValue)
{
    Registrar registrar = makeRegistrar();
    QString shownPath;
    // The listener must receive the viewer path exactly as given to the constructor.
    registrar.setViewerPathListener([&](const QString& path) { shownPath = path; });
    registrar.registerAll();
    EXPECT_EQ(shownPath, kViewer);

    const std::string viewer = kViewer.toStdString();
    const std::string command = "\"" + viewer + "\" \"%1\"";
    // The icon column has exceptions: ".jfif" shares the JPG copy, ".tiff" uses an upper-case
    // name, and ".ico" points at the viewer program itself.
    const struct {
        std::string ext, description, icon;
    } types[] = {
        {".jfif", "JFIF file", temp("/form_jpg.ico")}, {".bmp", "BMP file", temp("/form_bmp.ico")},
        {".jpg", "JPG file", temp("/form_jpg.ico")},   {".png", "PNG file", temp("/form_png.ico")},
        {".tiff", "TIFF file", temp("/form_TIFF.ico")}, {".svg", "SVG file", temp("/form_svg.ico")},
        {".ico", "ICO file", viewer},                  {".jpeg", "JPEG file", temp("/form_jpeg.ico")},
        {".ppm", "PPM file", temp("/form_ppm.ico")},   {".pbm", "PBM file", temp("/form_pbm.ico")},
        {".pgm", "PGM file", temp("/form_pgm.ico")},   {".xbm", "XBM file", temp("/form_xbm.ico")},
        {".webp", "WEBP file", temp("/form_webp.ico")}, {".xpm", "XPM file", temp("/form_xpm.ico")},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.ext);
        const std::string progId = "Pictavo" + t.ext;
        EXPECT_EQ(regValue(Hive::ClassesRoot, t.ext), progId);
        // Every ProgId value is checked twice, once in HKEY_CLASSES_ROOT and once in the per-user
        // Software\Classes root.
        for (const auto& [hive, root] : {std::pair{Hive::ClassesRoot, std::string()},
                                         std::pair{Hive::CurrentUser, std::string("Software\\Classes\\")}}) {
            EXPECT_EQ(regValue(hive, root + progId), t.description);
            EXPECT_EQ(regValue(hive, root + progId + "\\shell\\open\\command"), command);
            EXPECT_EQ(regValue(hive, root + progId + "\\shell\\open", "FriendlyAppName"), "Pictavo Image");
            EXPECT_EQ(regValue(hive, root + progId + "\\DefaultIcon"), t.icon + ",0");
            EXPECT_EQ(regValue(hive, root + t.ext + "\\OpenWithProgids", progId), "");
        }
        const std::string fileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + t.ext;
        EXPECT_EQ(regValue(Hive::CurrentUser, fileExts, "Progid"), progId);
        EXPECT_EQ(regValue(Hive::CurrentUser, fileExts + "\\OpenWithList", "b"), "Pictavo");
        // The OpenWithList must hold only the "b" entry, with no other value names.
        EXPECT_EQ(reg::valueNames(Hive::CurrentUser, fileExts + "\\OpenWithList"), std::vector<std::string>{"b"});
        EXPECT_EQ(regValue(Hive::CurrentUser, "Software\\Pictavo\\Capabilities\\FileAssociations", t.ext), progId);
        // The user's own choice is never written.
        EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, fileExts + "\\UserChoice"));
    }
    EXPECT_EQ(regValue(Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Media\\Pictavo\\Capabilities", "Pictavo"), viewer);

    // Every icon copy is a real multi-size icon; the PBM one comes from the form_bpm resource.
    for (const auto& icon : fileward::iconResources()) {
        QFile copy(world_.tempDir() + icon.copyName);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << icon.copyName.toStdString();
        const QByteArray data = copy.readAll();
        // A valid ICO file begins with a zero reserved word and type 1. Byte 4 is the low byte of
        // the image count, which must be at least 3 for a multi-size icon.
        EXPECT_TRUE(data.startsWith(QByteArray("\0\0\1\0", 4))) << icon.copyName.toStdString();
        EXPECT_GE(static_cast<unsigned char>(data.at(4)), 3) << icon.copyName.toStdString();
    }
    EXPECT_EQ(readBytes(world_.tempDir() + "/form_pbm.ico"), readBytes(":/image/form_bpm.ico"));
}

TEST_F(RegistrarTest, SecondRegistrationChangesNothingAndKeepsEarlierIconCopies)
{
    {
        // An icon copy already in the temporary folder must be kept as it is, not overwritten.
        QFile mine(world_.tempDir() + "/form_png.ico");
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("left by an earlier run");
    }
    makeRegistrar().registerAll();
    // Snapshots of every hive and both desktop files let the second run be compared as a whole.
    const QByteArray first = world_.storeSnapshot();
    const QString desktopFirst = readText(world_.desktopFile());
    const QString mimeFirst = readText(world_.mimeApps());

    makeRegistrar().registerAll();
    EXPECT_EQ(world_.storeSnapshot(), first);
    EXPECT_EQ(readText(world_.desktopFile()), desktopFirst);
    EXPECT_EQ(readText(world_.mimeApps()), mimeFirst);
    EXPECT_EQ(readText(world_.tempDir() + "/form_png.ico"), "left by an earlier run");
    EXPECT_EQ(regValue(Hive::ClassesRoot, "Pictavo.png\\DefaultIcon"), temp("/form_png.ico") + ",0");
}

TEST_F(RegistrarTest, RemovalDeletesTheProgIdKeysOnly)
{
    makeRegistrar().registerAll();
    makeRegistrar().unregisterAll();

    // Only the ProgId keys under both roots are deleted. Extension keys, FileExts, capabilities
    // and icon copies stay behind.
    for (const QString& ext : fileward::removalList()) {
        const std::string progId = "Pictavo" + ext.toStdString();
        EXPECT_FALSE(reg::keyExists(Hive::ClassesRoot, progId)) << progId;
        EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, "Software\\Classes\\" + progId)) << progId;
    }
    // ".webp" is not in the removal list: its ProgId stays in both roots.
    EXPECT_EQ(regValue(Hive::ClassesRoot, "Pictavo.webp"), "WEBP file");
    EXPECT_EQ(regValue(Hive::CurrentUser, "Software\\Classes\\Pictavo.webp"), "WEBP file");
    // What removal does not undo.
    EXPECT_EQ(regValue(Hive::ClassesRoot, ".png"), "Pictavo.png");
    EXPECT_EQ(regValue(Hive::CurrentUser, "Software\\Classes\\.png\\OpenWithProgids", "Pictavo.png"), "");
    EXPECT_EQ(regValue(Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.png",
                       "Progid"),
              "Pictavo.png");
    EXPECT_EQ(regValue(Hive::CurrentUser, "Software\\Pictavo\\Capabilities\\FileAssociations", ".png"), "Pictavo.png");
    EXPECT_TRUE(QFile::exists(world_.tempDir() + "/form_png.ico"));
    // The desktop mirror goes.
    EXPECT_FALSE(QFile::exists(world_.desktopFile()));
    EXPECT_FALSE(readText(world_.mimeApps()).contains("pictavo.desktop"));
}

TEST_F(RegistrarTest, CheckRegistersOnlyWhenAnAssociationIsMissingOrForeign)
{
    Registrar fresh = makeRegistrar();
    // With an empty store the first type checked fails and registers everything, so the remaining
    // checks pass and the count is 1.
    fresh.detectAll();
    EXPECT_EQ(fresh.registrations(), 1);  // the first failing type registers all, the rest pass

    Registrar afterRegistration = makeRegistrar();
    afterRegistration.detectAll();
    afterRegistration.detect(".png");
    EXPECT_EQ(afterRegistration.registrations(), 0);

    // A foreign ProgId on ".jpg" leaves ".png" passing. Checking ".jpg" registers again and takes
    // the extension back.
    ASSERT_TRUE(reg::setValue(Hive::ClassesRoot, ".jpg", "", "OtherApp.jpg"));
    Registrar foreign = makeRegistrar();
    foreign.detect(".png");
    EXPECT_EQ(foreign.registrations(), 0);
    foreign.detect(".jpg");
    EXPECT_EQ(foreign.registrations(), 1);
    EXPECT_EQ(regValue(Hive::ClassesRoot, ".jpg"), "Pictavo.jpg");

    Registrar unknownType = makeRegistrar();
    // A type with no registry value counts as missing and triggers registration.
    unknownType.detect(".gif");
    EXPECT_EQ(unknownType.registrations(), 1);

    // After removal the ProgId keys are gone, so the check puts them back.
    makeRegistrar().unregisterAll();
    Registrar afterRemoval = makeRegistrar();
    afterRemoval.detectAll();
    // Removal deleted the ProgId keys, so detectAll registers once and restores them, ".xpm"
    // included.
    EXPECT_EQ(afterRemoval.registrations(), 1);
    EXPECT_EQ(regValue(Hive::ClassesRoot, "Pictavo.xpm"), "XPM file");
}

TEST_F(RegistrarTest, ViewerPathSitsBesideFileward)
{
    // The viewer path is the given folder plus "/Pictavo".
    EXPECT_EQ(Registrar::viewerPathBeside("/usr/lib/pictavo"), "/usr/lib/pictavo/Pictavo");
}

}  // namespace
