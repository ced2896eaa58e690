/*
 * Holds the part of a frameless window that does not depend on its content: the hit test of a
 * point against the four resize bands and the caption strip, and the handing of the attached
 * native window's events to a vellum::WindowGesture. The gesture's hooks are this helper's
 * hitTest, a maximise check and the sigResizeBegin/sigResizeEnd signals. attachWindow routes one
 * native window at a time through NativeEventFilter, and the destructor releases it again. The
 * margin and title-height setters ignore negative or unchanged values and emit their change signal
 * only when a value was stored.
 */
#include "frameless/basic_frameless_helper.h"

#include <QWidget>
#include <QWindow>

#include "frameless/hit_test.h"
#include "frameless/native_event_filter.h"

namespace {

// Each of the four resize bands starts 6 pixels wide, while the title height starts at 0, so there
// is no caption strip until one is set.
constexpr int kDefaultResizeMargin = 6;

// Stores a new non-negative value; true when it changed.
bool storeMargin(int& member, int value)
{
    // Negative values are rejected, and an equal value returns false so that the setter emits no
    // signal for a non-change.
    if (value < 0 || value == member)
        return false;
    member = value;
    return true;
}

}  // namespace

BasicFramelessHelper::BasicFramelessHelper(QWidget* widget)
    : QObject(widget),
      widget_(widget),
      leftResizeMargin_(kDefaultResizeMargin),
      topResizeMargin_(kDefaultResizeMargin),
      rightResizeMargin_(kDefaultResizeMargin),
      bottomResizeMargin_(kDefaultResizeMargin),
      gesture_(widget, vellum::WindowGesture::Hooks{
                           [this](const QPoint& p) { return hitTest(p.x(), p.y()); },
                           // A window of fixed size has nothing to maximise to.
                           [this] { return maximizable_ && widget_->minimumSize() != widget_->maximumSize(); },
                           [this] { emit sigResizeBegin(); },
                           [this] { emit sigResizeEnd(); }})
{
}

BasicFramelessHelper::~BasicFramelessHelper()
{
    // Releases the window the same way attachWindow releases a previous one, so its events are no
    // longer routed to this helper.
    if (window_ != nullptr)
        NativeEventFilter::deliver(window_, nullptr);
}

int BasicFramelessHelper::hitTest(int x, int y)
{
    // Once attached, the native window's geometry gives the size; before that, the widget's own
    // size is used.
    const QSize size = window_ != nullptr ? window_->geometry().size() : widget_->size();
    const vellum::HitBands bands{leftResizeMargin_, topResizeMargin_, rightResizeMargin_,
                                 bottomResizeMargin_, titleHeight_};
    // Example: in an 800x600 window with 6-pixel bands, a title height of 30 and active edges,
    // (3,3) gives HitTopLeft, (400,10) gives HitCaption if isCaption agrees, and (400,300) gives
    // HitClient.
    return vellum::hitTestPoint(x, y, size.width(), size.height(), bands, edgesActive(),
                                [this](int cx, int cy) { return isCaption(cx, cy); });
}

bool BasicFramelessHelper::windowEvent(QEvent* event)
{
    // With no native window attached, no event is consumed, so the event goes on as usual.
    if (window_ == nullptr)
        return false;
    return gesture_.handle(window_, event);
}

bool BasicFramelessHelper::edgesActive() const
{
    // Equal minimum and maximum sizes mean a fixed-size window, whose edges never resize even when
    // resizable_ is set.
    const bool fixedSize = widget_->minimumSize() == widget_->maximumSize();
    return resizable_ && !fixedSize && !widget_->isMaximized() && !widget_->isFullScreen();
}

void BasicFramelessHelper::attachWindow(QWindow* window)
{
    // Attaching the same window again does nothing, so it is not released and routed again.
    if (window == window_)
        return;
    // The old window is released before the new one is routed, so at most one window is routed to
    // this helper.
    if (window_ != nullptr)
        NativeEventFilter::deliver(window_, nullptr);
    window_ = window;
    if (window_ != nullptr)
        NativeEventFilter::deliver(window_, this);
}

QWindow* BasicFramelessHelper::nativeWindow() const
{
    return window_;
}

int BasicFramelessHelper::titleHeight() const
{
    return titleHeight_;
}

int BasicFramelessHelper::leftResizeMargin() const
{
    return leftResizeMargin_;
}

int BasicFramelessHelper::topResizeMargin() const
{
    return topResizeMargin_;
}

int BasicFramelessHelper::rightResizeMargin() const
{
    return rightResizeMargin_;
}

int BasicFramelessHelper::bottomResizeMargin() const
{
    return bottomResizeMargin_;
}

bool BasicFramelessHelper::isResizable() const
{
    return resizable_;
}

void BasicFramelessHelper::setResizable(bool resizable)
{
    // No signal is emitted; the new value takes effect at the next hitTest, through edgesActive.
    resizable_ = resizable;
}

bool BasicFramelessHelper::maximizable() const
{
    return maximizable_;
}

void BasicFramelessHelper::setMaximizable(bool maximizable)
{
    maximizable_ = maximizable;
}

bool BasicFramelessHelper::minimable() const
{
    return minimable_;
}

void BasicFramelessHelper::setMinimable(bool minimable)
{
    minimable_ = minimable;
}

const QObjectList& BasicFramelessHelper::titleObjects() const
{
    return titleObjects_;
}

void BasicFramelessHelper::setTitleHeight(int height)
{
    // A title height of 0 turns the caption strip off, because hitTestPoint needs y to lie between
    // 0 and the title height.
    if (storeMargin(titleHeight_, height))
        emit titleHeightChanged(height);
}

void BasicFramelessHelper::setLeftResizeMargin(int margin)
{
    if (storeMargin(leftResizeMargin_, margin))
        emit leftResizeMarginChanged(margin);
}

void BasicFramelessHelper::setTopResizeMargin(int margin)
{
    if (storeMargin(topResizeMargin_, margin))
        emit topResizeMarginChanged(margin);
}

void BasicFramelessHelper::setRightResizeMargin(int margin)
{
    if (storeMargin(rightResizeMargin_, margin))
        emit rightResizeMarginChanged(margin);
}

void BasicFramelessHelper::setBottomResizeMargin(int margin)
{
    if (storeMargin(bottomResizeMargin_, margin))
        emit bottomResizeMarginChanged(margin);
}

void BasicFramelessHelper::addTitleObjects(const QObjectList& objects)
{
    // Objects are appended as given, so duplicates are kept.
    titleObjects_.append(objects);
}

void BasicFramelessHelper::addTitleObject(QObject* object)
{
    titleObjects_.append(object);
}
