#pragma once

// Helpers shared by the picture view's tests.

#include <memory>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "DialogCatchers.h"

class ImageShowForm;

namespace view_test {

/// The viewer tests' message-box answerer, under the name these tests use.
using viewer_test::BoxAnswers;

/// Runs the enclosing scope as an ordinary user even when the tests run as root, for whom
/// every file is writable; a no-op for other users.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool dropped_ = false;
};

/// An image show form of `width` x `height`, on the screen.
std::unique_ptr<ImageShowForm> shownForm(int width = 800, int height = 600);

/// Adds `path` to the browser manager's table; returns its id.
int addPicture(const QString& path);

/// A picture with a distinct colour in each quarter, so turns and mirrors show.
QImage quarteredPicture(int width, int height);

/// The bytes of the file at `path`.
QByteArray fileBytes(const QString& path);

}  // namespace view_test
