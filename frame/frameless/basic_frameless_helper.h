#pragma once

#include <QObject>
#include <QObjectList>

#include "frameless/window_gesture.h"

class QWidget;
class QWindow;

/// What a frameless window needs whatever it contains: the hit test (resize bands, caption,
/// client area) and, once the window has its native window, the moves, resizes and
/// double-click maximise handed to the window manager.
class BasicFramelessHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(int titleHeight READ titleHeight WRITE setTitleHeight NOTIFY titleHeightChanged)
    Q_PROPERTY(int leftResizeMargin READ leftResizeMargin WRITE setLeftResizeMargin NOTIFY leftResizeMarginChanged)
    Q_PROPERTY(int topResizeMargin READ topResizeMargin WRITE setTopResizeMargin NOTIFY topResizeMarginChanged)
    Q_PROPERTY(int rightResizeMargin READ rightResizeMargin WRITE setRightResizeMargin NOTIFY rightResizeMarginChanged)
    Q_PROPERTY(int bottomResizeMargin READ bottomResizeMargin WRITE setBottomResizeMargin NOTIFY bottomResizeMarginChanged)
    Q_PROPERTY(bool maximizable READ maximizable WRITE setMaximizable)
    Q_PROPERTY(bool minimable READ minimable WRITE setMinimable)

public:
    /// Serves `widget` and becomes its QObject child.
    explicit BasicFramelessHelper(QWidget* widget);
    ~BasicFramelessHelper() override;

    /// The hit-test code (vellum::HitCode) of (x, y), relative to the window's top-left.
    int hitTest(int x, int y);
    /// Whether (x, y) inside the caption strip may drag the window.
    virtual bool isCaption(int x, int y) = 0;
    /// One event of the registered native window; true when the frame consumed it.
    bool windowEvent(QEvent* event);

    QWindow* nativeWindow() const;
    int titleHeight() const;
    int leftResizeMargin() const;
    int topResizeMargin() const;
    int rightResizeMargin() const;
    int bottomResizeMargin() const;
    bool isResizable() const;
    void setResizable(bool resizable);
    bool maximizable() const;
    virtual void setMaximizable(bool maximizable);
    bool minimable() const;
    virtual void setMinimable(bool minimable);
    const QObjectList& titleObjects() const;

signals:
    void titleHeightChanged(int height);
    void leftResizeMarginChanged(int margin);
    void topResizeMarginChanged(int margin);
    void rightResizeMarginChanged(int margin);
    void bottomResizeMarginChanged(int margin);
    void sigResizeBegin();
    void sigResizeEnd();

public slots:
    void setTitleHeight(int height);
    void setLeftResizeMargin(int margin);
    void setTopResizeMargin(int margin);
    void setRightResizeMargin(int margin);
    void setBottomResizeMargin(int margin);
    void addTitleObjects(const QObjectList& objects);
    void addTitleObject(QObject* object);

protected:
    /// Routes `window`'s events to this helper (and stops routing the previous window's).
    void attachWindow(QWindow* window);
    /// Whether the edges may resize the window now: not maximised, not full screen, not of
    /// fixed size.
    bool edgesActive() const;

    QWidget* const widget_;

private:
    QWindow* window_ = nullptr;
    QObjectList titleObjects_;
    int titleHeight_ = 0;
    int leftResizeMargin_;
    int topResizeMargin_;
    int rightResizeMargin_;
    int bottomResizeMargin_;
    bool resizable_ = false;
    bool maximizable_ = true;
    bool minimable_ = true;
    vellum::WindowGesture gesture_;
};
