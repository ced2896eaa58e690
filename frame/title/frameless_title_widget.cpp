/*
 * Builds one title bar from the designer form and an optional JSON style. init first hides every
 * main-window element on a secondary bar, then lets a parsed style set each element's visibility,
 * texts, height and colour. The bar's sheet and logo are scaled to the screen's DPI, and from
 * scale 1.25 on, PNG pictures are swapped for @2x twins where those exist. Button clicks are
 * re-emitted as the bar's own signals, and the menu button builds its menu lazily from the same
 * style string. The head widget is filled through an event filter, in the bar's own colour or in
 * the shared one.
 */
#include "title/frameless_title_widget.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "module/bridge_access.h"
#include "module/vellum_log.h"
#include "platform/SheetScale.h"
#include "skin/skin_mgr.h"
#include "tessel/utils.h"
#include "title/title_menu.h"
#include "title/title_style.h"
#include "ui_frameless_title_widget.h"

namespace {

// A height at 96 DPI: at scale 1.5 the bar is 66 pixels high.
constexpr int kBarHeight = 44;
constexpr const char* kUnknownHeader = "[未知]";
constexpr const char* kSheetPath = ":/title/title_black.css";
constexpr const char* kLogoHtml =
    "<html><body><p><img src=\"%1\" width=\"%2\" height=\"%3\"/></p></body></html>";
// From this DPI scale on, the sheet and the logo take the @2x pictures, which stay sharp
// scaled down a little where the small ones would be stretched.
constexpr double kDoubleArtScale = 1.25;
constexpr const char* kUserNameStyle = "color:%1;font-size:%2pt; font-family:\"Microsoft YaHei\";";
constexpr const char* kHighlightedNameColor = "#FFDD27";
constexpr const char* kPlainNameColor = "#FFFFFF";
constexpr const char* kMenuKeyProperty = "key";
// The menu opens just below its button.
constexpr int kMenuGap = 2;

// The colour every bar without its own paints in; the last main window's style sets it.
// A plain value, so nothing of it runs at process exit.
QRgb sharedColor = qRgb(0x14, 0x14, 0x16);

// A 96-DPI length on this screen: the bar keeps its size at any DPI, as its text does.
int scaled(int length)
{
    // int() truncates, e.g. 44 × 1.1 = 48.4 gives 48.
    return int(length * SkinMgr::scale());
}

// The @2x twin of the picture at `path` where the screen's scale asks for it and there is one.
QString sharpest(const QString& path)
{
    // Below scale 1.25, or for anything but a .png, the path is returned unchanged.
    if (SkinMgr::scale() < kDoubleArtScale || !path.endsWith(QLatin1String(".png"))) {
        return path;
    }
    const QString twin = path.chopped(4) + QStringLiteral("@2x.png");
    return QFile::exists(twin) ? twin : path;
}

// `sheet` with each picture it names replaced by the sharpest one for this screen.
QString withSharpestArt(const QString& sheet)
{
    // Matches url(...) with or without double quotes or surrounding spaces, capturing a path that
    // ends in .png; other url() values are copied unchanged.
    const QRegularExpression picture(QStringLiteral("url\\(\\s*\"?([^\")]+\\.png)\"?\\s*\\)"));
    QString result;
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator it = picture.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The text between the previous match and this one is copied as it is.
        result += sheet.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
        // Quoted: unquoted, the sheet parser stops at the "@".
        result += QStringLiteral("url(\"%1\")").arg(sharpest(match.captured(1)));
        copiedUpTo = match.capturedEnd();
    }
    // The tail after the last match, or the whole sheet when nothing matched.
    result += sheet.midRef(copiedUpTo);
    return result;
}

// The logo at the size it has at 96 DPI times the screen's scale.
QString logoHtml(const QString& path)
{
    // The size comes from the 1x picture, so a 40×20 logo at scale 1.5 is written as 60×30
    // whichever file src names; a picture that cannot be read gives 0×0.
    const QSize size = QImage(path).size() * SkinMgr::scale();
    return QString::fromLatin1(kLogoHtml).arg(sharpest(path)).arg(size.width()).arg(size.height());
}

QString applicationVersion()
{
    bg::Abstract_App* app = vellum::appInfo();
    const char* version = app != nullptr ? app->version() : nullptr;
    // Without an app or a version the text is empty, so the version label reads just "v".
    return QString::fromUtf8(version != nullptr ? version : "");
}

}  // namespace

