// The picture table and the persisted settings of the viewer's one model.
#include <string>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/crypt.h"

using img::ImgBrowserMgr;
using viewer_test::ConfigFile;

namespace {

// Default key for encrypted(); cases encrypted with it are read back by the manager, and the
// "another key" case shows that other keys are not.
const std::string kCipherKey = "vorel.kq19991231";

// Encrypts through the same crypt object the managers receive and fails the test if encryption
// reports failure.
std::string encrypted(const std::string& plain, const std::string& key = kCipherKey)
{
    bool ok = false;
    const std::string cipher = CD->crypt->aesEncrypt(plain, key, &ok);
    EXPECT_TRUE(ok);
    return cipher;
}

// Each call makes a fresh folder, so every store starts empty.
QString storePath()
{
    return viewer_test::freshFolder("model") + "/Admin.conf";
}

TEST(ImgBrowserMgr, FreshStoreGivesDefaultsAndRecordsOnlyTheAerialView)
{
    ConfigFile file(storePath());
    ImgBrowserMgr manager(file.store(), CD->crypt);

    EXPECT_TRUE(manager.wheelIsZoom());
    EXPECT_FALSE(manager.isLongImage());
    EXPECT_TRUE(manager.aerialView());
    EXPECT_FALSE(manager.fittedView()) << "a first start shows pictures at original size";
    EXPECT_EQ(manager.formatList(),
              QStringList({"*.PNG", "*.SVG", "*.BMP", "*.JPG", "*.TIFF", "*.JFIF", "*.ICO",
                           "*.WEBP"}));
    // Expected defaults in shortcut index order; the array must hold kShortcutCount entries.
    const int defaults[] = {83, 83, 16777220, 68, 45, 61, 48, 16777223, 16777273};
    for (int i = 0; i < img::kShortcutCount; ++i) {
        EXPECT_EQ(manager.shortcut(i), defaults[i]) << "shortcut " << i;
    }
    // Construction writes only aerial_view, as "1"; the other defaults stay out of the store until
    // something sets them.
    EXPECT_EQ(file.store()->count(), 1);
    EXPECT_STREQ(file.store()->get("aerial_view", ""), "1");
}

TEST(ImgBrowserMgr, SettingsSurviveARestartWithTheFormatListEncrypted)
{
    ConfigFile file(storePath());
    {
        ImgBrowserMgr manager(file.store(), CD->crypt);
        // Arguments are wheel-is-zoom, long image, then the format list, as the checks after the
        // restart show.
        manager.setViewSettings(false, true, {"*.BMP", "*.ICO"});
        manager.setAerialView(false);
        manager.setFittedView(true);
        manager.setShortcut(img::kShortcutSave, Qt::Key_O);
        // A zero key is not written, so the key stored before comes back.
        manager.setShortcut(img::kShortcutOpen, Qt::Key_K);
        manager.setShortcut(img::kShortcutOpen, 0);
    }
    // The inner scope has destroyed the first manager, and reopening rereads the file, so
    // everything below comes from disk.
    file.reopen();
    const std::string stored = file.store()->get("format_list", "");
    // No plain "BMP" in the stored value shows that the format list is written encrypted.
    EXPECT_EQ(stored.find("BMP"), std::string::npos) << stored;

    ImgBrowserMgr restarted(file.store(), CD->crypt);
    EXPECT_FALSE(restarted.wheelIsZoom());
    EXPECT_TRUE(restarted.isLongImage());
    EXPECT_FALSE(restarted.aerialView());
    EXPECT_TRUE(restarted.fittedView());
    EXPECT_EQ(restarted.formatList(), QStringList({"*.BMP", "*.ICO"}));
    EXPECT_EQ(restarted.shortcut(img::kShortcutSave), Qt::Key_O);
    EXPECT_EQ(restarted.shortcut(img::kShortcutOpen), Qt::Key_K);
}

// The raw text written to format_list before the manager is built, and the list the manager should
// then report.
struct StoredFormats {
    const char* name;
    std::string stored;
    QStringList expected;
};

TEST(ImgBrowserMgr, StoredFormatListIsReadOnlyAsFarAsItIsUsable)
{
    const QStringList defaults = ImgBrowserMgr::defaultFormatList();
    // A value that fails to decrypt, is not a JSON array or has no non-empty string entry falls
    // back to the defaults; in mixed arrays only the non-empty strings are kept, a comment is
    // tolerated, and 5000 levels of nesting reject the whole list even when a usable string comes
    // before it.
    const StoredFormats cases[] = {
        {"not cipher text", "this is not base64!", defaults},
        {"another key", encrypted(R"(["*.PNG"])", "0123456789abcdef"), defaults},
        {"not JSON", encrypted("*.PNG, *.JPG"), defaults},
        {"an object", encrypted(R"({"formats": ["*.PNG"]})"), defaults},
        {"an empty array", encrypted("[]"), defaults},
        {"no string entry", encrypted(R"([["*.PNG"], {"x": 1}, 3, null, ""])"), defaults},
        {"strings among others", encrypted(R"(["*.PNG", ["*.SVG"], {"a": 1}, "*.JPG"])"),
         {"*.PNG", "*.JPG"}},
        {"with a comment", encrypted("// kept by hand\n[\"*.GIF\"]"), {"*.GIF"}},
        {"nested 5000 deep", encrypted(std::string(5000, '[') + std::string(5000, ']')), defaults},
        {"a deep entry among strings",
         encrypted("[\"*.PNG\", " + std::string(5000, '[') + std::string(5000, ']') + "]"), defaults},
    };
    for (const StoredFormats& c : cases) {
        ConfigFile file(storePath());
        file.store()->set("format_list", c.stored.c_str());
        ImgBrowserMgr manager(file.store(), CD->crypt);
        EXPECT_EQ(manager.formatList(), c.expected) << c.name;
    }
}

TEST(ImgBrowserMgr, StoredShortcutsThatAreNoKeyReadAsTheDefault)
{
    const struct {
        const char* stored;
        int expected;
    } cases[] = {
        {"0", Qt::Key_S}, {"abc", Qt::Key_S}, {"12abc", Qt::Key_S}, {"-5", Qt::Key_S},
        {"", Qt::Key_S},  {" 79 ", Qt::Key_O},
    };
    for (const auto& c : cases) {
        ConfigFile file(storePath());
        // The same text goes to two shortcuts to show that each one falls back to its own default.
        file.store()->set("shortcut_save", c.stored);
        file.store()->set("shortcut_setting", c.stored);
        ImgBrowserMgr manager(file.store(), CD->crypt);
        EXPECT_EQ(manager.shortcut(img::kShortcutSave), c.expected) << '"' << c.stored << '"';
        const int setting = c.expected == Qt::Key_S ? int(Qt::Key_F10) : c.expected;
        EXPECT_EQ(manager.shortcut(img::kShortcutSetting), setting) << '"' << c.stored << '"';
    }
}

TEST(ImgBrowserMgr, IdsFollowTheOrderOfAddingAndAreNeverReused)
{
    const QString folder = viewer_test::freshFolder("pictures");
    const QString a = viewer_test::writePicture(folder + "/a.png", QSize(4, 4));
    const QString b = viewer_test::writePicture(folder + "/b.png", QSize(4, 4));
    // With a null store and crypt, the manager keeps pictures with nothing persisted.
    ImgBrowserMgr manager(nullptr, nullptr);

    // Adding the same path twice gives two records, with consecutive ids from first.
    manager.addImages({a, b, a});
    ASSERT_EQ(manager.count(), 3);
    const int first = manager.records().begin()->first;
    EXPECT_EQ(manager.record(first)->path(), a);
    EXPECT_EQ(manager.record(first + 1)->name(), "b.png");
    EXPECT_EQ(manager.record(first + 2)->path(), a);

    // Removing leaves a gap at first+1, and the next picture takes first+3, not the freed id.
    manager.removeImage(first + 1);
    EXPECT_EQ(manager.record(first + 1), nullptr);
    // A file that does not exist is still added, with the placeholder path and name, so the count
    // returns to 3.
    manager.addImages({folder + "/gone.png"});
    const img::ImageRecord* missing = manager.record(first + 3);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->path(), ":/themes/brown/list/default_image.png");
    EXPECT_EQ(missing->name(), "文件不存在");
    EXPECT_EQ(manager.count(), 3);
}

