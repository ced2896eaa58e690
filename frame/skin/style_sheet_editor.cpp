/*
 * Builds the style-tool dialog. It selects the running application style, applies an initial
 * sheet, and restores two text histories from the main configuration, decoding each through the
 * shared bus. Text edited on the sheet page reaches the application only through the apply button,
 * which every text change enables. The find-widget button opens a TransparentGView overlay; the
 * widget it picks becomes target_, so a new sheet can be tried on that widget alone. Histories are
 * written back on hide, on caching a style and on aboutToQuit, and both file dialogs start from a
 * path kept under one configuration key.
 */
#include "skin/style_sheet_editor.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QStyleFactory>

#include "module/bridge_access.h"
#include "module/vellum_log.h"
#include "skin/transparent_gview.h"
#include "tessel/config.h"
#include "tessel/datas.h"
#include "ui_style_sheet_editor.h"

namespace {

// %1 is the index of the text box: 0 for the sheet edit, 1 for the history, in the order loadConf
// and saveConf both use.
constexpr const char* kHistoryKey = "qss_history_%1";
constexpr const char* kLastDirKey = "qss_lastDir";
constexpr const char* kChooseTitle = "选择样式表";
constexpr const char* kChooseFilter = "样式文件 (*.qss *.css)";
constexpr const char* kExportTitle = "保存样式表";
constexpr const char* kExportFilter = "*.qss *.css";
constexpr const char* kStylePageTitle = "样式选择";
constexpr const char* kEditPageTitle = "控件样式定制";
constexpr const char* kHistoryPageTitle = "历史记录";

QString historyKey(int index)
{
    return QString::fromLatin1(kHistoryKey).arg(index);
}

// "QFusionStyle" → "Fusion", the name QStyleFactory knows it by.
QString styleKeyOf(const QStyle* style)
{
    const QString className = QString::fromLatin1(style->metaObject()->className());
    // "^." drops the first character and "Style$" anchors the end, so "QFusionStyle" captures
    // "Fusion". A class name that does not match is returned whole, and if it is no factory key,
    // the combo keeps its first item.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^.(.*)\\+?Style$")).match(className);
    return match.hasMatch() ? match.captured(1) : className;
}

QString readUtf8(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = !path.isEmpty() && file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

// Stops at the first zero byte, as a text file with trailing padding would need.
QString untilZero(const QString& text)
{
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

}  // namespace

StyleSheetEditor::StyleSheetEditor(QWidget* parent, const QString& initialSheetPath)
    : QDialog(parent), ui(new Ui::StyleSheetEditor)
{
    ui->setupUi(this);
    // The combo is filled before the initial sheet is loaded, so the running style is selected
    // from the start.
    selectCurrentStyle();
    loadStyleSheetFrom(initialSheetPath);
    // Connected after the initial load, so the text it sets does not enable the apply button.
    connect(ui->plainTextEdit_styleFile, &QPlainTextEdit::textChanged, this, &StyleSheetEditor::slotTextChanged);

    ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->tabStyle), QString::fromUtf8(kStylePageTitle));
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->tabEdit), QString::fromUtf8(kEditPageTitle));
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->tabHistory), QString::fromUtf8(kHistoryPageTitle));
    // The application-wide page stays built (its texts are kept and saved) but is not shown.
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->tabStyle));
    // Restoring a stored sheet text fires textChanged, so the apply button is enabled whenever a
    // history was shown.
    loadConf();

    // The editor lives until the process ends; the last histories are saved on the way out.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &StyleSheetEditor::saveConf);
}

StyleSheetEditor::~StyleSheetEditor() = default;

void StyleSheetEditor::selectCurrentStyle()
{
    const QString current = styleKeyOf(QApplication::style());
    // Every style the factory knows is listed; when findText returns -1 the combo stays at index
    // 0.
    ui->styleCombo->addItems(QStyleFactory::keys());
    const int index = ui->styleCombo->findText(current);
    if (index >= 0)
        ui->styleCombo->setCurrentIndex(index);
}

void StyleSheetEditor::loadStyleSheet(const QString& name)
{
    // Lower-cased, so a combo entry "Dark" resolves to ":/qss/dark.qss".
    loadStyleSheetFrom(QStringLiteral(":/qss/%1.qss").arg(name.toLower()));
}