FrameLessTitleWidget::FrameLessTitleWidget(const QString& style, bool isMainWindow, QWidget* parent)
    : QWidget(parent), ui(new Ui::FrameLessTitleWidget)
{
    ui->setupUi(this);
    // label_user is filtered so a click on it acts as login, and widget_head so its paint can be
    // drawn in the bar's colour.
    ui->label_user->installEventFilter(this);
    ui->widget_head->installEventFilter(this);
    // init runs before setStyleUI; the button signals are connected afterwards.
    init(style, isMainWindow);
    setStyleUI();

    connect(ui->toolButton_close, &QToolButton::clicked, this, &FrameLessTitleWidget::sigCloseClicked);
    connect(ui->toolButton_min, &QToolButton::clicked, this, &FrameLessTitleWidget::sigShowMin);
    connect(ui->toolButton_max, &QToolButton::clicked, this, &FrameLessTitleWidget::sigShowMax);
    connect(ui->toolButton_user, &QToolButton::clicked, this, &FrameLessTitleWidget::sigLogin);
    connect(ui->toolButton_new, &QToolButton::clicked, this, &FrameLessTitleWidget::sigNew);
    connect(ui->toolButton_open, &QToolButton::clicked, this, &FrameLessTitleWidget::sigOpen);
    connect(ui->toolButton_save, &QToolButton::clicked, this, &FrameLessTitleWidget::sigSave);
    connect(ui->toolButton_archive, &QToolButton::clicked, this, &FrameLessTitleWidget::sigArchive);
    connect(ui->toolButton_export, &QToolButton::clicked, this, &FrameLessTitleWidget::sigExport);
    connect(ui->toolButton_setting, &QToolButton::clicked, this, &FrameLessTitleWidget::sigSetting);
}

FrameLessTitleWidget::~FrameLessTitleWidget() = default;

void FrameLessTitleWidget::init(const QString& style, bool isMainWindow)
{
    // Reset before any style is parsed, so a bar without a style shows empty texts and the unknown
    // header.
    ui->label_title->setText(QString());
    ui->label_user->setText(QString());
    ui->label_header->setText(QString::fromUtf8(kUnknownHeader));
    ui->label_version->setText(QString());

    QWidget* const mainOnly[] = {ui->toolButton_min, ui->toolButton_max, ui->label_logo,
                                 ui->toolButton_new, ui->toolButton_open, ui->toolButton_save,
                                 ui->toolButton_archive, ui->toolButton_export, ui->label_version,
                                 ui->label_user, ui->label_header, ui->toolButton_setting,
                                 ui->toolButton_other, ui->toolButton_user};
    // A secondary bar starts with all of these hidden; a valid style may show them again below.
    for (QWidget* element : mainOnly)
        element->setVisible(isMainWindow);
    styleShowsMin_ = isMainWindow;
    styleShowsMax_ = isMainWindow;
    // The default height; a valid style replaces it with its own titleHeight.
    setFixedHeight(scaled(kBarHeight));
    if (style.isEmpty())
        return;

    vellum::TitleStyle parsed;
    std::string error;
    // style_ is stored only after a successful parse, so menu() later parses only a style that
    // once parsed.
    if (!vellum::parseTitleStyle(style, &parsed, &error)) {
        VELLUM_LOG_ERROR("style json error: %s", style.toUtf8().constData());
        return;
    }
    style_ = style;

    ui->label_logo->setVisible(!parsed.logo.isEmpty());
    if (!parsed.logo.isEmpty())
        ui->label_logo->setText(logoHtml(parsed.logo));
    ui->label_title->setVisible(!parsed.titleText.isEmpty());
    if (!parsed.titleText.isEmpty())
        ui->label_title->setText(parsed.titleText);
    styleShowsMin_ = parsed.showMin;
    styleShowsMax_ = parsed.showMax;
    // Visibility also depends on the allowed flags set by setMinimizeAllowed and
    // setMaximizeAllowed.
    updateMinMaxVisibility();
    ui->toolButton_new->setVisible(parsed.showNew);
    ui->toolButton_open->setVisible(parsed.showOpen);
    ui->toolButton_save->setVisible(parsed.showSave);
    ui->toolButton_archive->setVisible(parsed.showArchive);
    ui->toolButton_export->setVisible(parsed.showExport);
    ui->label_header->setVisible(parsed.showHeader);
    ui->label_user->setVisible(parsed.showLogin);
    ui->toolButton_user->setVisible(parsed.showLogin);
    ui->toolButton_setting->setVisible(parsed.showSetting);
    ui->toolButton_other->setVisible(parsed.showMenu);
    ui->label_version->setVisible(parsed.showVersion);
    if (parsed.showVersion)
        ui->label_version->setText(QStringLiteral("v%1").arg(applicationVersion()));
    customLogin_ = parsed.customLogin;
    titleBarWanted_ = parsed.showTitleBar;
    // Only ever hide here: showing a bar that has no parent yet would open it as a window.
    if (!parsed.showTitleBar)
        hide();
    // titleHeight is a 96-DPI length, scaled like the default.
    setFixedHeight(scaled(parsed.titleHeight));
    if (!parsed.titleColor.isEmpty()) {
        // Only a main window's colour becomes the shared one; a secondary bar keeps its colour to
        // itself.
        if (isMainWindow)
            sharedColor = QColor(parsed.titleColor).rgba();
        titleColor_ = QColor(parsed.titleColor);
    }
    titleOtherTextSize_ = parsed.titleOtherTextSize;
    // Appended, and allObject lists them ahead of the bar's own widgets.
    for (QObject* object : parsed.extraTitleObjects)
        extraTitleObjects_.append(object);

    // applyFontSize adds to each label's existing sheet instead of replacing it.
    applyFontSize(ui->label_title, parsed.titleTextSize);
    applyFontSize(ui->label_user, parsed.titleOtherTextSize);
    applyFontSize(ui->label_header, parsed.titleOtherTextSize);
}

