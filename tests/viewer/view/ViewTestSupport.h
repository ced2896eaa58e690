#pragma once

// Helpers shared by the picture view's tests.

#include <memory>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class ImageShowForm;

namespace view_test {

/// Answers message boxes as they open, one answer each in order (an empty answer takes the
/// escape button), and records what each box said. Make it before the action.
class BoxAnswers : public QObject {
    Q_OBJECT

public:
    explicit BoxAnswers(const QStringList& answers = QStringList());

    QStringList titles() const { return titles_; }
    QStringList texts() const { return texts_; }

private:
    void poll();

    QStringList answers_;
    QTimer timer_;
    QStringList titles_;
    QStringList texts_;
};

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
