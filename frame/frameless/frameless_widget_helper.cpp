#include "frameless/frameless_widget_helper.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWindow>

#include "frameless/frame_back_widget.h"
#include "title/frameless_title_widget.h"

namespace {

// The caption strip reaches this far below the title bar.
constexpr int kCaptionBelowBar = 6;
constexpr int kBorderMargin = 1;
// A dialog's framed content carries this object name.
constexpr const char* kDialogContentName = "top_childWidget";

QVBoxLayout* newBackLayout(FrameBackWidget* back)
{
    auto* layout = new QVBoxLayout(back);
    layout->setContentsMargins(kBorderMargin, kBorderMargin, kBorderMargin, kBorderMargin);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

FramelessWidgetHelper::FramelessWidgetHelper(QWidget* widget, const QString& style)
    : BasicFramelessHelper(widget), style_(style)
{
    const bool mainWindow = isMainWindow();
    title_ = new FrameLessTitleWidget(style, mainWindow, nullptr);
    titleBarWanted_ = title_->isTitleBarWanted();

    // Changing the flags of a shown window hides it; show it again afterwards.
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    if (mainWindow)
        frameMainWindow(static_cast<QMainWindow*>(widget));
    else if (widget->layout() == nullptr)
        unplacedTitle_.reset(title_);
    else if (auto* content = widget->findChild<QWidget*>(QLatin1String(kDialogContentName)))
        frameContentWidget(content);
    else
        frameAroundLayout();

    setTitleHeight(title_->height());
    addTitleObjects(title_->allObject());
    if (title_->titleText().isEmpty())
        title_->setTitleText(widget->windowTitle());

    connect(title_, &FrameLessTitleWidget::sigCloseClicked, this, &FramelessWidgetHelper::slot_close);
    connect(title_, &FrameLessTitleWidget::sigShowMax, this, &FramelessWidgetHelper::slot_showMax);
    connect(title_, &FrameLessTitleWidget::sigShowMin, this, &FramelessWidgetHelper::slot_min);

    // The filter stays for the window's whole life: the bar follows every later change of
    // state, and a recreated native window is registered again.
    widget->installEventFilter(this);
    setResizable(widget->minimumSize() != widget->maximumSize());
    if (widget->windowHandle() != nullptr)
        attachWindow(widget->windowHandle());
    if (wasVisible)
        widget->show();
    followWindowState();
}

FramelessWidgetHelper::~FramelessWidgetHelper() = default;

void FramelessWidgetHelper::frameMainWindow(QMainWindow* window)
{
    // Taken out first: setCentralWidget deletes a central widget that is still in place.
    QWidget* content = window->takeCentralWidget();
    back_ = new FrameBackWidget(window);
    QVBoxLayout* layout = newBackLayout(back_);
    layout->addWidget(title_);
    if (content != nullptr)
        layout->addWidget(content);
    window->setCentralWidget(back_);
}

void FramelessWidgetHelper::frameContentWidget(QWidget* content)
{
    QLayout* outer = widget_->layout();
    outer->removeWidget(content);
    back_ = new FrameBackWidget(widget_);
    QVBoxLayout* layout = newBackLayout(back_);
    layout->addWidget(title_);
    layout->addWidget(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(back_);
}

void FramelessWidgetHelper::frameAroundLayout()
{
    // A window without a framed content widget keeps its layout as it is (its form may hold
    // pointers into it, and a side-by-side layout has no place on top): the bar and the
    // border lie in margins kept free around it.
    aroundLayout_ = true;
    hostMargins_ = widget_->contentsMargins();
    back_ = new FrameBackWidget(widget_);
    back_->lower();
    title_->setParent(widget_);
    title_->raise();
    placeAroundLayout();
}

void FramelessWidgetHelper::placeAroundLayout()
{
    if (!aroundLayout_)
        return;
    const int border = fullScreen_ ? 0 : kBorderMargin;
    // The bar's own hidden flag is no guide before the window is first shown.
    const int bar = titleBarWanted_ && !fullScreen_ ? title_->height() : 0;
    back_->setGeometry(widget_->rect());
    title_->setGeometry(border, border, widget_->width() - 2 * border, title_->height());
    widget_->setContentsMargins(hostMargins_ + QMargins(border, border + bar, border, border));
}

bool FramelessWidgetHelper::isMainWindow() const
{
    return qobject_cast<QMainWindow*>(widget_) != nullptr;
}

void FramelessWidgetHelper::setTitleBarVisible(bool visible)
{
    titleBarWanted_ = visible;
    title_->setVisible(visible && !fullScreen_ && !unplacedTitle_);
    placeAroundLayout();
}

void FramelessWidgetHelper::setTitleHeight(int height)
{
    title_->setTitleHeight(height);
    BasicFramelessHelper::setTitleHeight(height + kCaptionBelowBar);
    placeAroundLayout();
}

void FramelessWidgetHelper::setHeaderText(const QString& text)
{
    title_->setHeaderText(text);
}

void FramelessWidgetHelper::setFullScreen(bool full)
{
    fullScreen_ = full;
    if (!unplacedTitle_)
        title_->setVisible(!full && titleBarWanted_);
    BasicFramelessHelper::setTitleHeight(full ? 0 : title_->height() + kCaptionBelowBar);
    if (back_ != nullptr)
        back_->setFullScreen(full);
    placeAroundLayout();
}

bool FramelessWidgetHelper::isCustomLogin() const
{
    return title_->isCustomLogin();
}

FrameLessTitleWidget* FramelessWidgetHelper::titleBar() const
{
    return title_;
}

FrameBackWidget* FramelessWidgetHelper::backWidget() const
{
    return back_;
}

bool FramelessWidgetHelper::isCaption(int x, int y)
{
    if (titleObjects().isEmpty())
        return true;
    // A title object keeps its clicks, and so do the widgets inside it.
    for (QWidget* child = widget_->childAt(x, y); child != nullptr && child != widget_;
         child = child->parentWidget()) {
        if (isTitleObject(child))
            return false;
    }
    return true;
}

bool FramelessWidgetHelper::isTitleObject(QObject* object) const
{
    // Pointers from the style are only compared, never followed.
    return titleObjects().contains(object);
}

void FramelessWidgetHelper::setMaximizable(bool maximizable)
{
    BasicFramelessHelper::setMaximizable(maximizable);
    title_->setMaximizeAllowed(maximizable);
}

void FramelessWidgetHelper::setMinimable(bool minimable)
{
    BasicFramelessHelper::setMinimable(minimable);
    title_->setMinimizeAllowed(minimable);
}

void FramelessWidgetHelper::slot_close()
{
    widget_->close();
}

void FramelessWidgetHelper::slot_min()
{
    widget_->showMinimized();
}

void FramelessWidgetHelper::slot_showMax(bool maximized)
{
    if (maximized)
        widget_->showMaximized();
    else
        widget_->showNormal();
}

void FramelessWidgetHelper::slot_maxWindow(bool maximized)
{
    title_->slot_maxWindow(maximized);
}

void FramelessWidgetHelper::slot_setUserName(const QString& name, bool highlighted)
{
    title_->setUserName(name, highlighted);
}

bool FramelessWidgetHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::WinIdChange:
            attachWindow(widget_->windowHandle());
            followWindowState();
            break;
        case QEvent::WindowStateChange:
        case QEvent::Show:
            followWindowState();
            break;
        case QEvent::Resize:
            placeAroundLayout();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FramelessWidgetHelper::followWindowState()
{
    // Being the active window is not a size state.
    const Qt::WindowStates state = widget_->windowState() & ~Qt::WindowActive;
    if (state == Qt::WindowMaximized)
        title_->slot_maxWindow(true);
    else if (state == Qt::WindowNoState)
        title_->slot_maxWindow(false);
}
