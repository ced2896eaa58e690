// The style-sheet editor inside a running bridge: its history surviving restarts, loading a
// sheet, describing a picked widget, and the picking overlay.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "module_log.h"
#include "skin/style_sheet_editor.h"
#include "skin/transparent_gview.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "test_files.h"

namespace {

using test_support::readFile;

// Finds a text field of the editor by object name, searching all its descendants.
QPlainTextEdit* text(StyleSheetEditor& editor, const char* name)
{
    return editor.findChild<QPlainTextEdit*>(QLatin1String(name));
}

QPushButton* pushButton(StyleSheetEditor& editor, const char* name)
{
    return editor.findChild<QPushButton*>(QLatin1String(name));
}

// Each test runs against a freshly started bridge, which is stopped afterwards. The log and config
// folder is set once for the suite, before the first start, so every restart finds the same stored
// configuration.
class EditorInBridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bg::SetConfigLogDir(freshTestFolder("editor-bridge").c_str()); }

    void SetUp() override { startBridge(); }
    void TearDown() override { bg::UninitBridge(); }

    static void startBridge()
    {
        // InitBridge takes writable char pointers, hence the name copied into an array instead of
        // a string literal.
        char name[] = "vellum_skin_test";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(bg::InitBridge(1, argv), 0);
        // CD is checked here because the tests reach the configuration and the data bus only
        // through it.
        ASSERT_NE(CD, nullptr);
    }

    // Reads the admin configuration back from its file, so the tests see what was really written
    // to disk.
    static std::string adminConf() { return readFile(CD->config->filePath()); }
};

TEST_F(EditorInBridge, HistorySurvivesARestartStoredEncoded)
{
    const QString history = QStringLiteral("QPushButton#ok {\n    color: #ffdd27;\n}\n/* 中文 */");
    {
        // The inner scope destroys the editor after close(), so whatever closing or destruction
        // saves is on disk before the file is read.
        StyleSheetEditor editor(nullptr, QString());
        editor.show();
        text(editor, "plainTextEdit_history")->setPlainText(history);
        editor.close();
    }
    const std::string stored = adminConf();
    EXPECT_NE(stored.find("qss_history_1 : "), std::string::npos) << stored;
    // The colour value must not show up as plain text, only in encoded form under qss_history_1.
    EXPECT_EQ(stored.find("ffdd27"), std::string::npos) << "stored encoded, not as plain text";

    // A full stop and restart shows that the history comes back from the stored file rather than
    // from memory.
    bg::UninitBridge();
    startBridge();
    StyleSheetEditor restarted(nullptr, QString());
    EXPECT_EQ(text(restarted, "plainTextEdit_history")->toPlainText(), history);
}

TEST_F(EditorInBridge, SavingAnEmptyHistoryKeepsTheStoredOne)
{
    {
        StyleSheetEditor editor(nullptr, QString());
        text(editor, "plainTextEdit_history")->setPlainText(QStringLiteral("#a { color: red; }"));
        editor.saveConf();
    }
    const std::string before = adminConf();
    {
        StyleSheetEditor editor(nullptr, QString());
        text(editor, "plainTextEdit_history")->clear();
        editor.saveConf();
    }
    // Saving an empty history must leave the file byte for byte as it was, and the earlier entry
    // still loads.
    EXPECT_EQ(adminConf(), before);
    StyleSheetEditor editor(nullptr, QString());
    EXPECT_EQ(text(editor, "plainTextEdit_history")->toPlainText(), QStringLiteral("#a { color: red; }"));
}

TEST_F(EditorInBridge, HistoryIsSavedWhenTheApplicationQuitsWithTheEditorOpen)
{
    StyleSheetEditor editor(nullptr, QString());
    editor.show();
    text(editor, "plainTextEdit_history")->setPlainText(QStringLiteral("#quit { color: green; }"));
    // Setting the text alone writes nothing; the key must still be absent here for the check after
    // quitting to mean anything.
    ASSERT_EQ(adminConf().find("qss_history_1"), std::string::npos);
    // A zero-delay timer quits the loop as soon as exec() starts, which runs the application's
    // quit path while the editor is still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    EXPECT_NE(adminConf().find("qss_history_1 : "), std::string::npos) << adminConf();
}

