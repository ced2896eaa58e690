/*
 * Loads the viewer's style sheets and scales lengths to the primary screen's DPI. instance lazily
 * makes a single SkinMgr whose ratio is fixed from the screen's logical DPI over
 * platform::kSheetReferenceDpi. The first time applyStyle asks for a sheet, it is read by
 * loadStyle, passed through scaleSheet and cached. scaleSheet scales lengths and, at a ratio of
 * 1.25 or more, swaps in existing @2x PNG pictures. scaled, scaleForm and pictureHtml use the same
 * ratio, so sizes set in code match the sheets.
 */
#include "skin/SkinMgr.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QWidget>

#include "platform/SheetScale.h"

namespace {

// Indexed by the SkinMgr style constants, so the order must match them; more entries than
// kStyleCount would not compile.
const char* const kStyleSheets[SkinMgr::kStyleCount] = {
    ":/themes/aboutus.css",     ":/themes/aerial_view.css", ":/themes/center.css",
    ":/themes/ctrl.css",        ":/themes/floor.css",       ":/themes/graphicsview.css",
    ":/themes/help.css",        ":/themes/image_show.css",  ":/themes/img_list.css",
    ":/themes/img_list_item.css", ":/themes/menubar.css",   ":/themes/quit.css",
    ":/themes/setting.css",     ":/themes/wechat.css",      ":/themes/messagebox.css",
};

// From this ratio on, sheets name the @2x pictures: scaled down a little they stay sharp,
// while the small ones would be drawn at their own, too small size.
constexpr double kDoubleArtRatio = 1.25;

double screenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the ratio is 1, which leaves every sheet and size unscaled; a screen at
    // twice the reference DPI gives 2.0.
    return screen ? screen->logicalDotsPerInch() / platform::kSheetReferenceDpi : 1.0;
}

}  // namespace

SkinMgr::SkinMgr(double ratio, QObject* parent) : QObject(parent), ratio_(ratio) {}

SkinMgr* SkinMgr::instance()
{
    // A plain pointer: nothing of it runs at process exit.
    static SkinMgr* skin = nullptr;
    if (!skin) {
        skin = new SkinMgr(screenRatio(), QCoreApplication::instance());
        // Cleared when the application object deletes it, so a later call builds a fresh instance
        // rather than using a dangling pointer.
        QObject::connect(skin, &QObject::destroyed, [] { skin = nullptr; });
    }
    return skin;
}

void SkinMgr::prepareApplication()
{
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void SkinMgr::applyStyle(int index, QWidget* widget)
{
    if (!widget) {
        return;
    }
    // An index out of range clears the widget's sheet.
    widget->setStyleSheet(index >= 0 && index < kStyleCount ? instance()->sheet(index) : QString());
}

const QString& SkinMgr::sheet(int index)
{
    // A flag rather than an emptiness check, so a missing or empty file is read only once.
    if (!sheetRead_[index]) {
        sheets_[index] = loadStyle(stylePath(index));
        sheetRead_[index] = true;
    }
    return sheets_[index];
}

QString SkinMgr::loadStyle(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    return scaleSheet(QString::fromUtf8(file.readAll()));
}

QString SkinMgr::scaleSheet(const QString& sheet)
{
    const double ratio = instance()->ratio();
    if (ratio == 1.0) {
        return sheet;
    }
    const QString scaled = platform::scaleSheetLengths(sheet, ratio);
    return ratio >= kDoubleArtRatio ? doubleArt(scaled) : scaled;
}

QString SkinMgr::doubleArt(const QString& sheet)
{
    const QRegularExpression picture(QStringLiteral("url\\(\\s*\"?([^\")]+)\\.png\"?\\s*\\)"));
    QString result;
    result.reserve(sheet.size());
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator it = picture.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString twin = match.captured(1) + QStringLiteral("@2x.png");
        if (!QFile::exists(twin)) {
            continue;
        }
        result += sheet.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
        // Quoted: unquoted, the sheet parser stops at the "@".
        result += QStringLiteral("url(\"%1\")").arg(twin);
        copiedUpTo = match.capturedEnd();
    }
    result += sheet.midRef(copiedUpTo);
    return result;
}

QPixmap SkinMgr::svgPixmap(const QString& path, const QSize& size, qreal devicePixelRatio)
{
    QSvgRenderer svg(path);
    if (!svg.isValid() || size.isEmpty()) {
        return QPixmap();
    }
    // The pixmap holds `size` times the device ratio in pixels but reports `size` once the ratio
    // is set; 54x54 at 2.0 holds 108x108 pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

int SkinMgr::scaled(int length)
{
    // Truncates toward zero: 36 at 1.3 gives 46.8, so 46.
    return int(length * instance()->ratio());
}

void SkinMgr::scaleForm(QWidget* form)
{
    const double ratio = instance()->ratio();
    if (ratio == 1.0 || !form) {
        return;
    }
    for (QLayout* layout : form->findChildren<QLayout*>()) {
        // Margins and positive spacing scale; a spacing of 0 or below is left as it is.
        layout->setContentsMargins(layout->contentsMargins() * ratio);
        if (layout->spacing() > 0) {
            layout->setSpacing(int(layout->spacing() * ratio));
        }
    }
    const QSize minimum = form->minimumSize();
    const QSize maximum = form->maximumSize();
    // Equal minimum and maximum mark a fixed-size form, which stays fixed at the scaled size;
    // otherwise the minimum and current size scale while the maximum is kept.
    if (minimum == maximum) {
        form->setFixedSize(minimum * ratio);
        return;
    }
    form->setMinimumSize(minimum * ratio);
    form->resize(form->size() * ratio);
}

QString SkinMgr::pictureHtml(const QString& path)
{
    const double ratio = instance()->ratio();
    // Sized from the 1x picture, so an @2x twin is drawn at that same size; a 20x20 picture at 1.5
    // shows as 30x30.
    const QSize size = QImage(path).size() * ratio;
    QString shown = path;
    const QString twin = QString(path).replace(QRegularExpression(QStringLiteral("\\.png$")),
                                               QStringLiteral("@2x.png"));
    // `twin != path` holds only when the path ends in .png, so other pictures are never swapped.
    if (ratio >= kDoubleArtRatio && twin != path && QFile::exists(twin)) {
        shown = twin;
    }
    return QStringLiteral("<html><head/><body><p><img src=\"%1\" width=\"%2\" height=\"%3\"/></p></body></html>")
        .arg(shown.toHtmlEscaped())
        .arg(size.width())
        .arg(size.height());
}

QString SkinMgr::stylePath(int index)
{
    return index >= 0 && index < kStyleCount ? QString::fromLatin1(kStyleSheets[index])
                                             : QString();
}
