#include "skin/SkinMgr.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace {

const char* const kStyleSheets[SkinMgr::kStyleCount] = {
    ":/themes/aboutus.css",     ":/themes/aerial_view.css", ":/themes/center.css",
    ":/themes/ctrl.css",        ":/themes/floor.css",       ":/themes/graphicsview.css",
    ":/themes/help.css",        ":/themes/image_show.css",  ":/themes/img_list.css",
    ":/themes/img_list_item.css", ":/themes/menubar.css",   ":/themes/quit.css",
    ":/themes/setting.css",     ":/themes/wechat.css",
};

constexpr double kReferenceDpi = 96.0;

double screenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / kReferenceDpi : 1.0;
}

}  // namespace

SkinMgr::SkinMgr(double ratio, QObject* parent) : QObject(parent), ratio_(ratio) {}

SkinMgr* SkinMgr::instance()
{
    // A plain pointer: nothing of it runs at process exit.
    static SkinMgr* skin = nullptr;
    if (!skin) {
        skin = new SkinMgr(screenRatio(), QCoreApplication::instance());
        QObject::connect(skin, &QObject::destroyed, [] { skin = nullptr; });
    }
    return skin;
}

void SkinMgr::applyStyle(int index, QWidget* widget)
{
    if (!widget) {
        return;
    }
    widget->setStyleSheet(index >= 0 && index < kStyleCount ? instance()->sheet(index) : QString());
}

const QString& SkinMgr::sheet(int index)
{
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
    const QString sheet = QString::fromUtf8(file.readAll());
    const double ratio = instance()->ratio();
    return ratio == 1.0 ? sheet : scaleLengths(sheet, ratio);
}

QString SkinMgr::stylePath(int index)
{
    return index >= 0 && index < kStyleCount ? QString::fromLatin1(kStyleSheets[index])
                                             : QString();
}

QString SkinMgr::scaleLengths(const QString& sheet, double ratio)
{
    // A length is a whole number standing alone: digits inside a name ("a16px.png") or after
    // a decimal point ("1.5px") are not lengths and stay as they are.
    const QRegularExpression length(
        QStringLiteral("(?<![0-9A-Za-z_.])([0-9]+)px(?![A-Za-z0-9_.])"));
    QString scaled;
    scaled.reserve(sheet.size());
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator it = length.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        scaled += sheet.midRef(copiedUpTo, match.capturedStart(1) - copiedUpTo);
        const qlonglong value = static_cast<qlonglong>(match.captured(1).toDouble() * ratio);
        scaled += QString::number(value);
        copiedUpTo = match.capturedEnd(1);
    }
    scaled += sheet.midRef(copiedUpTo);
    return scaled;
}