TEST(ImgBrowserMgr, AerialViewIsAnnouncedOnlyWhilePicturesAreOpen)
{
    ConfigFile file(storePath());
    ImgBrowserMgr manager(file.store(), CD->crypt);
    QSignalSpy announced(&manager, &ImgBrowserMgr::sig_aerialView);

    manager.setAerialView(false);
    // With no pictures open, the change is stored as "0" but not announced.
    EXPECT_EQ(announced.count(), 0);
    EXPECT_STREQ(file.store()->get("aerial_view", ""), "0");

    manager.addImages({":/logo.png"});
    manager.setAerialView(true);
    // Once a picture is open, the change is announced once, with an empty string and the new
    // value.
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced[0][0].toString(), QString());
    EXPECT_TRUE(announced[0][1].toBool());
}

TEST(ImgBrowserMgr, KeyClashesOnlyWithShortcutsOfTheSameModifier)
{
    ImgBrowserMgr manager(nullptr, nullptr);
    const struct {
        int index;
        int key;
        int clash;
    } cases[] = {
        // Ctrl + "=" is zoom in already: saving could never be reached with it.
        {img::kShortcutSave, Qt::Key_Equal, img::kShortcutAmplification},
        {img::kShortcutSave, Qt::Key_D, img::kShortcutOpen},
        {img::kShortcutShrink, Qt::Key_0, img::kShortcutSrc},
        {img::kShortcutSave, Qt::Key_S, -1},
        // Save as is the only Shift shortcut; Ctrl + S does not stand in its way.
        {img::kShortcutSaveAs, Qt::Key_D, -1},
        {img::kShortcutFull, Qt::Key_Delete, img::kShortcutDelete},
        {img::kShortcutSetting, Qt::Key_Return, img::kShortcutFull},
        {img::kShortcutFull, Qt::Key_S, -1},
    };
    for (const auto& c : cases) {
        // clashingShortcut returns the index of another shortcut in the same modifier group that
        // already uses the key, or -1; a shortcut is not counted against itself, so save with S
        // gives -1.
        EXPECT_EQ(manager.clashingShortcut(c.index, c.key), c.clash)
            << "index " << c.index << " key " << c.key;
    }
}

}  // namespace
