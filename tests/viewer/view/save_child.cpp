// A viewer page that turns and saves one picture over its file again and again, printing
// "saving N" before and "saved N" after each save, until it is killed. The save crash test
// kills it at random moments.
#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/Resources.h"
#include "model/ImgBrowserMgr.h"
#include "view/ImageShowForm.h"

namespace {

// The "saved" box would wait for a person; it is closed as soon as it shows.
void closeMessageBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            box->done(0);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    viewer::initResources();
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, &closeMessageBoxes);
    boxCloser.start(5);

    img::ImgBrowserMgr::instance()->addImages({QString::fromLocal8Bit(argv[1])});
    const int id = img::ImgBrowserMgr::instance()->records().begin()->first;
    ImageShowForm form;
    form.showImage(id, true);
    int round = 0;
    QTimer saver;
    QObject::connect(&saver, &QTimer::timeout, [&] {
        form.slot_rotate(false);
        std::printf("saving %d\n", round);
        std::fflush(stdout);
        const bool saved = form.slot_save(true);
        std::printf("%s %d\n", saved ? "saved" : "failed", round);
        std::fflush(stdout);
        ++round;
    });
    saver.start(0);
    return app.exec();
}
