// Writes the installed desktop entry: the same text Fileward mirrors into a person's
// applications folder, with the packaged command in place of a path.
//
//     pictavo_desktop_entry OUTPUT COMMAND

#include "Associations.h"
#include "DesktopMirror.h"

#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT COMMAND\n", argv[0]);
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[2]);
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray text = fileward::DesktopMirror::desktopEntry(command, fileward::viewerMimeTypes()).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
