// The settings window and its shortcut boxes, driven as a person would.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "DialogCatchers.h"
#include "ViewerFixture.h"
#include "forms/SettingForm.h"
#include "forms/TextEdit.h"
#include "model/ImgBrowserMgr.h"

using img::ImgBrowserMgr;

namespace {

// The form reads from and stores into this singleton; SetUp resets it before each test, so values
// read here start from what resetManager leaves.
ImgBrowserMgr* manager()
{
    return ImgBrowserMgr::instance();
}

// Clicks a check box or radio button where a person does: on its indicator. The middle of a
// box stretched by its layout lies outside what it reacts to.
void tick(QAbstractButton* button)
{
    // The position comes after the modifiers in QTest::mouseClick's parameters, so Qt::NoModifier
    // has to be given explicitly.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// The form is a member, so it is built before SetUp resets the manager; tests that depend on
// stored values call form.loadFromManager() to pull them in again.
class SettingFormTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::resetManager(); }

    template <typename T>
    T* child(const char* name)
    {
        // A missing widget records a failure naming it but does not stop the test, and the caller
        // gets nullptr.
        T* found = form.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Names come back in the fixed order of the list below, not in the order the boxes were ticked
    // or the formats stored: {"*.JPG", "*.PNG"} would read back as PNG, JPG.
    QStringList checkedFormatBoxes()
    {
        QStringList names;
        // These eight boxes are what SelectAllTouchesTheFormatBoxesOnly counts against with size()
        // == 8.
        for (const char* name : {"PNG", "JPG", "SVG", "BMP", "TIFF", "ICO", "JFIF", "WEBP"}) {
            if (child<QCheckBox>(qPrintable(QString("checkBox_") + name))->isChecked()) {
                names << name;
            }
        }
        return names;
    }

    SettingForm form;
};

// Letters, digits and F1 to F12 show as themselves, Key_Equal shows as "+", Return and Enter both
// show as "Enter", and keys without a name, such as BracketLeft, F13, Escape and Insert, give an
// empty string.
TEST(TextEditKeyNames, NamedKeysAndTheRest)
{
    const struct {
        int key;
        const char* name;
    } cases[] = {
        {Qt::Key_A, "A"},        {Qt::Key_S, "S"},        {Qt::Key_Z, "Z"},
        {Qt::Key_0, "0"},        {Qt::Key_Minus, "-"},    {Qt::Key_Equal, "+"},
        {Qt::Key_Space, " "},    {Qt::Key_At, "@"},       {Qt::Key_BracketLeft, ""},
        {Qt::Key_F1, "F1"},      {Qt::Key_F12, "F12"},    {Qt::Key_F13, ""},
        {Qt::Key_Delete, "Delete"}, {Qt::Key_Return, "Enter"}, {Qt::Key_Enter, "Enter"},
        {Qt::Key_Home, "Home"},  {Qt::Key_End, "End"},    {Qt::Key_PageUp, "PgUp"},
        {Qt::Key_PageDown, "PgOn"}, {Qt::Key_Escape, ""}, {Qt::Key_Insert, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextEdit::keyName(c.key), QString(c.name)) << "key " << c.key;
    }

    TextEdit box;
    box.setShortcut(img::kShortcutSave, "Ctrl + ", Qt::Key_S);
    // Insert has no name, so only the prefix stays visible and key() still reports S.
    box.showKey(Qt::Key_Insert);
    EXPECT_EQ(box.toPlainText(), "Ctrl + ");
    EXPECT_EQ(box.key(), int(Qt::Key_S)) << "a key without a name is not the shown key";
}

// E.g. the row pressing D in the save box: D already belongs to another shortcut, so the box keeps
// "Ctrl + S", the manager keeps Key_S and exactly one warning appears.
TEST_F(SettingFormTest, KeysPressedInTheBoxesAreShownAndStoredUnlessTheyClash)
{
    const struct {
        const char* box;
        int index;
        int key;
        const char* shown;
        int stored;
        bool refused;
    } cases[] = {
        {"lineEdit_amplification", img::kShortcutAmplification, Qt::Key_Equal, "Ctrl + +", Qt::Key_Equal, false},
        {"lineEdit_save", img::kShortcutSave, Qt::Key_S, "Ctrl + S", Qt::Key_S, false},
        {"lineEdit_save", img::kShortcutSave, Qt::Key_P, "Ctrl + P", Qt::Key_P, false},
        {"lineEdit_full", img::kShortcutFull, Qt::Key_F11, "F11", Qt::Key_F11, false},
        {"lineEdit_full", img::kShortcutFull, Qt::Key_Insert, "", Qt::Key_Insert, false},
        {"lineEdit_saveAs", img::kShortcutSaveAs, Qt::Key_D, "Shift+D", Qt::Key_D, false},
        // Ctrl + "=" zooms in, Ctrl + D opens the folder, Delete removes the picture.
        {"lineEdit_save", img::kShortcutSave, Qt::Key_Equal, "Ctrl + S", Qt::Key_S, true},
        {"lineEdit_save", img::kShortcutSave, Qt::Key_D, "Ctrl + S", Qt::Key_S, true},
        {"lineEdit_setting", img::kShortcutSetting, Qt::Key_Delete, "F10", Qt::Key_F10, true},
    };
    for (const auto& c : cases) {
        // Resetting for every row keeps an earlier row's stored key, such as P for save, from
        // clashing with a later row.
        viewer_test::resetManager();
        form.loadFromManager();
        // Made inside the loop so its count covers only this row's key press.
        viewer_test::BoxAnswers warning;
        QTest::keyClick(child<TextEdit>(c.box), Qt::Key(c.key));
        EXPECT_EQ(child<TextEdit>(c.box)->toPlainText(), QString(c.shown)) << c.box << " " << c.key;
        EXPECT_EQ(manager()->shortcut(c.index), c.stored) << c.box << " " << c.key;
        EXPECT_EQ(warning.count(), c.refused ? 1 : 0) << c.box << " " << c.key;
        if (c.refused) {
            // The warning's title, text and single button are compared literally.
            EXPECT_EQ(warning.titles(), QStringList({"提示"}));
            EXPECT_EQ(warning.texts(), QStringList({"不可以与其他快捷键重复"}));
            EXPECT_EQ(warning.buttons(), QList<QStringList>({{"确定"}}));
        }
    }
}

// Modifiers pressed alone change neither the shown text nor the stored key.
TEST_F(SettingFormTest, ModifierPressedAloneIsNoShortcut)
{
    TextEdit* save = child<TextEdit>("lineEdit_save");
    for (Qt::Key modifier : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta}) {
        QTest::keyClick(save, modifier);
    }
    EXPECT_EQ(save->toPlainText(), "Ctrl + S");
    EXPECT_EQ(manager()->shortcut(img::kShortcutSave), int(Qt::Key_S));
    // The press of S that follows Ctrl is the one that counts.
    QTest::keyClick(save, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(manager()->shortcut(img::kShortcutSave), int(Qt::Key_K));
}

// The stored order, BMP then JPG then ICO, differs both from the order the boxes were ticked and
// from the order checkedFormatBoxes walks them.
TEST_F(SettingFormTest, ClosingStoresTheCheckedFormatsInTheirFixedOrder)
{
    manager()->setViewSettings(true, false, {"*.PNG", "*.JPG"});
    form.loadFromManager();
    EXPECT_EQ(checkedFormatBoxes(), QStringList({"PNG", "JPG"}));
    // Only two of the eight formats are in the list, so "all" starts unticked.
    EXPECT_FALSE(child<QRadioButton>("radioButton_all")->isChecked());

    // Shown first so the layout has sized the buttons; tick aims by each button's height().
    form.show();
    tick(child<QCheckBox>("checkBox_PNG"));
    tick(child<QCheckBox>("checkBox_ICO"));
    tick(child<QCheckBox>("checkBox_BMP"));
    tick(child<QRadioButton>("radioButton_fli_over"));
    tick(child<QCheckBox>("checkBox_long_image"));
    // Ticks alone leave the manager holding the loaded list until close().
    EXPECT_EQ(manager()->formatList(), QStringList({"*.PNG", "*.JPG"})) << "stored on close only";
    form.close();

    EXPECT_EQ(manager()->formatList(), QStringList({"*.BMP", "*.JPG", "*.ICO"}));
    EXPECT_FALSE(manager()->wheelIsZoom());
    EXPECT_TRUE(manager()->isLongImage());
}

TEST_F(SettingFormTest, EscapeHidesWithoutStoringButTheAerialViewIsStoredAtOnce)
{
    form.show();
    tick(child<QCheckBox>("checkBox_aerialview"));
    // The box starts ticked, as SelectAllTouchesTheFormatBoxesOnly asserts, so one tick turns it
    // off and the manager already reports false before any close.
    EXPECT_FALSE(manager()->aerialView());
    tick(child<QCheckBox>("checkBox_PNG"));
    tick(child<QRadioButton>("radioButton_fli_over"));

    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // After Escape the format and wheel changes are dropped: the list is the default one SetUp's
    // reset leaves.
    EXPECT_EQ(manager()->formatList(), ImgBrowserMgr::defaultFormatList());
    EXPECT_TRUE(manager()->wheelIsZoom());
    EXPECT_FALSE(manager()->aerialView());
}

TEST_F(SettingFormTest, SelectAllTouchesTheFormatBoxesOnly)
{
    auto* all = child<QRadioButton>("radioButton_all");
    auto* longImage = child<QCheckBox>("checkBox_long_image");
    auto* aerial = child<QCheckBox>("checkBox_aerialview");
    form.show();
    ASSERT_TRUE(all->isChecked());
    ASSERT_FALSE(longImage->isChecked());
    ASSERT_TRUE(aerial->isChecked());

    // Unticking "all" clears every format box and ticking it again sets all eight; neither touches
    // the long-image or aerial-view box.
    tick(all);
    EXPECT_FALSE(all->isChecked());
    EXPECT_TRUE(checkedFormatBoxes().isEmpty());
    tick(all);
    EXPECT_EQ(checkedFormatBoxes().size(), 8);
    EXPECT_FALSE(longImage->isChecked());
    EXPECT_TRUE(aerial->isChecked());

    // Ticking every box by hand leaves "all" as it was until the form is loaded again.
    tick(all);
    // Only the long-image and aerial-view boxes are not format boxes; skipping them ticks each of
    // the eight, all unchecked by the previous tick of "all".
    for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
        if (box != longImage && box != aerial) {
            tick(box);
        }
    }
    EXPECT_EQ(checkedFormatBoxes().size(), 8);
    EXPECT_FALSE(all->isChecked());
    form.close();
    // Closing stored all eight formats, so reloading derives "all" as ticked from the stored list.
    form.loadFromManager();
    EXPECT_TRUE(all->isChecked());
}

