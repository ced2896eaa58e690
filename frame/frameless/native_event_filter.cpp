/*
 * Keeps one process-wide QObject that filters the events of registered QWindows and passes each
 * one to its helper's windowEvent, which may consume it. deliver adds or removes a window in the
 * hash and installs or removes the filter along with a destroyed-connection that drops the entry
 * when the window dies. helperFor reads the same hash.
 */
#include "frameless/native_event_filter.h"

#include <QWindow>

#include "frameless/basic_frameless_helper.h"

NativeEventFilter* NativeEventFilter::instance()
{
    // Lives until the process ends and is never destroyed, so nothing of it runs at exit.
    static NativeEventFilter* filter = new NativeEventFilter();
    return filter;
}

void NativeEventFilter::deliver(QWindow* window, BasicFramelessHelper* helper)
{
    NativeEventFilter* filter = instance();
    if (window == nullptr)
        return;
    if (helper == nullptr) {
        if (filter->helpers_.remove(window) > 0) {
            window->removeEventFilter(filter);
            disconnect(window, &QObject::destroyed, filter, nullptr);
        }
        return;
    }
    // A second registration returns here, so the filter and the destroyed-connection are each
    // installed once per window.
    if (filter->helpers_.contains(window))
        return;
    filter->helpers_.insert(window, helper);
    window->installEventFilter(filter);
    connect(window, &QObject::destroyed, filter,
            [filter](QObject* gone) { filter->helpers_.remove(gone); });
}

BasicFramelessHelper* NativeEventFilter::helperFor(QWindow* window)
{
    return instance()->helpers_.value(window, nullptr);
}

bool NativeEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    BasicFramelessHelper* helper = helpers_.value(watched, nullptr);
    if (helper != nullptr && helper->windowEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}