void StyleSheetEditor::loadStyleSheetFrom(const QString& path)
{
    bool ok = false;
    const QString sheet = untilZero(readUtf8(path, &ok));
    if (ok) {
        qApp->setStyleSheet(sheet);
        ui->plainTextEdit_styleFile->setPlainText(sheet);
    } else {
        ui->plainTextEdit_styleFile->setPlainText(QString());
    }
    // Turned off after setPlainText, whose textChanged has just enabled it, because the shown
    // sheet is already the applied one.
    ui->applyButton->setEnabled(false);
}

void StyleSheetEditor::loadConf()
{
    bg::Abstract_Config* config = vellum::mainConfig();
    bg::Abstract_Datas* bus = vellum::sharedBus();
    // Without a configuration or a bus, the edit boxes keep the texts the form gave them.
    if (config == nullptr || bus == nullptr)
        return;
    QPlainTextEdit* const texts[] = {ui->plainTextEdit_styleFile, ui->plainTextEdit_history};
    // Index i pairs historyKey(i) with texts[i]; saveConf uses the same order, so the two arrays
    // must change together.
    for (int i = 0; i < 2; ++i) {
        const char* stored = config->get(historyKey(i).toUtf8().constData(), "");
        // A missing or empty stored value means nothing was saved for that box.
        if (stored == nullptr || stored[0] == '\0')
            continue;
        VELLUM_LOG_ERROR("-------- his = %s", stored);
        // decode reverses the encode done in saveConf; a result that is not a string is ignored.
        const bg::Value decoded = bus->decode(bg::Value(stored));
        const char* text = decoded.type == bg::TYPE_STR ? decoded.text : nullptr;
        VELLUM_LOG_ERROR("-----dec his = %s", text != nullptr ? text : "");
        if (text != nullptr && text[0] != '\0')
            texts[i]->setPlainText(QString::fromUtf8(text));
    }
}

void StyleSheetEditor::saveConf()
{
    bg::Abstract_Config* config = vellum::mainConfig();
    bg::Abstract_Datas* bus = vellum::sharedBus();
    if (config == nullptr || bus == nullptr)
        return;
    const QPlainTextEdit* const texts[] = {ui->plainTextEdit_styleFile, ui->plainTextEdit_history};
    for (int i = 0; i < 2; ++i) {
        const QString text = texts[i]->toPlainText();
        if (text.isEmpty())
            continue;
        const bg::Value encoded = bus->encode(bg::Value(text.toUtf8().constData()));
        if (encoded.text != nullptr)
            config->set(historyKey(i).toUtf8().constData(), encoded.text);
    }
    // Saved once, after both keys are set.
    if (config->save())
        VELLUM_LOG_DEBUG("save config OK!");
}

QWidget* StyleSheetEditor::target() const
{
    return target_.data();
}

void StyleSheetEditor::on_styleCombo_activated(const QString& styleName)
{
    QApplication::setStyle(styleName);
    ui->applyButton->setEnabled(false);
}

void StyleSheetEditor::on_styleSheetCombo_activated(const QString& styleSheetName)
{
    loadStyleSheet(styleSheetName);
}

void StyleSheetEditor::on_applyButton_clicked()
{
    // The whole edit text is applied, even an empty one, which clears the application's style
    // sheet.
    qApp->setStyleSheet(ui->plainTextEdit_styleFile->toPlainText());
    ui->applyButton->setEnabled(false);
}

void StyleSheetEditor::on_pushButton_chooseFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, QString::fromUtf8(kChooseTitle),
                                                      startPath(&choosePath_), QString::fromUtf8(kChooseFilter));
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the directory is kept even when reading fails.
    remember(&choosePath_, path);
    // Only shown, not applied: the change enables the apply button, and the sheet takes effect on
    // its click.
    showStyleFile(path);
}

void StyleSheetEditor::showStyleFile(const QString& path)
{
    bool ok = false;
    const QString sheet = readUtf8(path, &ok);
    if (ok)
        ui->plainTextEdit_styleFile->setPlainText(sheet);
}