TEST_F(SettingFormTest, OnlyWholeExtensionsCheckBoxes)
{
    // Of these malformed and decorated entries only PNG, SVG and TIFF come out ticked: "*.JPEG"
    // ticks no box, and quotes or spaces around "*.SVG" and "*.TIFF" do not stop a match.
    manager()->setViewSettings(true, false, {"*.", "PNG", "*.png", "*.JPEG", "\"*.SVG\"", " *.TIFF "});
    form.loadFromManager();
    EXPECT_EQ(checkedFormatBoxes(), QStringList({"PNG", "SVG", "TIFF"}));
}

TEST_F(SettingFormTest, NavigationShowsOnePageWithItsButtonChecked)
{
    auto* pages = child<QStackedWidget>("stackedWidget");
    const struct {
        const char* button;
        const char* page;
    } cases[] = {
        {"pushButton_format", "page_format"},
        {"pushButton_shortcut", "page_shortcut"},
        {"pushButton_convention", "page_convention"},
    };
    // The convention page is the one shown when the form is built.
    EXPECT_EQ(pages->currentWidget()->objectName(), "page_convention");
    for (const auto& c : cases) {
        QTest::mouseClick(child<QPushButton>(c.button), Qt::LeftButton);
        EXPECT_EQ(pages->currentWidget()->objectName(), c.page);
        for (const auto& other : cases) {
            // Comparing the char pointers is enough: both come from the same cases table, so equal
            // pointers mean the same row.
            EXPECT_EQ(child<QPushButton>(other.button)->isChecked(), other.button == c.button);
        }
    }
}

}  // namespace
