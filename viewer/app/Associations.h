#pragma once

#include <QString>
#include <QStringList>

namespace viewer {

/// The picture types whose association a plain start checks, in the order checked.
QStringList checkedExtensions();

/// True when at least one checked type has no association: the default value of its
/// "Pictavo<ext>" key under HKEY_CLASSES_ROOT, as Fileward writes it, is empty or unreadable.
bool needRegister();

/// Where Fileward is: beside this program, with the platform's executable suffix.
QString filewardPath();

/// Starts Fileward detached with `arguments` and does not wait for it. False, with an error
/// line in the log, when it could not be started.
bool startRegister(const QStringList& arguments);

}  // namespace viewer
