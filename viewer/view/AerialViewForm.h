#pragma once

#include <memory>

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

class ImageWidget;

namespace Ui {
class AerialViewForm;
}

/// The bird's-eye panel in the picture page's bottom-right corner: a thumbnail of the whole
/// picture with the visible part outlined and the rest shaded, the zoom percentage, and
/// clicks and drags in the thumbnail that move the picture. The person can switch it off.
class AerialViewForm : public QWidget {
    Q_OBJECT

public:
    explicit AerialViewForm(QWidget* parent = nullptr);
    ~AerialViewForm() override;

    /// Re-reads the aerial view setting (the manager announced a change).
    void showRequest();
    /// Shows picture `id` with `picture` (its scene rectangle) of which `visible` (the
    /// view's scene rectangle) is on the screen; `thumbnail` is its preview, or null to read
    /// one from the picture's file. `text`, when not empty, is the new percentage.
    void updateView(int id, const QString& text, const QRectF& picture, const QRectF& visible,
                    const QImage& thumbnail);

    /// True while the person has the panel switched off.
    bool isSuppressed() const { return suppressed_; }
    /// The largest preview worth rendering for the panel, in device pixels.
    QSize previewSize() const;
    /// Where `visible` lies on a `thumbnail` drawn in a `box` widget, in widget pixels, for a
    /// `picture` scene rectangle: the fractions of the picture it covers, kept inside [0, 1].
    static QRect visibleRectangle(const QRectF& picture, const QRectF& visible,
                                  const QSize& thumbnail, const QSize& box);

    ImageWidget* imageWidget() const;
    QString ratioText() const;

signals:
    void sig_moveImage(double scaling_x, double scaling_y);

public slots:
    void on_pushButton_close_clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setLabelColour(const char* style);

    std::unique_ptr<Ui::AerialViewForm> ui;
    bool suppressed_;
    QImage lastThumbnail_;
};