void StyleSheetEditor::on_pushButton_findWidget_clicked()
{
    // The QPointer turns null if the overlay is deleted, and a new one is made then; otherwise the
    // same overlay is shown again, with its signal connected only once.
    if (!overlay_) {
        overlay_ = new TransparentGView();
        connect(overlay_, &TransparentGView::signalTargetWidget, this, &StyleSheetEditor::slotTargetWidget);
    }
    overlay_->showFullScreen();
}

void StyleSheetEditor::on_pushButton_applyStyle_clicked()
{
    // target_ is null when nothing was picked or the picked widget has died.
    if (target_)
        target_->setStyleSheet(ui->plainTextEdit_newStyle->toPlainText());
}

void StyleSheetEditor::on_pushButton_cacheToHistory_clicked()
{
    // Trimmed, so a blank or whitespace-only style never enters the history.
    const QString style = ui->plainTextEdit_newStyle->toPlainText().trimmed();
    if (style.isEmpty())
        return;
    ui->plainTextEdit_history->appendPlainText(style);
    ui->tabWidget->setCurrentWidget(ui->tabHistory);
    VELLUM_LOG_DEBUG("保存到历史：%s", style.toUtf8().constData());
    // Written to the configuration at once, not only on hide or quit.
    saveConf();
}

void StyleSheetEditor::on_pushButton_export_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8(kExportTitle),
                                                      startPath(&exportPath_), QString::fromLatin1(kExportFilter));
    if (path.isEmpty())
        return;
    remember(&exportPath_, path);
    // Written aside and renamed over, so a failed write never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The history page is exported, not the sheet edit page.
    file.write(ui->plainTextEdit_history->toPlainText().toUtf8());
    file.commit();
}

void StyleSheetEditor::slotTextChanged()
{
    ui->applyButton->setEnabled(true);
}

void StyleSheetEditor::slotTargetWidget(QWidget* widget, const QString& hierarchy)
{
    // Set even for null, so a failed pick also drops the previous target.
    target_ = widget;
    if (widget == nullptr) {
        ui->plainTextEdit_target->clear();
        return;
    }
    const QMetaObject* meta = widget->metaObject();
    const QString className = QString::fromLatin1(meta->className());
    const QString superName =
        meta->superClass() != nullptr ? QString::fromLatin1(meta->superClass()->className()) : QString();
    const QString sheet = widget->styleSheet();
    QString text;
    text += QStringLiteral("className:  %1\n").arg(className);
    text += QStringLiteral("superClassName:  %1\n").arg(superName);
    text += QStringLiteral("objectName: %1\n").arg(widget->objectName());
    text += QStringLiteral("styleSheet: %1\n").arg(sheet);
    // A sheet without '#' is taken as bare declarations and shown wrapped as a rule, e.g.
    // "color:red;" on a QPushButton named ok becomes "QPushButton#ok { color:red; }".
    if (!sheet.contains(QLatin1Char('#'))) {
        text += QStringLiteral("拼接:\n");
        text += QStringLiteral("%1#%2 {\n").arg(className, widget->objectName());
        text += QStringLiteral("    %1\n").arg(sheet);
        text += QStringLiteral("}\n");
    }
    text += QStringLiteral("控件层次:\n");
    text += hierarchy;
    ui->plainTextEdit_target->setPlainText(text);
}

void StyleSheetEditor::hideEvent(QHideEvent* event)
{
    // Saved before the base handler, whether the dialog is hidden or closed.
    saveConf();
    QDialog::hideEvent(event);
}

QString StyleSheetEditor::startPath(RememberedPath* remembered)
{
    // Both remembered paths share kLastDirKey: the first opening of either starts at the path last
    // stored by the other or by an earlier run, and later openings start at its own last choice.
    if (!remembered->read) {
        remembered->read = true;
        bg::Abstract_Config* config = vellum::mainConfig();
        const char* stored = config != nullptr ? config->get(kLastDirKey, "") : nullptr;
        remembered->path = QString::fromUtf8(stored != nullptr ? stored : "");
    }
    return remembered->path;
}

void StyleSheetEditor::remember(RememberedPath* remembered, const QString& path)
{
    remembered->path = path;
    // Marked read, so a later startPath does not replace the choice with the stored one.
    remembered->read = true;
    if (bg::Abstract_Config* config = vellum::mainConfig())
        config->set(kLastDirKey, path.toUtf8().constData());
}
