#pragma once

#include <QDialog>
#include <QMainWindow>

/// A main window shaped like the viewer's: a dark picture area filling the content.
class HostMainWindow : public QMainWindow {
public:
    HostMainWindow();
};

/// A dialog whose framed content carries the object name the frame looks for.
class HostDialog : public QDialog {
public:
    explicit HostDialog(QWidget* parent);
};

/// The title-bar description the host sends with its main window.
QByteArray hostTitleStyle();
