/*
 * Runs the settings window as a view over the manager's values. loadFromManager copies those
 * values into the controls. The format boxes and the stored patterns are matched through the box's
 * object name ("checkBox_PNG" stands for "*.PNG"). Three checkable buttons switch the pages of a
 * stacked widget. The wheel mode, the long-picture option and the checked formats go back to the
 * manager only in closeEvent, while the aerial view and the shortcut boxes write to it as they
 * change.
 */
#include "forms/SettingForm.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>

#include "forms/TextEdit.h"
#include "model/ImgBrowserMgr.h"
#include "skin/SkinMgr.h"
#include "bridge/WindowFrame.h"
#include "ui_SettingForm.h"

namespace {

// Opening size at 96 DPI; scaled like the sheet, never below what the layout needs.
const QSize kFormSize(600, 400);

// A box's object name after this prefix is its extension, so renaming a box in the form changes
// the pattern it stands for.
const char* const kFormatBoxPrefix = "checkBox_";
const char* const kPatternPrefix = "*.";

// The extension a stored pattern names ("*.PNG" -> "PNG"), empty when it names none.
QString extensionOf(QString pattern)
{
    // Quotes and extra blanks are stripped first: "\"*.png  *.jpg\"" becomes "*.png *.jpg", then
    // rest is "png *.jpg" and the result is "png", the first extension only. With no further "*.",
    // left(-1) keeps the whole rest.
    pattern = pattern.simplified().remove(QLatin1Char('"'));
    const int at = pattern.indexOf(QLatin1String(kPatternPrefix));
    if (at < 0) {
        return QString();
    }
    const QString rest = pattern.mid(at + 2);
    return rest.left(rest.indexOf(QLatin1String(kPatternPrefix))).trimmed();
}

QString extensionOf(const QCheckBox* box)
{
    // "checkBox_WEBP" gives "WEBP".
    return box->objectName().mid(int(qstrlen(kFormatBoxPrefix)));
}

}  // namespace

SettingForm::SettingForm(QWidget* parent) : QWidget(parent), ui(new Ui::SettingForm)
{
    ui->setupUi(this);
    for (QPushButton* button :
         {ui->pushButton_convention, ui->pushButton_format, ui->pushButton_shortcut}) {
        button->setCheckable(true);
    }
    // A window of its own even when it has a parent: it is then kept over that window.
    setWindowFlags(windowFlags() | Qt::Dialog);
    // Application-modal: while the window is up, the other windows take no input.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("功能设置"));
    setWindowIcon(QIcon(QStringLiteral(":/themes/brown/logo.png")));
    loadFromManager();
    // Always opens on the first page, with its button shown pressed.
    on_pushButton_convention_clicked();
    viewer::requestChildFrame(this);
    SkinMgr::applyStyle(SkinMgr::kSetting, this);
    // The base size is scaled by the skin's ratio and then grown to whatever the layout needs: at
    // ratio 1.5, 600x400 becomes 900x600 unless the minimum hint is larger.
    resize((kFormSize * SkinMgr::instance()->ratio()).expandedTo(minimumSizeHint()));
}

SettingForm::~SettingForm() = default;

void SettingForm::loadFromManager()
{
    const img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    ui->radioButton_zoom->setChecked(manager->wheelIsZoom());
    ui->radioButton_fli_over->setChecked(!manager->wheelIsZoom());
    ui->checkBox_long_image->setChecked(manager->isLongImage());
    checkFormats(manager->formatList());
    for (const ShortcutBox& entry : shortcutBoxes()) {
        // Each box gets its prefix from the modifier the shortcut's spec fixes and its key from
        // the manager, so only the key part is ever editable.
        const img::ShortcutSpec& spec = img::shortcutSpec(entry.index);
        entry.box->setShortcut(entry.index, TextEdit::prefixFor(spec.modifier),
                               manager->shortcut(entry.index));
    }
    ui->checkBox_aerialview->setChecked(manager->aerialView());
}

