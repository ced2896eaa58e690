#pragma once

#include <memory>

#include <QString>
#include <QTimer>
#include <QWidget>

class ImageCtrlForm;
class ImageShowForm;
class QLabel;
class QPushButton;

namespace Ui {
class CenterForm;
}

/// The large area of the main window: the empty page that invites a first picture, or the
/// picture page with the control bar, the percentage, the button that leaves full screen and
/// short notices floating over it. It runs the open dialog and takes dropped pictures. The
/// list and the main window reach the picture page only through this form.
class CenterForm : public QWidget {
    Q_OBJECT

public:
    explicit CenterForm(QWidget* parent = nullptr);
    ~CenterForm() override;

    /// The pointer entered (true) or left (false) the main window, or the view asks for the
    /// control bar: shows it for three seconds. Hiding is left to its timer.
    void showCtrl(bool show);

    ImageShowForm* imageShowForm() const { return showForm_; }
    ImageCtrlForm* ctrlForm() const { return ctrl_; }
    bool isEmptyPageShown() const;
    /// Whether the percentage counts down to hiding; never while the pointer is on it.
    bool isScalingCountingDown() const { return scalingTimer_.isActive(); }

    /// Turns the shown picture a quarter, to the left or to the right.
    void turn(bool left);
    /// Shows the first picture, or the last: of those open, or of the folder when only one is.
    void showEnd(bool last);

signals:
    void sig_addImage();
    void sig_setCurrent(int orderNum, int first);
    void sig_delete();
    void sig_full();
    void sig_setTop();
    void sig_saveUpdate();

public slots:
    void slot_currentImage(int orderNum);
    void slot_delete();
    void slot_save(QString url);
    void slot_save();
    void slot_open();
    void slot_zoom(bool amplification);
    void slot_src();
    void slot_addImage();
    void slot_isFullScreen(bool isFull);
    void slot_recoverSrc();
    void slot_scaling(bool isScaling, QString scaling);
    void slot_share(bool show);
    void slot_showIamge(QString url);
    void slot_badImage();
    /// Saves the turned picture over its file without asking; false when that failed.
    bool slot_saveQuit();
    void slot_proOrNext(bool next);
    void slot_endOrBegin(QString msg);
    void slot_showQuit(bool showQuit, bool showCtrl);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createOverlays();
    void connectShowForm();
    void connectCtrl();
    void addPictures(const QStringList& paths);
    void showAhead(int orderNum);

    void showScaling();
    void placeScaling();
    void placeOutFull();
    void placeCtrl();
    void placeInMiddle(QWidget* overlay);
    void showNotice(QLabel* label, QTimer& hider);

    void rememberFit(bool fitted);
    void scalingTick();
    void ctrlTick();

    std::unique_ptr<Ui::CenterForm> ui;
    ImageShowForm* showForm_ = nullptr;
    bool isFullScreen_ = false;
    // A picture shown before the list's selection of it arrives; that selection is then
    // already on screen.
    int shownAhead_ = -1;

    ImageCtrlForm* ctrl_ = nullptr;
    QPushButton* scaling_ = nullptr;
    QPushButton* outFull_ = nullptr;
    QLabel* share_ = nullptr;
    QLabel* warning_ = nullptr;

    QString scalingText_;  // the percentage while the button offers "back to 100%"
    bool scalingHovered_ = false;
    QTimer scalingTimer_;
    int scalingTicks_ = 0;
    QTimer ctrlTimer_;
    int ctrlTicks_ = 0;
    QTimer shareHider_;
    QTimer warningHider_;
};
