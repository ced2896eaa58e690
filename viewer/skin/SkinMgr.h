#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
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
        kMessageBox,
        kStyleCount
    };

    /// Made by the first caller (its DPI ratio fixed then), deleted with the application.
    static SkinMgr* instance();

    /// What the theme needs of the application object; call before it is made. Pictures
    /// named in sheets then come from their @2x twins on screens of two device pixels per pixel.
    static void prepareApplication();

    /// Sets the sheet of entry `index` on `widget`; an unknown index gives an empty sheet.
    static void applyStyle(int index, QWidget* widget);
    /// The sheet at `path`, scaled by the instance's ratio; empty when it cannot be read.
    static QString loadStyle(const QString& path);
    /// A sheet written for 96 DPI as this screen needs it: lengths scaled, and pictures
    /// doubled where the lengths grew enough.
    static QString scaleSheet(const QString& sheet);
    /// The resource path of entry `index`, or empty.
    static QString stylePath(int index);
    /// `sheet` with every url(….png) that has an @2x twin among the resources naming the twin:
    /// a sheet whose lengths grew takes pictures that grew with them.
    static QString doubleArt(const QString& sheet);

    /// The SVG at `path` drawn to fill `size` (in pixels of the widget that shows it) at
    /// `devicePixelRatio` device pixels per pixel; null when it cannot be read.
    static QPixmap svgPixmap(const QString& path, const QSize& size, qreal devicePixelRatio);
    /// `length` (a 96-DPI length) in pixels of this screen, as the sheets scale theirs.
    static int scaled(int length);
    /// Scales what a generated form fixes in pixels besides its sheet: its size and the
    /// margins and spacing of its layouts. Call once, after setupUi.
    static void scaleForm(QWidget* form);
    /// The picture at `path` as rich text, as large on the screen as at 96 DPI and from its
    /// @2x twin where the screen's ratio asks for it.
    static QString pictureHtml(const QString& path);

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
