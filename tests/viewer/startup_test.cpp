// The entry's decisions: which arguments are switches, how a picture argument becomes a path,
// when the associations count as missing, which frame module file is loaded, and what a
// Fileward that cannot be started leaves behind.
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "app/Associations.h"
#include "app/CommandLine.h"
#include "bridge/FrameModule.h"
#include "platform/RegistrySettings.h"
#include "tessel/bridge.h"
#include "tessel/logger.h"

namespace {

using viewer::Maintenance;

// Only exactly two arguments with argv[1] spelled exactly "--register" or "--unregister" make a
// maintenance run; an extra argument, another case, a suffix, a missing letter or an empty string
// all give None.
TEST(CommandLine, OnlyAWholeSwitchAloneIsAMaintenanceRun)
{
    const struct {
        std::vector<const char*> argv;
        Maintenance expected;
    } cases[] = {
        {{"Pictavo", "--register"}, Maintenance::Register},
        {{"Pictavo", "--unregister"}, Maintenance::Unregister},
        {{"Pictavo"}, Maintenance::None},
        {{"Pictavo", "--register", "photo.jpg"}, Maintenance::None},
        {{"Pictavo", "--Register"}, Maintenance::None},
        {{"Pictavo", "--register2"}, Maintenance::None},
        {{"Pictavo", "--registe"}, Maintenance::None},
        {{"Pictavo", ""}, Maintenance::None},
    };
    for (const auto& c : cases) {
        // With only the program name there is no argv[1], so the message shows "(none)".
        const std::string shown = c.argv.size() > 1 ? c.argv[1] : "(none)";
        EXPECT_EQ(viewer::maintenanceSwitch(int(c.argv.size()), c.argv.data()), c.expected) << shown;
    }
    // switchText gives back the exact spellings maintenanceSwitch accepts.
    EXPECT_EQ(viewer::switchText(Maintenance::Register), "--register");
    EXPECT_EQ(viewer::switchText(Maintenance::Unregister), "--unregister");
}

TEST(CommandLine, APictureArgumentIsAnAbsoluteFileNameAsItStands)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const QString folder = viewer_test::freshFolder("arguments");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QString here = QDir::currentPath();

    // Relative names are joined to the current folder and cleaned, so "../x/photo.jpg" loses its
    // "..".
    EXPECT_EQ(viewer::picturePath("photo.jpg"), here + "/photo.jpg") << "a bare name walks its folder";
    EXPECT_EQ(viewer::picturePath("../x/photo.jpg"), QDir::cleanPath(here + "/../x/photo.jpg"));
    // An absolute path, spaces included, comes back unchanged.
    EXPECT_EQ(viewer::picturePath("/srv/a b/photo.jpg"), "/srv/a b/photo.jpg");
    // UTF-8 bytes reach the window as they are, whatever the locale's code set.
    EXPECT_EQ(viewer::picturePath("\xe7\x85\xa7\xe7\x89\x87.jpg"), here + QStringLiteral("/照片.jpg"));
    // Empty and null arguments both give a null QString.
    EXPECT_EQ(viewer::picturePath(""), QString());
    EXPECT_EQ(viewer::picturePath(nullptr), QString());
    // Restored so later tests resolve relative paths from where they started.
    QDir::setCurrent(before);
}

TEST(FrameModule, TheFileFollowsTheBridgesBuildKind)
{
    EXPECT_STREQ(viewer::frameModuleFile(true), "Vellumd.dll");
    EXPECT_STREQ(viewer::frameModuleFile(false), "Vellum.dll");
    // Expects the bridge's is_debug() to be false in this test build.
    EXPECT_STREQ(viewer::frameModuleFile(CD->is_debug()), "Vellum.dll");
}

// ---- associations, read where Fileward writes them

void setProgIdDefault(const QString& extension, const QString& value)
{
    // The value goes to the "." entry under the extension's Pictavo key, where registerAll puts
    // each type's description.
    platform::RegistrySettings("HKEY_CLASSES_ROOT").setValue("/Pictavo" + extension + "/.", value);
}

void registerAll()
{
    // Clearing the whole store first leaves exactly the thirteen checked entries.
    platform::RegistrySettings("HKEY_CLASSES_ROOT").remove("");
    for (const QString& extension : viewer::checkedExtensions()) {
        // mid(1) drops the dot: ".png" becomes "PNG file".
        setProgIdDefault(extension, extension.mid(1).toUpper() + " file");
    }
}

// Blank, empty, missing, or present only under the user's classes rather than HKEY_CLASSES_ROOT:
// each of these counts as missing.
TEST(Associations, MissingWhenAnyCheckedTypeHasNoDescription)
{
    EXPECT_EQ(viewer::checkedExtensions(),
              (QStringList{".jfif", ".bmp", ".jpg", ".png", ".tiff", ".svg", ".ico", ".jpeg", ".pbm",
                           ".pgm", ".ppm", ".xbm", ".xpm"}));
    platform::RegistrySettings("HKEY_CLASSES_ROOT").remove("");
    EXPECT_TRUE(viewer::needRegister()) << "an empty store";

    registerAll();
    EXPECT_FALSE(viewer::needRegister()) << "all thirteen";

    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"the last one blank", [] { setProgIdDefault(".xpm", "   "); }},
        {"the first one empty", [] { setProgIdDefault(".jfif", ""); }},
        {"one key gone", [] { platform::RegistrySettings("HKEY_CLASSES_ROOT").remove("Pictavo.svg"); }},
        {"only under the user's classes",
         [] {
             platform::RegistrySettings("HKEY_CLASSES_ROOT").remove("Pictavo.png");
             platform::RegistrySettings("HKEY_CURRENT_USER\\Software\\Classes").setValue("/Pictavo.png/.", "PNG file");
         }},
    };
    for (const auto& c : cases) {
        // Re-registered before each change so every row breaks exactly one entry.
        registerAll();
        c.change();
        EXPECT_TRUE(viewer::needRegister()) << c.name;
    }
    registerAll();
    // Types the check does not cover change nothing.
    platform::RegistrySettings("HKEY_CLASSES_ROOT").remove("Pictavo.webp");
    EXPECT_FALSE(viewer::needRegister());
}

TEST(Associations, FilewardThatCannotStartIsReportedAndLogged)
{
    // The test programs live apart from build/bin, so there is no Fileward beside them.
    const QString program = viewer::filewardPath();
    // The expected path is the application folder joined with "/Fileward".
    EXPECT_EQ(program, QCoreApplication::applicationDirPath() + "/Fileward");
    ASSERT_FALSE(QFile::exists(program));
    EXPECT_FALSE(viewer::startRegister({"--register"}));

    QFile log(QString::fromStdString(CD->logger->path()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log line must carry the program's path formatted into the failure message and the
    // function's name.
    EXPECT_TRUE(text.contains(QStringLiteral("打开地址%1失败").arg(program))) << qPrintable(text);
    EXPECT_TRUE(text.contains("startRegister"));
}

}  // namespace
