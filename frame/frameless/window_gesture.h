#pragma once

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <Qt>

#include <functional>

class QEvent;
class QMouseEvent;
class QWidget;
class QWindow;

namespace vellum {

/// Turns the mouse on a frameless window into the moves and resizes a system frame would
/// give: a left press in a resize band hands a resize to the window manager, a press on the
/// caption hands it a move once the mouse has travelled the drag distance (so a double-click
/// still arrives), a double-click on the caption toggles maximise, and hovering a band shows
/// the resize cursor. Without a window manager that takes the hand-off, the window is moved
/// or resized by geometry from the mouse moves.
class WindowGesture {
public:
    struct Hooks {
        /// The hit-test code of a point in window coordinates.
        std::function<int(const QPoint&)> hitTest;
        /// Whether a double-click on the caption may maximise.
        std::function<bool()> canMaximize;
        std::function<void()> resizeBegan;
        std::function<void()> resizeEnded;
    };

    WindowGesture(QWidget* widget, Hooks hooks);

    /// Handles one event of the framed window's QWindow; true when the event is consumed
    /// (the window's widgets do not see it).
    bool handle(QWindow* window, QEvent* event);

private:
    enum class State {
        Idle,
        CaptionPressed,      // waiting for the drag distance
        MovingByGeometry,    // fallback move
        ResizingByGeometry,  // fallback resize
        SystemMove,          // the window manager moves the window
        SystemResize,        // the window manager resizes the window
    };

    bool onPress(QWindow* window, QMouseEvent* event);
    bool onMove(QWindow* window, QMouseEvent* event);
    bool onRelease(QMouseEvent* event);
    bool onDoubleClick(QMouseEvent* event);
    void startMove(QWindow* window);
    void moveByGeometry(const QPoint& globalPos);
    void resizeByGeometry(const QPoint& globalPos);
    void updateHoverCursor(QWindow* window, const QPoint& pos, const QPoint& globalPos);
    void restoreCursor(QWindow* window, const QPoint& globalPos);
    /// Ends whatever gesture runs (emitting the end of a resize). The window manager gives no
    /// release after its own move or resize, so the first event showing the button up (or a
    /// new press) ends those.
    void finishGesture();
    void toggleMaximized();
    /// Watches the real button while the window manager runs a move or resize, so its end is
    /// seen when the button comes up rather than at the next mouse event.
    void watchSystemGesture();
    void checkSystemGesture();

    QWidget* widget_;
    Hooks hooks_;
    State state_ = State::Idle;
    QPoint pressGlobal_;
    QPoint startPos_;
    QRect startGeometry_;
    Qt::Edges edges_;
    bool cursorOverridden_ = false;
    QTimer releaseWatch_;
};

}  // namespace vellum
