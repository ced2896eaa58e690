#pragma once

#include <QColor>
#include <QObjectList>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;

namespace Ui {
class FrameLessTitleWidget;
}

/// The title bar Vellum puts on every framed window: logo, title, version, action buttons,
/// the document caption, the user's login, settings, menu, minimise, maximise and close. One
/// JSON style configures it; without one it shows the title and the close button (plus, on a
/// main window, everything else).
class FrameLessTitleWidget : public QWidget {
    Q_OBJECT
public:
    FrameLessTitleWidget(const QString& style, bool isMainWindow, QWidget* parent = nullptr);
    ~FrameLessTitleWidget() override;

    void init(const QString& style, bool isMainWindow);
    /// Loads the bar's own sheet from the module's resources.
    void setStyleUI();
    void setTitleHeight(int height);
    void setHeaderText(const QString& text);
    void setTitleText(const QString& text);
    QString titleText() const;
    bool isCustomLogin() const;
    /// Shows `name` as the user; a highlighted name is drawn in gold, an empty one brings the
    /// login button back.
    void setUserName(const QString& name, bool highlighted);
    /// The objects that take clicks instead of dragging the window.
    QObjectList allObject() const;
    /// The pop-up menu from the style's description, built on first call; null without one.
    QMenu* menu();
    /// Whether the style asked for the bar at all ("showTitleBar").
    bool isTitleBarWanted() const;
    /// The colour the bar paints with: its own, or the process-wide shared one.
    QColor paintColor() const;
    /// The process-wide title colour that bars without their own colour paint in.
    static QColor sharedTitleColor();
    /// Window capabilities the frame grants: without them the buttons stay hidden whatever
    /// the style says.
    void setMaximizeAllowed(bool allowed);
    void setMinimizeAllowed(bool allowed);

signals:
    void sigCloseClicked();
    void sigShowMin();
    void sigShowMax(bool maximized);
    void sigLogin();
    void sigNew();
    void sigOpen();
    void sigSave();
    void sigArchive();
    void sigExport();
    void sigSetting();
    void sigMenu(const QString& key);

public slots:
    void slot_maxWindow(bool maximized);
    void slot_menuAction(QAction* action);
    void on_toolButton_other_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFontSize(QWidget* label, int pointSize);
    void applyUserNameStyle(const char* color);
    void paintHead();
    void updateMinMaxVisibility();

    std::unique_ptr<Ui::FrameLessTitleWidget> ui;
    QObjectList extraTitleObjects_;
    QString style_;
    QColor titleColor_;
    std::unique_ptr<QMenu> menu_;
    bool menuBuilt_ = false;
    int titleOtherTextSize_ = 8;
    bool customLogin_ = false;
    bool titleBarWanted_ = true;
    bool styleShowsMin_ = false;
    bool styleShowsMax_ = false;
    bool minimizeAllowed_ = true;
    bool maximizeAllowed_ = true;
};