TEST_F(EditorInBridge, SavingToHistoryAppendsTheTrimmedStyleAndStoresItAtOnce)
{
    StyleSheetEditor editor(nullptr, QString());
    auto* tabs = editor.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_EQ(tabs->count(), 2) << "the application-wide page is not shown";
    text(editor, "plainTextEdit_newStyle")->setPlainText(QStringLiteral("  #b { color: blue; }\n\n"));
    pushButton(editor, "pushButton_cacheToHistory")->click();
    // A second click with only spaces adds nothing, so the history holds just the one trimmed
    // entry.
    text(editor, "plainTextEdit_newStyle")->setPlainText(QStringLiteral("   "));
    pushButton(editor, "pushButton_cacheToHistory")->click();

    EXPECT_EQ(text(editor, "plainTextEdit_history")->toPlainText(), QStringLiteral("#b { color: blue; }"));
    // Saving to the history also switches the editor to the history tab.
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tabHistory"));
    EXPECT_NE(adminConf().find("qss_history_1 : "), std::string::npos) << "saved without closing";
}

TEST_F(EditorInBridge, ChosenSheetIsReadAsUtf8WithoutBeingApplied)
{
    const QString folder = QString::fromStdString(freshTestFolder("sheets"));
    // A non-ASCII file name checks that the path survives as Unicode, including when it is stored
    // as qss_lastDir.
    const QString path = folder + "/中文.qss";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("/* 标题栏 */ QLabel { color: #123456; }").toUtf8());
    file.close();

    StyleSheetEditor editor(nullptr, QString());
    editor.show();
    // The file dialog runs modally inside click(), so this timer fires from the dialog's own event
    // loop once the dialog is up.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择样式表"));
        // The name field ignores selectFile() while it has the focus, which it takes once
        // the dialog is active.
        if (QWidget* focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible())
            dialog->reject();  // a refused choice fails the case instead of hanging it
    });
    pushButton(editor, "pushButton_chooseFile")->click();

    EXPECT_EQ(text(editor, "plainTextEdit_styleFile")->toPlainText(),
              QStringLiteral("/* 标题栏 */ QLabel { color: #123456; }"));
    // Choosing a file only fills the editor; the application's sheet stays empty.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // qss_lastDir holds the full path of the chosen file, compared as UTF-8 bytes.
    EXPECT_STREQ(CD->config->get("qss_lastDir", ""), path.toUtf8().constData());
}

