#include "skin/SkinMgr.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/SheetScale.h"

namespace {

const char* const kStyleSheets[SkinMgr::kStyleCount] = {
    ":/themes/aboutus.css",     ":/themes/aerial_view.css", ":/themes/center.css",
    ":/themes/ctrl.css",        ":/themes/floor.css",       ":/themes/graphicsview.css",
    ":/themes/help.css",        ":/themes/image_show.css",  ":/themes/img_list.css",
    ":/themes/img_list_item.css", ":/themes/menubar.css",   ":/themes/quit.css",
    ":/themes/setting.css",     ":/themes/wechat.css",
};

double screenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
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
    return platform::scaleSheetLengths(sheet, instance()->ratio());
}

QString SkinMgr::stylePath(int index)
{
    return index >= 0 && index < kStyleCount ? QString::fromLatin1(kStyleSheets[index])
                                             : QString();
}