void FrameLessTitleWidget::setStyleUI()
{
    QFile sheet(QString::fromLatin1(kSheetPath));
    if (!sheet.open(QIODevice::ReadOnly)) {
        // The failing path is shown in the box's title; the bar then keeps no sheet of its own.
        QMessageBox box(QMessageBox::Information, QStringLiteral("open qss failed: %1").arg(kSheetPath),
                        QStringLiteral("确定"), QMessageBox::Ok);
        box.exec();
        return;
    }
    // Lengths scaled like every sheet, so the buttons keep their size next to the caption.
    setStyleSheet(withSharpestArt(platform::scaleSheetLengths(QString::fromUtf8(sheet.readAll()), SkinMgr::scale())));
}

// `height` is a height on this screen already (the frame helper passes the bar's own).
void FrameLessTitleWidget::setTitleHeight(int height)
{
    setFixedHeight(height);
}

void FrameLessTitleWidget::setHeaderText(const QString& text)
{
    ui->label_header->setText(text);
}

void FrameLessTitleWidget::setTitleText(const QString& text)
{
    ui->label_title->setText(text);
}

QString FrameLessTitleWidget::titleText() const
{
    return ui->label_title->text();
}

bool FrameLessTitleWidget::isCustomLogin() const
{
    return customLogin_;
}

void FrameLessTitleWidget::setUserName(const QString& name, bool highlighted)
{
    ui->label_user->setText(name);
    if (highlighted) {
        ui->toolButton_user->hide();
        applyUserNameStyle(kHighlightedNameColor);
    } else if (name.isEmpty()) {
        ui->toolButton_user->show();
    } else {
        ui->toolButton_user->hide();
        applyUserNameStyle(kPlainNameColor);
    }
    // Object-name rules of the bar's sheet are evaluated again.
    ui->toolButton_user->setStyleSheet(ui->toolButton_user->styleSheet());
}

QObjectList FrameLessTitleWidget::allObject() const
{
    // Extra objects come first, then the fixed widgets in a set order.
    QObjectList objects = extraTitleObjects_;
    objects << ui->label_user << ui->toolButton_close << ui->toolButton_max << ui->toolButton_min
            << ui->toolButton_other << ui->toolButton_user << ui->toolButton_new << ui->toolButton_open
            << ui->toolButton_save << ui->toolButton_archive << ui->toolButton_export
            << ui->toolButton_setting;
    return objects;
}

