/*
 * Runs the frameless window's mouse state machine: handle sends each QWindow event to onPress,
 * onMove, onRelease or onDoubleClick, and these move state_ between Idle, CaptionPressed, the
 * geometry fallbacks and the window-manager hand-offs. A press records pressGlobal_ and either
 * startGeometry_ or startPos_. Later moves work from those fixed starting points rather than
 * adding up deltas. finishGesture is the one exit back to Idle: it stops the release timer and
 * fires resizeEnded only for resize states. A timer polling the real button ends window-manager
 * gestures whose release Qt never gets.
 */
#include "frameless/window_gesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "frameless/hit_test.h"
#include "frameless/pointer_state.h"
#include "module/vellum_log.h"

namespace vellum {
namespace {

// How often the real button is looked at while the window manager moves or resizes.
constexpr int kReleaseWatchMs = 25;

// New length of a window side dragged by `delta`, kept within the widget's limits.
int clampedLength(int start, int delta, int minimum, int maximum)
{
    // Example: start 400, delta -150, minimum 300, maximum 1000 gives max(300, min(1000, 250)) =
    // 300. If the minimum is above the maximum, the minimum wins.
    return std::max(minimum, std::min(maximum, start + delta));
}

}  // namespace

WindowGesture::WindowGesture(QWidget* widget, Hooks hooks) : widget_(widget), hooks_(std::move(hooks))
{
    // The timer runs only between watchSystemGesture and finishGesture, and each tick checks the
    // button again.
    releaseWatch_.setInterval(kReleaseWatchMs);
    releaseWatch_.callOnTimeout([this] { checkSystemGesture(); });
}

bool WindowGesture::handle(QWindow* window, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return onPress(window, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return onMove(window, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return onRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return onDoubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::Enter:
        // Back from a window manager's move or resize whose release Qt never saw.
        if (state_ == State::SystemMove || state_ == State::SystemResize)
            finishGesture();
        return false;
    case QEvent::Leave:
        // A resize cursor set while hovering a band is undone when the mouse leaves the window.
        restoreCursor(window, QPoint(-1, -1));
        return false;
    default:
        return false;
    }
}

bool WindowGesture::onPress(QWindow* window, QMouseEvent* event)
{
    // An earlier gesture is closed first, so a press after a window-manager move that never
    // reported its release still ends it (and emits resizeEnded).
    finishGesture();
    if (event->button() != Qt::LeftButton)
        return false;
    const int code = hooks_.hitTest(event->pos());
    pressGlobal_ = event->globalPos();
    if (isResizeCode(code)) {
        edges_ = edgesForHitCode(code);
        startGeometry_ = widget_->geometry();
        // resizeBegan fires before the hand-off, so it pairs with the resizeEnded from
        // finishGesture whichever branch runs.
        hooks_.resizeBegan();
        if (window->startSystemResize(edges_)) {
            state_ = State::SystemResize;
            watchSystemGesture();
        } else {
            VELLUM_LOG_DEBUG("no window manager took the resize: resizing by geometry");
            state_ = State::ResizingByGeometry;
        }
        // The resize press is consumed in both branches, so the widget under the band never sees
        // it.
        return true;
    }
    if (code == HitCaption) {
        startPos_ = widget_->pos();
        state_ = State::CaptionPressed;
    }
    // A caption press still reaches the widgets: it may become a click or a double-click.
    return false;
}

bool WindowGesture::onMove(QWindow* window, QMouseEvent* event)
{
    // With the button up, any gesture still marked as running ends here; without the poll timer,
    // this is how a window-manager move ends.
    if (!(event->buttons() & Qt::LeftButton)) {
        finishGesture();
        updateHoverCursor(window, event->pos(), event->globalPos());
        // A move over a resize band is consumed while the resize cursor shows, which hides it from
        // the widgets beneath.
        return cursorOverridden_;
    }
    switch (state_) {
    case State::CaptionPressed:
        // Example: press at (100,100), move to (103,102): Manhattan length 5. With a drag distance
        // of 10 the press stays pending, so a double-click can still be recognised.
        if ((event->globalPos() - pressGlobal_).manhattanLength() >= QApplication::startDragDistance())
            startMove(window);
        return false;
    case State::MovingByGeometry:
        moveByGeometry(event->globalPos());
        return true;
    case State::ResizingByGeometry:
        resizeByGeometry(event->globalPos());
        return true;
    default:
        return false;
    }
}

bool WindowGesture::onRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // The release of a move or resize belongs to the frame, not to the widget under it.
    const bool consumed = state_ != State::Idle && state_ != State::CaptionPressed;
    finishGesture();
    return consumed;
}

bool WindowGesture::onDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || hooks_.hitTest(event->pos()) != HitCaption)
        return false;
    // Going back to Idle stops the caption press of this click from turning into a move.
    state_ = State::Idle;
    if (hooks_.canMaximize())
        toggleMaximized();
    // The double-click is consumed even when maximising is not allowed.
    return true;
}

