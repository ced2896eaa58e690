/*
 * Exercises the settings wrapper over the hive store: paths written with slashes, backslashes and
 * the "." default-value name must land on the expected keys and values, remove takes a value or a
 * whole subkey, and an unknown root or an unwritable store sets AccessError.
 */
#include "platform/RegistrySettings.h"

#include "test_dir.h"

#include <gtest/gtest.h>

namespace reg = platform::registry;
using platform::RegistrySettings;
using reg::Hive;

namespace {

class RegistrySettingsTest : public ::testing::Test {
protected:
    // Every test points the store at its own fresh folder, so hives start empty and nothing
    // carries over between tests.
    void SetUp() override { setenv("PICTAVO_REGISTRY_DIR", (dir_.path() + "/store").c_str(), 1); }
    TestDir dir_;
};

TEST_F(RegistrySettingsTest, SlashKeysAndTheDotDefaultValueMapToRegistryKeys)
{
    {
        // The trailing backslash after the root is accepted, and "." names the key's default
        // value, which the low-level API reads back under the empty value name.
        RegistrySettings s("HKEY_CLASSES_ROOT\\.jpg\\");
        s.setValue(".", "Pictavo.jpg");
        s.sync();
        EXPECT_EQ(s.status(), QSettings::NoError);
    }
    {
        RegistrySettings s("HKEY_CURRENT_USER\\Software\\Classes");
        s.setValue("/Pictavo.jpg/shell/open/command/.", "\"/opt/p/Pictavo\" \"%1\"");
        s.setValue("/Pictavo.jpg/shell/open/FriendlyAppName", QString::fromUtf8("图片 Image"));
        // Doubled slashes, a backslash and a trailing slash all collapse: the last segment becomes
        // the value name and the rest the key below the root.
        s.setValue("//.jpg\\OpenWithProgIds//Pictavo.jpg/", "");
    }
    EXPECT_EQ(reg::queryValue(Hive::ClassesRoot, ".jpg", ""), "Pictavo.jpg");
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "Software\\Classes\\Pictavo.jpg\\shell\\open\\command", ""),
              "\"/opt/p/Pictavo\" \"%1\"");
    // The lower-case spelling still finds the key, because key matching ignores case.
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "software\\classes\\pictavo.jpg\\shell\\open", "FriendlyAppName"),
              "\xe5\x9b\xbe\xe7\x89\x87 Image");
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "Software\\Classes\\.jpg\\OpenWithProgids", "Pictavo.jpg"), "");

    RegistrySettings read("HKEY_CURRENT_USER\\Software\\Classes\\Pictavo.jpg");
    EXPECT_EQ(read.value("shell/open/command/.").toString(), "\"/opt/p/Pictavo\" \"%1\"");
    EXPECT_EQ(read.value("shell/open/FriendlyAppName").toString(), QString::fromUtf8("图片 Image"));
    EXPECT_EQ(read.value("shell/missing", "fallback").toString(), "fallback");
    EXPECT_TRUE(read.contains("shell/open/command/."));
    EXPECT_FALSE(read.contains("shell/open/command/x"));
    // childGroups lists only subkeys, here the single one under which everything was written.
    EXPECT_EQ(read.childGroups(), QStringList{"shell"});
}

TEST_F(RegistrySettingsTest, RemoveTakesTheValueOrTheWholeSubKey)
{
    RegistrySettings root("HKEY_CURRENT_USER\\Software\\Classes");
    // This sibling's name starts with the removed key's name and must survive the removal.
    root.setValue("Pictavo.png/.", "PNG file");
    root.setValue("Pictavo.png/DefaultIcon/.", "/tmp/form_png.ico,0");
    root.setValue("Pictavo.pngx/.", "neighbour");
    root.setValue("Loose", "value");

    root.remove("Pictavo.png");
    root.remove("Loose");
    root.remove("Pictavo.xpm");  // absent: no error
    EXPECT_FALSE(reg::keyExists(Hive::CurrentUser, "Software\\Classes\\Pictavo.png"));
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "Software\\Classes", "Loose"), std::nullopt);
    EXPECT_EQ(reg::queryValue(Hive::CurrentUser, "Software\\Classes\\Pictavo.pngx", ""), "neighbour");

    RegistrySettings ext("HKEY_CURRENT_USER\\Software\\Classes\\Pictavo.pngx");
    // The default value shows up as the child key "."; removing it drops the value but keeps the
    // now empty key.
    EXPECT_EQ(ext.childKeys(), QStringList{"."});
    ext.remove(".");
    EXPECT_TRUE(ext.childKeys().isEmpty());
    EXPECT_TRUE(reg::keyExists(Hive::CurrentUser, "Software\\Classes\\Pictavo.pngx"));

    // An empty name clears everything below the root, still without error.
    root.remove("");
    EXPECT_TRUE(root.childGroups().isEmpty());
    EXPECT_EQ(root.status(), QSettings::NoError);
}

TEST_F(RegistrySettingsTest, UnknownRootOrUnwritableStoreReportsAccessError)
{
    RegistrySettings unknown("HKEY_USERS\\x");
    EXPECT_FALSE(unknown.isValid());
    unknown.setValue("a", "b");
    EXPECT_EQ(unknown.status(), QSettings::AccessError);
    EXPECT_EQ(unknown.value("a", 7).toInt(), 7);

    // Nothing can be created under /proc, so a root that is valid still fails on its first write.
    setenv("PICTAVO_REGISTRY_DIR", "/proc/none/registry", 1);
    RegistrySettings lost("HKEY_LOCAL_MACHINE\\SOFTWARE");
    EXPECT_TRUE(lost.isValid());
    lost.setValue("Pictavo/Capabilities/Pictavo", "x");
    EXPECT_EQ(lost.status(), QSettings::AccessError);
}

}  // namespace