QMenu* FrameLessTitleWidget::menu()
{
    // menuBuilt_ is set only on success, so a style that fails to parse, or has no menu, is parsed
    // again on each click.
    if (menuBuilt_)
        return menu_.get();
    vellum::TitleStyle parsed;
    std::string error;
    if (!vellum::parseTitleStyle(style_, &parsed, &error)) {
        VELLUM_LOG_ERROR("style json error: %s", style_.toUtf8().constData());
        return nullptr;
    }
    if (parsed.menu.isEmpty())
        return nullptr;
    // The menu has no parent; menu_ owns it.
    menu_.reset(new QMenu());
    connect(menu_.get(), &QMenu::triggered, this, &FrameLessTitleWidget::slot_menuAction);
    for (const vellum::MenuEntry& entry : vellum::parseMenuDescription(parsed.menu)) {
        // A separator is added even before an entry that is not valid and so gets no action.
        if (entry.separatorBefore)
            menu_->addSeparator();
        if (!entry.valid)
            continue;
        QAction* action = menu_->addAction(entry.label);
        // The key is kept on the action and read back by slot_menuAction to emit sigMenu.
        action->setProperty(kMenuKeyProperty, entry.key);
    }
    menuBuilt_ = true;
    return menu_.get();
}

bool FrameLessTitleWidget::isTitleBarWanted() const
{
    return titleBarWanted_;
}

QColor FrameLessTitleWidget::paintColor() const
{
    // No title colour, or one QColor cannot parse, falls back to the shared colour.
    return titleColor_.isValid() ? titleColor_ : sharedTitleColor();
}

QColor FrameLessTitleWidget::sharedTitleColor()
{
    return QColor::fromRgba(sharedColor);
}

void FrameLessTitleWidget::setMaximizeAllowed(bool allowed)
{
    maximizeAllowed_ = allowed;
    updateMinMaxVisibility();
}

void FrameLessTitleWidget::setMinimizeAllowed(bool allowed)
{
    minimizeAllowed_ = allowed;
    updateMinMaxVisibility();
}

void FrameLessTitleWidget::slot_maxWindow(bool maximized)
{
    ui->toolButton_max->setChecked(maximized);
}

void FrameLessTitleWidget::slot_menuAction(QAction* action)
{
    if (action != nullptr)
        emit sigMenu(action->property(kMenuKeyProperty).toString());
}

void FrameLessTitleWidget::on_toolButton_other_clicked()
{
    QMenu* popup = menu();
    if (popup == nullptr)
        return;
    QPoint position = ui->toolButton_other->mapToGlobal(QPoint(0, 0));
    // Opens below the button, kMenuGap pixels under its bottom edge.
    position.ry() += ui->toolButton_other->height() + kMenuGap;
    // exec blocks until the menu closes; a chosen action comes back through triggered to
    // slot_menuAction.
    popup->exec(position);
}

bool FrameLessTitleWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->label_user && event->type() == QEvent::MouseButtonRelease) {
        emit sigLogin();
        // Returning true consumes the release, so the label sees no release of its own.
        return true;
    }
    if (watched == ui->widget_head && event->type() == QEvent::Paint)
        paintHead();
    return QWidget::eventFilter(watched, event);
}

void FrameLessTitleWidget::applyFontSize(QWidget* label, int pointSize)
{
    // Appended to the current sheet, e.g. "color:red;" becomes "color:red; font-size:12pt;".
    label->setStyleSheet(QStringLiteral("%1 font-size:%2pt;").arg(label->styleSheet()).arg(pointSize));
}

void FrameLessTitleWidget::applyUserNameStyle(const char* color)
{
    // Replaces the label's whole sheet, including the size set earlier by applyFontSize, with the
    // given colour and titleOtherTextSize_.
    ui->label_user->setStyleSheet(
        QString::fromLatin1(kUserNameStyle).arg(QLatin1String(color)).arg(titleOtherTextSize_));
}

void FrameLessTitleWidget::paintHead()
{
    QPainter painter(ui->widget_head);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(ui->widget_head->rect(), paintColor());
}

void FrameLessTitleWidget::updateMinMaxVisibility()
{
    // A button is shown only when both the style and the caller allow it.
    ui->toolButton_min->setVisible(styleShowsMin_ && minimizeAllowed_);
    ui->toolButton_max->setVisible(styleShowsMax_ && maximizeAllowed_);
}
