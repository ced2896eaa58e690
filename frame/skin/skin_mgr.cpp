#include "skin/skin_mgr.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kBaseDpi = 96.0;
constexpr const char* kUpdateDialogSheet = ":/qss/updatedialog.css";

QString pathOf(SkinMgr::SkinId id)
{
    switch (id) {
    case SkinMgr::SkinUpdateDialog:
        return QString::fromLatin1(kUpdateDialogSheet);
    }
    return QString();
}

// A whole number directly followed by "px", with no letter, digit, '_' or '.' on either side.
const QRegularExpression& pixelSize()
{
    static const QRegularExpression* expression =
        new QRegularExpression(QStringLiteral("(?<![\\w.])(\\d+)px(?![\\w.])"));
    return *expression;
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
    if (scale == 1.0)
        return QString::fromUtf8(file.readAll());
    QString sheet;
    while (!file.atEnd())
        sheet += dealLine(QString::fromUtf8(file.readLine()), scale);
    return sheet;
}

QString SkinMgr::dealLine(const QString& line, double scale)
{
    QString result;
    int copied = 0;
    QRegularExpressionMatchIterator matches = pixelSize().globalMatch(line);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        bool ok = false;
        const qlonglong size = match.captured(1).toLongLong(&ok);
        if (!ok)
            continue;
        result += line.midRef(copied, match.capturedStart(1) - copied);
        result += QString::number(static_cast<qlonglong>(std::trunc(static_cast<double>(size) * scale)));
        copied = match.capturedEnd(1);
    }
    result += line.midRef(copied);
    return result;
}

double SkinMgr::scale()
{
    static const double factor = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->logicalDotsPerInch() / kBaseDpi : 1.0;
    }();
    return factor;
}
