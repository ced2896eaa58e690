#pragma once

#include <QObject>
#include <QString>

class QWidget;

/// The viewer's theme: every form takes its style sheet from here, by index, with the
/// sheet's pixel lengths scaled to the screen's DPI.
class SkinMgr : public QObject {
    Q_OBJECT

public:
    /// Indexes into the sheet table, in table order.
    enum Style {
        kAboutUs = 0,
        kAerialView,
        kCenter,
        kCtrl,
        kFloor,
        kGraphicsView,
        kHelp,
        kImageShow,
        kImgList,
        kImgListItem,
        kMenuBar,
        kQuit,
        kSetting,
        kWeChat,
        kStyleCount
    };

    /// Made by the first caller (its DPI ratio fixed then), deleted with the application.
    static SkinMgr* instance();

    /// Sets the sheet of entry `index` on `widget`; an unknown index gives an empty sheet.
    static void applyStyle(int index, QWidget* widget);
    /// The sheet at `path`, scaled by the instance's ratio; empty when it cannot be read.
    static QString loadStyle(const QString& path);
    /// The resource path of entry `index`, or empty.
    static QString stylePath(int index);

    /// Primary screen's logical DPI / 96, as measured when the instance was made.
    double ratio() const { return ratio_; }

private:
    SkinMgr(double ratio, QObject* parent);
    const QString& sheet(int index);

    double ratio_;
    // Read and scaled once each: a list of hundreds of rows applies the same sheet to every row.
    QString sheets_[kStyleCount];
    bool sheetRead_[kStyleCount] = {};
};
