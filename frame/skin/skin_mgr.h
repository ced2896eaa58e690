#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// Applies Vellum's style sheets with every whole pixel size scaled to the screen's logical
/// DPI (96 dots per inch is scale 1).
class SkinMgr : public QObject {
    Q_OBJECT
public:
    enum SkinId : int {
        SkinUpdateDialog = 3,
    };

    /// The process-wide manager; created on first use and never destroyed.
    static SkinMgr* inst();

    /// Sets `widget`'s style sheet to the scaled sheet of `id` (empty for an unknown id).
    void setSkin(SkinId id, QWidget* widget);
    /// The sheet at `path` scaled by the screen's factor; empty when it cannot be read.
    QString loadQss(const QString& path);
    /// The same with a given factor.
    static QString loadQss(const QString& path, double scale);
    /// Logical DPI of the primary screen / 96, worked out once per process.
    static double scale();

private:
    SkinMgr() = default;
};