void WindowGesture::startMove(QWindow* window)
{
    if (window->startSystemMove()) {
        state_ = State::SystemMove;
        watchSystemGesture();
        return;
    }
    VELLUM_LOG_DEBUG("no window manager took the move: moving by geometry");
    // Moving a maximised window by hand would leave it maximised somewhere else.
    state_ = widget_->isMaximized() ? State::Idle : State::MovingByGeometry;
}

void WindowGesture::moveByGeometry(const QPoint& globalPos)
{
    // The window moves by the mouse's offset from the press: a mouse 30 px right of where it went
    // down puts the window 30 px right of startPos_.
    widget_->move(startPos_ + (globalPos - pressGlobal_));
}

void WindowGesture::resizeByGeometry(const QPoint& globalPos)
{
    // The delta is always taken from the press point, not from the last move.
    const QPoint delta = globalPos - pressGlobal_;
    // The layout's minimum counts too: below it the title bar's buttons would be cut off.
    const QSize maximum = widget_->maximumSize();
    // The size hint is capped at the maximum first, so a large hint cannot lift the minimum above
    // the maximum.
    const QSize minimum = widget_->minimumSize().expandedTo(widget_->minimumSizeHint().boundedTo(maximum));
    QRect geometry = startGeometry_;
    if (edges_ & Qt::LeftEdge) {
        const int width = clampedLength(startGeometry_.width(), -delta.x(), minimum.width(), maximum.width());
        // A left-edge drag keeps the right side fixed. Example: start x 100..499 (width 400),
        // delta.x +50 gives width 350 and left = 499 - 350 + 1 = 150.
        geometry.setLeft(startGeometry_.right() - width + 1);
    } else if (edges_ & Qt::RightEdge) {
        // A right-edge drag keeps the left side fixed and only changes the width.
        geometry.setWidth(clampedLength(startGeometry_.width(), delta.x(), minimum.width(), maximum.width()));
    }
    if (edges_ & Qt::TopEdge) {
        const int height = clampedLength(startGeometry_.height(), -delta.y(), minimum.height(), maximum.height());
        // A top-edge drag keeps the bottom fixed, computed the same way as the left edge.
        geometry.setTop(startGeometry_.bottom() - height + 1);
    } else if (edges_ & Qt::BottomEdge) {
        geometry.setHeight(clampedLength(startGeometry_.height(), delta.y(), minimum.height(), maximum.height()));
    }
    widget_->setGeometry(geometry);
}

void WindowGesture::updateHoverCursor(QWindow* window, const QPoint& pos, const QPoint& globalPos)
{
    const int code = hooks_.hitTest(pos);
    if (isResizeCode(code)) {
        window->setCursor(cursorForHitCode(code));
        cursorOverridden_ = true;
        return;
    }
    restoreCursor(window, globalPos);
}

void WindowGesture::restoreCursor(QWindow* window, const QPoint& globalPos)
{
    if (!cursorOverridden_)
        return;
    cursorOverridden_ = false;
    // Give the window back the cursor of the widget under the mouse.
    QWidget* under = widget_->childAt(widget_->mapFromGlobal(globalPos));
    window->setCursor(under != nullptr ? under->cursor() : widget_->cursor());
}

void WindowGesture::watchSystemGesture()
{
    // Polling starts only where the button can be read. Elsewhere the gesture ends on the next
    // event showing the button up, on a new press or on Enter.
    if (leftButtonState() != ButtonState::Unknown)
        releaseWatch_.start();
}

void WindowGesture::checkSystemGesture()
{
    // The timer stops itself once an event has already ended the gesture.
    if (state_ != State::SystemMove && state_ != State::SystemResize) {
        releaseWatch_.stop();
        return;
    }
    // If the display can no longer be asked, polling stops and the end is left to events.
    const ButtonState button = leftButtonState();
    if (button == ButtonState::Released)
        finishGesture();
    else if (button == ButtonState::Unknown)
        releaseWatch_.stop();
}

void WindowGesture::finishGesture()
{
    releaseWatch_.stop();
    // The state is read before the reset, so resizeEnded fires once and only for the states that
    // went through resizeBegan.
    const State finished = state_;
    state_ = State::Idle;
    if (finished == State::SystemResize || finished == State::ResizingByGeometry)
        hooks_.resizeEnded();
}

void WindowGesture::toggleMaximized()
{
    if (widget_->isMaximized())
        widget_->showNormal();
    else
        widget_->showMaximized();
}

}  // namespace vellum
