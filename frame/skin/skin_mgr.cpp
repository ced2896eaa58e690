/*
 * Maps each skin id to a style sheet in the resources, reads it as UTF-8 and scales its pixel
 * lengths by the primary screen's logical DPI over platform::kSheetReferenceDpi. The factor is
 * worked out on the first call of scale() and kept for the whole process.
 */
#include "skin/skin_mgr.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/SheetScale.h"

namespace {

constexpr const char* kUpdateDialogSheet = ":/qss/updatedialog.css";

QString pathOf(SkinMgr::SkinId id)
{
    switch (id) {
    case SkinMgr::SkinUpdateDialog:
        return QString::fromLatin1(kUpdateDialogSheet);
    }
    // An id the switch does not name gives an empty path, which loadQss turns into an empty sheet.
    return QString();
}

}  // namespace

SkinMgr* SkinMgr::inst()
{
    static SkinMgr* manager = new SkinMgr();
    return manager;
}

void SkinMgr::setSkin(SkinId id, QWidget* widget)
{
    if (widget != nullptr)
        widget->setStyleSheet(loadQss(pathOf(id)));
}

QString SkinMgr::loadQss(const QString& path)
{
    return loadQss(path, scale());
}

QString SkinMgr::loadQss(const QString& path, double scale)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return platform::scaleSheetLengths(QString::fromUtf8(file.readAll()), scale);
}

double SkinMgr::scale()
{
    // Without a primary screen the factor is 1.0, and because the static is initialized once, it
    // stays 1.0 even if a screen appears later.
    static const double factor = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->logicalDotsPerInch() / platform::kSheetReferenceDpi : 1.0;
    }();
    return factor;
}