void SettingForm::checkFormats(const QStringList& patterns)
{
    const QList<QCheckBox*> boxes = formatBoxes();
    for (QCheckBox* box : boxes) {
        // Boxes are cleared first, so a format missing from the list ends up unchecked rather than
        // keeping an earlier state.
        box->setChecked(false);
    }
    for (const QString& pattern : patterns) {
        // "*." alone would match every box by name: only a whole extension checks one.
        const QString extension = extensionOf(pattern);
        if (extension.isEmpty()) {
            continue;
        }
        for (QCheckBox* box : boxes) {
            // The case is ignored, so a stored "*.png" checks the box named "checkBox_PNG".
            if (extensionOf(box).compare(extension, Qt::CaseInsensitive) == 0) {
                box->setChecked(true);
            }
        }
    }
    const bool all = std::all_of(boxes.begin(), boxes.end(),
                                 [](const QCheckBox* box) { return box->isChecked(); });
    // "All" reflects the boxes only when settings are loaded; ticking boxes by hand does not
    // update it.
    ui->radioButton_all->setChecked(all);
}

QStringList SettingForm::checkedFormats() const
{
    QStringList patterns;
    for (const QCheckBox* box : formatBoxes()) {
        if (box->isChecked()) {
            // Patterns come out in formatBoxes order with upper-case extensions, for example
            // "*.BMP" or "*.PNG".
            patterns << QLatin1String(kPatternPrefix) + extensionOf(box);
        }
    }
    return patterns;
}

QList<QCheckBox*> SettingForm::formatBoxes() const
{
    return {ui->checkBox_BMP, ui->checkBox_JPG,  ui->checkBox_PNG, ui->checkBox_SVG,
            ui->checkBox_TIFF, ui->checkBox_JFIF, ui->checkBox_ICO, ui->checkBox_WEBP};
}

QList<SettingForm::ShortcutBox> SettingForm::shortcutBoxes() const
{
    return {
        {ui->lineEdit_save, img::kShortcutSave},
        {ui->lineEdit_saveAs, img::kShortcutSaveAs},
        {ui->lineEdit_full, img::kShortcutFull},
        {ui->lineEdit_open, img::kShortcutOpen},
        {ui->lineEdit_shrink, img::kShortcutShrink},
        {ui->lineEdit_amplification, img::kShortcutAmplification},
        {ui->lineEdit_src, img::kShortcutSrc},
        {ui->lineEdit_delete, img::kShortcutDelete},
        {ui->lineEdit_setting, img::kShortcutSetting},
    };
}

QString SettingForm::openText() const
{
    return ui->lineEdit_open->toPlainText();
}

QString SettingForm::saveText() const
{
    return ui->lineEdit_save->toPlainText();
}

QString SettingForm::saveAsText() const
{
    return ui->lineEdit_saveAs->toPlainText();
}

QString SettingForm::fullText() const
{
    return ui->lineEdit_full->toPlainText();
}

QString SettingForm::settingText() const
{
    return ui->lineEdit_setting->toPlainText();
}

void SettingForm::on_pushButton_convention_clicked()
{
    showPage(ui->pushButton_convention, ui->page_convention);
}

void SettingForm::on_pushButton_format_clicked()
{
    showPage(ui->pushButton_format, ui->page_format);
}

void SettingForm::on_pushButton_shortcut_clicked()
{
    showPage(ui->pushButton_shortcut, ui->page_shortcut);
}

void SettingForm::showPage(QPushButton* button, QWidget* page)
{
    ui->stackedWidget->setCurrentWidget(page);
    for (QPushButton* each :
         {ui->pushButton_convention, ui->pushButton_format, ui->pushButton_shortcut}) {
        // Exactly one page button is left checked: the one whose page is now current.
        each->setChecked(each == button);
    }
}

// The clicked signal fires only for the person's own click, so checkFormats setting this button
// does not re-tick the boxes.
void SettingForm::on_radioButton_all_clicked(bool checked)
{
    // The format boxes only: the long-picture and aerial-view boxes are settings of their own.
    for (QCheckBox* box : formatBoxes()) {
        box->setChecked(checked);
    }
}

void SettingForm::on_checkBox_aerialview_clicked(bool checked)
{
    img::ImgBrowserMgr::instance()->setAerialView(checked);
}

void SettingForm::closeEvent(QCloseEvent* event)
{
    // The viewing options and checked formats are handed to the manager only here, when the window
    // closes.
    img::ImgBrowserMgr::instance()->setViewSettings(ui->radioButton_zoom->isChecked(),
                                                    ui->checkBox_long_image->isChecked(),
                                                    checkedFormats());
    QWidget::closeEvent(event);
}

void SettingForm::keyPressEvent(QKeyEvent* event)
{
    // Escape only hides the window, so no close event is sent.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
