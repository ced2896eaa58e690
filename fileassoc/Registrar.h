#pragma once

#include <QString>

#include <functional>

#include "DesktopMirror.h"

namespace fileward {

/// Writes, removes and checks the registry entries that make the viewer the program for its
/// picture types, and mirrors them to the desktop. Every registry step is its own settings
/// object, written and synchronised at once; write failures do not stop later steps.
class Registrar {
public:
    /// `viewerPath` in native form; icons are copied into `tempDir`.
    Registrar(QString viewerPath, QString tempDir, DesktopMirror mirror);

    /// Called with the viewer path at the start of every registration.
    void setViewerPathListener(std::function<void(const QString&)> listener);

    void registerAll();
    void unregisterAll();
    /// Registers everything when the extension's association is missing or not ours.
    void detect(const QString& extension);
    /// The same test for every extension of the removal list, in order.
    void detectAll();

    /// Whether the extension is associated with the viewer.
    bool isAssociated(const QString& extension) const;
    /// How many registrations this object has run.
    int registrations() const;

    /// Fileward's folder followed by the viewer's executable name, in native form.
    static QString viewerPathBeside(const QString& applicationDir);

private:
    void copyIcons() const;
    void capabilityStep(const QString& extension) const;
    void classStep(const QString& extension, const QString& description, const QString& iconPath,
                   const QString& root) const;
    QString iconPathOf(const QString& iconCopy) const;

    QString viewerPath_;
    QString tempDir_;
    DesktopMirror mirror_;
    std::function<void(const QString&)> viewerPathListener_;
    int registrations_ = 0;
};

}  // namespace fileward
