/*
 * Helpers for the picture view's tests: a scope guard that drops root to the uid named kNobody and
 * back, an ImageShowForm shown and waited for until exposed, a picture added to the browser
 * manager singleton with its id returned, a four-colour test picture, and a file's bytes read
 * whole.
 */
#include "ViewTestSupport.h"

#include <unistd.h>

#include <QFile>
#include <QPainter>
#include <QTest>

#include "model/ImgBrowserMgr.h"
#include "view/ImageShowForm.h"

namespace view_test {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

// Only an effective root changes anything; for any other user dropped_ stays false and the
// destructor does nothing.
Unprivileged::Unprivileged()
{
    // The real user changes too: access() answers for the real user, not the effective one.
    // The saved user stays root, so the destructor can return.
    if (geteuid() == 0) {
        dropped_ = setresuid(kNobody, kNobody, 0) == 0;
    }
}

Unprivileged::~Unprivileged()
{
    if (dropped_ && setresuid(0, 0, 0) != 0) {
        qFatal("cannot return to the test's own user");
    }
}

std::unique_ptr<ImageShowForm> shownForm(int width, int height)
{
    auto form = std::make_unique<ImageShowForm>();
    form->resize(width, height);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        qFatal("the image show form never showed");
    }
    return form;
}

int addPicture(const QString& path)
{
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    manager->addImages({path});
    // The id is taken as the key of the last entry in records(), so the picture just added must be
    // the one with the largest key.
    return manager->records().rbegin()->first;
}

QImage quarteredPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    // Halves round down and the right and bottom quarters take the rest: a width of 5 gives 2 and
    // 3 columns, so the four fills cover every pixel.
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, QColor(255, 0, 0));
    painter.fillRect(w, 0, width - w, h, QColor(0, 255, 0));
    painter.fillRect(0, h, w, height - h, QColor(0, 0, 255));
    painter.fillRect(w, h, width - w, height - h, QColor(255, 255, 0));
    return picture;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace view_test
