#include "Registrar.h"

#include "Associations.h"

#include "platform/RegistrySettings.h"
#include "platform/paths.h"

#include <QFile>
#include <QLoggingCategory>

#include <utility>

namespace fileward {

namespace {
// Debug lines stay silent unless asked for (QT_LOGGING_RULES="pictavo.fileward.debug=true"):
// the program runs detached and writes nothing to a console.
Q_LOGGING_CATEGORY(lcFileward, "pictavo.fileward", QtInfoMsg)

constexpr const char* kCapabilityName = "Pictavo";
const QString kDefaultValue = QStringLiteral("/.");

using platform::RegistrySettings;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString capabilityRoot()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Media");
}
}  // namespace

Registrar::Registrar(QString viewerPath, QString tempDir, DesktopMirror mirror)
    : viewerPath_(std::move(viewerPath)), tempDir_(std::move(tempDir)), mirror_(std::move(mirror))
{
}

void Registrar::setViewerPathListener(std::function<void(const QString&)> listener)
{
    viewerPathListener_ = std::move(listener);
}

QString Registrar::viewerPathBeside(const QString& applicationDir)
{
    const QString path = applicationDir + QLatin1Char('/') + QLatin1String(kViewerName) +
                         QLatin1String(platform::kExecutableSuffix);
    return QString::fromStdString(platform::toNativeSeparators(path.toStdString()));
}

void Registrar::copyIcons() const
{
    // An icon copy left by an earlier run is kept: copy() never overwrites.
    for (const IconResource& icon : iconResources())
        QFile::copy(icon.resource, tempDir_ + icon.copyName);
}

QString Registrar::iconPathOf(const QString& iconCopy) const
{
    return iconCopy.isEmpty() ? viewerPath_ : tempDir_ + iconCopy;
}

void Registrar::registerAll()
{
    ++registrations_;
    copyIcons();
    if (viewerPathListener_)
        viewerPathListener_(viewerPath_);
    qCDebug(lcFileward).noquote() << QStringLiteral("----") + viewerPath_;

    // All steps reach the store together: a few durable writes instead of hundreds, and a
    // reader never sees half a registration.
    platform::registry::Transaction transaction;
    for (const Association& type : registrationTable()) {
        const QString iconPath = iconPathOf(type.iconCopy);
        capabilityStep(type.extension);
        classStep(type.extension, type.description, iconPath, QLatin1String(kClassesRoot));
        classStep(type.extension, type.description, iconPath, QLatin1String(kUserClassesRoot));
    }
    transaction.commit();
    // The desktop is offered every type the viewer opens, not only the registered ones.
    mirror_.install(viewerPath_, viewerMimeTypes());
}

void Registrar::capabilityStep(const QString& extension) const
{
    const QString progId = progIdOf(extension);
    {
        RegistrySettings settings(QStringLiteral("HKEY_CURRENT_USER\\Software"));
        settings.setValue(QStringLiteral("/Pictavo/Capabilities/FileAssociations/%1").arg(extension), progId);
        settings.sync();
    }
    {
        RegistrySettings settings(QLatin1String(kUserClassesRoot) + QLatin1Char('\\') + extension +
                                  QStringLiteral("\\OpenWithProgids"));
        settings.setValue(QStringLiteral("/Pictavo%1").arg(extension), QString(""));
        settings.sync();
    }
    {
        // Machine-wide; where the store is not writable this is lost silently.
        RegistrySettings settings(capabilityRoot());
        settings.setValue(QStringLiteral("/Pictavo/Capabilities/") + QLatin1String(kCapabilityName), viewerPath_);
        settings.sync();
    }
    {
        RegistrySettings settings(QLatin1String(kFileExtsRoot) + QLatin1Char('\\') + extension +
                                  QStringLiteral("\\OpenWithList"));
        settings.setValue(QStringLiteral("/b"), QLatin1String(kViewerName) + QLatin1String(platform::kExecutableSuffix));
        settings.sync();
    }
}

void Registrar::classStep(const QString& extension, const QString& description, const QString& iconPath,
                          const QString& root) const
{
    const QString progId = progIdOf(extension);
    const QString progKey = QLatin1Char('/') + progId;
    {
        // The extension's own key always lives in the machine-wide root.
        RegistrySettings settings(QLatin1String(kClassesRoot) + QLatin1Char('\\') + extension + QLatin1Char('\\'));
        settings.remove(QStringLiteral("."));
        settings.setValue(QStringLiteral("."), progId);
        settings.sync();
    }
    {
        RegistrySettings settings(root);
        settings.setValue(progKey + QStringLiteral("/shell/open/command") + kDefaultValue,
                          quoted(viewerPath_) + QLatin1Char(' ') + quoted(QStringLiteral("%1")));
        settings.sync();
    }
    {
        RegistrySettings settings(root);
        settings.setValue(progKey + QStringLiteral("/shell/open/FriendlyAppName"), QLatin1String(kFriendlyAppName));
        settings.sync();
    }
    {
        RegistrySettings settings(root);
        settings.setValue(progKey + kDefaultValue, description);
        settings.sync();
    }
    {
        RegistrySettings settings(root);
        settings.setValue(progKey + QStringLiteral("/DefaultIcon") + kDefaultValue, iconPath + QStringLiteral(",0"));
        settings.sync();
    }
    {
        RegistrySettings settings(root);
        settings.setValue(QLatin1Char('/') + extension + QStringLiteral("/OpenWithProgIds/") + progId, QString(""));
        settings.sync();
    }
    {
        RegistrySettings settings(QLatin1String(kFileExtsRoot) + QLatin1Char('\\') + extension + QLatin1Char('\\'));
        settings.setValue(QStringLiteral("Progid"), progId);
        settings.sync();
    }
}

void Registrar::unregisterAll()
{
    // Only the ProgId keys go; extension defaults, OpenWithProgids, FileExts, capabilities and
    // icon copies stay.
    platform::registry::Transaction transaction;
    for (const char* root : {kUserClassesRoot, kClassesRoot}) {
        for (const QString& extension : removalList()) {
            RegistrySettings settings{QLatin1String(root)};
            settings.remove(progIdOf(extension));
            settings.sync();
        }
    }
    transaction.commit();
    mirror_.remove();
}

bool Registrar::isAssociated(const QString& extension) const
{
    // Registration points the extension at our ProgId; the ProgId key itself must be there
    // too, as the viewer's own check reads its default value.
    RegistrySettings classes{QLatin1String(kClassesRoot)};
    const QString progId = progIdOf(extension);
    return classes.value(QLatin1Char('/') + extension + kDefaultValue).toString() == progId &&
           !classes.value(QLatin1Char('/') + progId + kDefaultValue).toString().trimmed().isEmpty();
}

void Registrar::detect(const QString& extension)
{
    if (!isAssociated(extension))
        registerAll();
}

void Registrar::detectAll()
{
    for (const QString& extension : removalList())
        detect(extension);
}

int Registrar::registrations() const
{
    return registrations_;
}

}  // namespace fileward
