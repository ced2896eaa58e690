#pragma once

#include <QMargins>
#include <QString>

#include <memory>

#include "frameless/basic_frameless_helper.h"

class FrameBackWidget;
class FrameLessTitleWidget;
class QMainWindow;

/// Frames one window: removes the system frame, puts Vellum's title bar above the content
/// inside a one-pixel border, and keeps the bar in step with the window's state.
class FramelessWidgetHelper : public BasicFramelessHelper {
    Q_OBJECT
public:
    /// Frames `widget` (a top-level window) with the title-bar `style` (JSON, may be empty).
    FramelessWidgetHelper(QWidget* widget, const QString& style);
    ~FramelessWidgetHelper() override;

    bool isMainWindow() const;
    void setTitleBarVisible(bool visible);
    /// Fixes the bar's height and makes the caption strip 6 pixels taller than the bar.
    void setTitleHeight(int height);
    void setHeaderText(const QString& text);
    /// Full screen hides the bar, the caption strip and the border.
    void setFullScreen(bool full);
    bool isCustomLogin() const;
    FrameLessTitleWidget* titleBar() const;
    FrameBackWidget* backWidget() const;

    bool isCaption(int x, int y) override;
    void setMaximizable(bool maximizable) override;
    void setMinimable(bool minimable) override;

public slots:
    void slot_close();
    void slot_min();
    void slot_showMax(bool maximized);
    void slot_maxWindow(bool maximized);
    void slot_setUserName(const QString& name, bool highlighted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void frameMainWindow(QMainWindow* window);
    void frameContentWidget(QWidget* content);
    void frameAroundLayout();
    /// Places bar and border around a host layout that stays untouched (see frameAroundLayout).
    void placeAroundLayout();
    void followWindowState();
    bool isTitleObject(QObject* object) const;

    FrameLessTitleWidget* title_;
    // The bar when the window has no place for it (neither a main window nor a layout).
    std::unique_ptr<FrameLessTitleWidget> unplacedTitle_;
    QString style_;
    FrameBackWidget* back_ = nullptr;
    // Bar and border lie around the host's own layout instead of holding its content.
    bool aroundLayout_ = false;
    QMargins hostMargins_;
    bool titleBarWanted_ = true;
    bool fullScreen_ = false;
};