TEST_F(EditorInBridge, BuiltInSheetsApplyToTheApplication)
{
    StyleSheetEditor editor(nullptr, QString());
    // A built-in sheet is applied to the application as soon as it loads. The apply button
    // therefore stays disabled until the text is edited.
    editor.loadStyleSheet(QStringLiteral("Coffee"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#7a5236")));
    EXPECT_EQ(text(editor, "plainTextEdit_styleFile")->toPlainText(), qApp->styleSheet());
    EXPECT_FALSE(pushButton(editor, "applyButton")->isEnabled());
    text(editor, "plainTextEdit_styleFile")->setPlainText(QStringLiteral("QLabel { color: red; }"));
    EXPECT_TRUE(pushButton(editor, "applyButton")->isEnabled());
    pushButton(editor, "applyButton")->click();
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: red; }"));
    // Resets the application-wide sheet so that later tests start unstyled.
    qApp->setStyleSheet(QString());
}

// No bridge is needed here: describing a target and applying a style to it work on the widget
// alone.
TEST(EditorTarget, DescribesThePickedWidgetAndOffersARuleUnlessItHasOne)
{
    StyleSheetEditor editor(nullptr, QString());
    QPushButton button;
    button.setObjectName(QStringLiteral("pushButton_ok"));
    button.setStyleSheet(QStringLiteral("color: red;"));
    // The description lists class, base class, object name and the current sheet. Then comes a
    // ready rule (拼接) that wraps the bare declarations in a class#name selector, and then the
    // given hierarchy.
    editor.slotTargetWidget(&button, QStringLiteral("== name(pushButton_ok)\n"));
    EXPECT_EQ(text(editor, "plainTextEdit_target")->toPlainText(),
              QStringLiteral("className:  QPushButton\nsuperClassName:  QAbstractButton\n"
                             "objectName: pushButton_ok\nstyleSheet: color: red;\n"
                             "拼接:\nQPushButton#pushButton_ok {\n    color: red;\n}\n"
                             "控件层次:\n== name(pushButton_ok)\n"));
    EXPECT_EQ(editor.target(), &button);

    button.setStyleSheet(QStringLiteral("#pushButton_ok { color: red; }"));
    // A sheet that already has its own selector gets no combined rule.
    editor.slotTargetWidget(&button, QString());
    EXPECT_FALSE(text(editor, "plainTextEdit_target")->toPlainText().contains(QStringLiteral("拼接")));

    text(editor, "plainTextEdit_newStyle")->setPlainText(QStringLiteral("color: blue;"));
    // Applying a style replaces the target's own sheet with the new text.
    pushButton(editor, "pushButton_applyStyle")->click();
    EXPECT_EQ(button.styleSheet(), QStringLiteral("color: blue;"));

    editor.slotTargetWidget(nullptr, QString());
    EXPECT_TRUE(text(editor, "plainTextEdit_target")->toPlainText().isEmpty());
}

TEST_F(EditorInBridge, PickWithoutARootWindowClosesTheOverlay)
{
    TransparentGView overlay;
    overlay.resize(400, 300);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    // No main window is published on the data bus, so the click finds nothing to pick and the
    // overlay hides itself.
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(EditorInBridge, PickFindsTheDeepestWidgetOfTheMainWindow)
{
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    auto* panel = new QWidget(&root);
    panel->setObjectName(QStringLiteral("panel"));
    auto* button = new QPushButton(QStringLiteral("确定"), panel);
    button->setObjectName(QStringLiteral("pushButton_ok"));
    auto* hidden = new QLabel(panel);
    hidden->setObjectName(QStringLiteral("label_hidden"));
    // The hidden label covers exactly the button's area; the pick must skip invisible widgets and
    // still return the button.
    hidden->hide();
    panel->setGeometry(20, 20, 200, 100);
    button->setGeometry(10, 10, 80, 30);
    hidden->setGeometry(10, 10, 80, 30);
    root.resize(300, 200);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // The root window goes onto the data bus as a raw pointer under DKey_MainWin, and the overlay
    // searches below it.
    CD->datas->set("DKey_MainWin", bg::Value(static_cast<void*>(&root)), true);

    TransparentGView overlay;
    QWidget* found = nullptr;
    QString hierarchy;
    QObject::connect(&overlay, &TransparentGView::signalTargetWidget, [&](QWidget* w, const QString& h) {
        found = w;
        hierarchy = h;
    });
    // Global coordinates are used because the overlay and the root are separate windows.
    const QPoint onButton = button->mapToGlobal(QPoint(5, 5));
    // indexWidget both returns the pick and emits signalTargetWidget, which the lambda has already
    // recorded when the next check runs.
    EXPECT_EQ(overlay.indexWidget(onButton), button);
    EXPECT_EQ(found, button);
    // The hierarchy starts below the root, and each deeper level adds four spaces after ==.
    EXPECT_EQ(hierarchy, QStringLiteral("== name(panel)\n==     name(pushButton_ok)\n"));
    EXPECT_EQ(overlay.highlight(), QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    // The point (250,150) is inside root but outside panel, which covers x 20..220 and y 20..120,
    // so nothing below the root is hit.
    EXPECT_EQ(overlay.indexWidget(root.mapToGlobal(QPoint(250, 150))), nullptr);
}

TEST_F(EditorInBridge, PickNeverFollowsAWindowThatIsGone)
{
    auto* gone = new QWidget();
    CD->datas->set("DKey_MainWin", bg::Value(static_cast<void*>(gone)), true);
    // The bus still holds the pointer after the window is deleted; the pick must come back null
    // instead of walking it.
    delete gone;
    TransparentGView overlay;
    EXPECT_EQ(overlay.indexWidget(QPoint(10, 10)), nullptr);
}

}  // namespace
