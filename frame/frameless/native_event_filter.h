#pragma once

#include <QHash>
#include <QObject>

class BasicFramelessHelper;
class QWindow;

/// One per process: watches the native window (QWindow) of every framed window and hands its
/// events to the helper registered for it. Watching the QWindow rather than the widget sees
/// every mouse event before any child widget does, so children lying over the resize bands
/// cannot swallow them. Windows are keyed by their QWindow: its platform id changes when Qt
/// recreates the native window, the QWindow stays.
class NativeEventFilter : public QObject {
    Q_OBJECT
public:
    /// Registers `window` for `helper` (a window already registered keeps its helper), or
    /// unregisters it when `helper` is null. Creates the filter on first use.
    static void deliver(QWindow* window, BasicFramelessHelper* helper);
    /// The helper registered for `window`, or null.
    static BasicFramelessHelper* helperFor(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NativeEventFilter() = default;
    static NativeEventFilter* instance();

    QHash<QObject*, BasicFramelessHelper*> helpers_;
};
