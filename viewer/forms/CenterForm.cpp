/*
 * Hosts the viewer's central area: a stacked widget that shows either an empty page, which takes
 * drops and clicks to add pictures, or the picture view, with floating overlays on top. Most
 * picture work goes to the embedded ImageShowForm: its signals are either sent on as this form's
 * own signals or answered by slots here, and the control bar's signals go straight to it. All the
 * overlays are made once in the constructor: the control bar, the percentage button, the
 * leave-full-screen button and two notices. The place methods position them on every show and
 * resize. One-second tick timers hide the percentage and control overlays, and single-shot timers
 * hide the notices.
 */
#include "forms/CenterForm.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

#include "forms/ImageCtrlForm.h"
#include "forms/MenuBarForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "skin/MessageBoxes.h"
#include "skin/SkinMgr.h"
#include "ui_CenterForm.h"
#include "view/ImageShowForm.h"
#include "picture/PictureFiles.h"

namespace {

// Configuration key of the folder the open dialog starts in.
const char* const kLastPathKey = "last_path";
const char* const kFullPercent = "100%";
const char* const kBackToFull = "返回100%";
const char* const kHoverStyle = "font-size:10pt";
const char* const kRestStyle = "font-size:9pt";
const char* const kFullScreenStyle = "background-color:rgba(0,0,0,88);";

constexpr int kTickMs = 1000;
// Overlays hide on the third tick: about three seconds without interaction.
constexpr int kHideTick = 3;
// A notice stays 1.5 s after its last start; a new notice in that time restarts the count.
constexpr int kNoticeMs = 1500;
// Gaps below the percentage button and above the window's bottom edge, at 96 DPI.
constexpr int kScalingGap = 30;
constexpr int kCtrlTopFromBottom = 70;

// The open dialog's filter: every pattern of the format list, each followed by a blank.
QString openFilter()
{
    QString filter;
    // simplified collapses blanks and the quotes are removed, so a pattern stored as ` "*.jpg" `
    // adds "*.jpg " to the filter.
    for (QString pattern : img::ImgBrowserMgr::instance()->formatList()) {
        filter += pattern.simplified().remove(QLatin1Char('"')) + QLatin1Char(' ');
    }
    return filter;
}

QString lastPath()
{
    if (!CD || !CD->config) {
        return QString();
    }
    // Empty without a bridge or configuration, which leaves the dialog at its own default folder.
    return QString::fromUtf8(CD->config->get(kLastPathKey, ""));
}

// A path the configuration cannot hold (a line break) is simply not remembered.
void rememberLastPath(const QString& path)
{
    if (CD && CD->config) {
        CD->config->set(kLastPathKey, path.toUtf8().constData());
    }
}

// The picture only leaves the view; the question says so, since "delete" would scare.
bool askRemove(QWidget* over)
{
    return viewer::askUser(over, QStringLiteral("确定从列表中移除该图片吗？（不会删除文件）"),
                           QStringLiteral("移除"));
}

}  // namespace

CenterForm::CenterForm(QWidget* parent) : QWidget(parent), ui(new Ui::CenterForm)
{
    ui->setupUi(this);
    // page_image's layout is used without a check, so the form file must give that page a layout.
    showForm_ = new ImageShowForm(ui->page_image);
    showForm_->setMenuFactory(&MenuBarForm::forItem);
    ui->page_image->layout()->addWidget(showForm_);
    // createOverlays makes ctrl_, which connectCtrl and the setFitChecked call below both use, so
    // it must run before them.
    connectShowForm();
    createOverlays();
    connectCtrl();
    SkinMgr::applyStyle(SkinMgr::kCenter, this);
    setAcceptDrops(true);
    ui->stackedWidget->setCurrentWidget(ui->page_empty);
    // Pictures open the way the person last chose, fitted or at original size.
    ctrl_->setFitChecked(img::ImgBrowserMgr::instance()->fittedView());
    // These filters send clicks on the empty page's add area and hovering over the two buttons to
    // eventFilter.
    ui->widget_add->installEventFilter(this);
    scaling_->installEventFilter(this);
    outFull_->installEventFilter(this);
}

CenterForm::~CenterForm() = default;

void CenterForm::connectShowForm()
{
    connect(showForm_, &ImageShowForm::sig_proOrNext, this, &CenterForm::sig_setCurrent);
    connect(showForm_, &ImageShowForm::sig_full, this, &CenterForm::sig_full);
    connect(showForm_, &ImageShowForm::sig_setTop, this, &CenterForm::sig_setTop);
    connect(showForm_, &ImageShowForm::sig_addImage, this, &CenterForm::sig_addImage);
    connect(showForm_, &ImageShowForm::sig_saveUpdate, this, &CenterForm::sig_saveUpdate);
    connect(showForm_, &ImageShowForm::sig_scaling, this, &CenterForm::slot_scaling);
    connect(showForm_, &ImageShowForm::sig_add, this, &CenterForm::slot_addImage);
    connect(showForm_, &ImageShowForm::sig_share, this, &CenterForm::slot_share);
    connect(showForm_, &ImageShowForm::sig_badImage, this, &CenterForm::slot_badImage);
    connect(showForm_, &ImageShowForm::sig_endOrBegin, this, &CenterForm::slot_endOrBegin);
    connect(showForm_, &ImageShowForm::sig_showQuit, this, &CenterForm::slot_showQuit);
}

// Every overlay exists from the start, so placing and resizing never meet a missing one.
void CenterForm::createOverlays()
{
    ctrl_ = new ImageCtrlForm(this);
    ctrl_->setObjectName(QStringLiteral("widget_ctrl"));
    ctrl_->hide();

    scaling_ = new QPushButton(QString::fromLatin1(kFullPercent), this);
    scaling_->setObjectName(QStringLiteral("pushButton_scaling"));
    scaling_->setCursor(Qt::PointingHandCursor);
    scaling_->hide();
    // scalingText_ is the text the percentage button gets back when the pointer leaves it; it
    // starts equal to the shown text.
    scalingText_ = scaling_->text();

    outFull_ = new QPushButton(this);
    outFull_->setObjectName(QStringLiteral("pushButton_outFullImage"));
    outFull_->setCursor(Qt::PointingHandCursor);
    outFull_->hide();

    share_ = new QLabel(QStringLiteral("已复制到粘贴板"), this);
    share_->setObjectName(QStringLiteral("label_share"));
    share_->setAlignment(Qt::AlignCenter);
    share_->setTextFormat(Qt::PlainText);
    share_->hide();

    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("label_wraing"));
    warning_->setAlignment(Qt::AlignCenter);
    warning_->setTextFormat(Qt::PlainText);
    warning_->hide();

    connect(scaling_, &QPushButton::clicked, this, &CenterForm::slot_recoverSrc);
    connect(outFull_, &QPushButton::clicked, this, &CenterForm::sig_full);

    scalingTimer_.setInterval(kTickMs);
    connect(&scalingTimer_, &QTimer::timeout, this, &CenterForm::scalingTick);
    ctrlTimer_.setInterval(kTickMs);
    connect(&ctrlTimer_, &QTimer::timeout, this, &CenterForm::ctrlTick);
    // Both notices are wired the same way: a single-shot hider that hides its label once the
    // notice interval has passed since its last start.
    for (auto [label, hider] : {std::pair{share_, &shareHider_}, std::pair{warning_, &warningHider_}}) {
        hider->setSingleShot(true);
        hider->setInterval(kNoticeMs);
        connect(hider, &QTimer::timeout, label, &QWidget::hide);
    }
}

void CenterForm::connectCtrl()
{
    connect(ctrl_, &ImageCtrlForm::sig_zoom, showForm_, &ImageShowForm::slot_zoom);
    connect(ctrl_, &ImageCtrlForm::sig_rotate, showForm_, &ImageShowForm::slot_rotate);
    connect(ctrl_, &ImageCtrlForm::sig_srcSize, showForm_, &ImageShowForm::slot_srcSize);
    // One click both switches the view and stores the choice, so the next picture opens the same
    // way.
    connect(ctrl_, &ImageCtrlForm::sig_srcSize, this, &CenterForm::rememberFit);
    connect(ctrl_, &ImageCtrlForm::sig_full, this, &CenterForm::sig_full);
    // qOverload picks the forms of these slots that take no arguments.
    connect(ctrl_, &ImageCtrlForm::sig_delete, this, qOverload<>(&CenterForm::slot_delete));
    connect(ctrl_, &ImageCtrlForm::sig_save, this, qOverload<>(&CenterForm::slot_save));
}

bool CenterForm::isEmptyPageShown() const
{
    return ui->stackedWidget->currentWidget() == ui->page_empty;
}

// ---- pictures

void CenterForm::slot_currentImage(int orderNum)
{
    // Stops a picture shown early by showAhead from being shown a second time: after showAhead(7)
    // sets shownAhead_ to 7, the later slot_currentImage(7) returns at once while the view still
    // shows 7.
    const bool alreadyShown = orderNum != -1 && orderNum == shownAhead_ && !isEmptyPageShown()
                              && showForm_->currentId() == orderNum;
    // Cleared before any return, so a mark stops at most one call.
    shownAhead_ = -1;
    if (alreadyShown) {
        return;
    }
    // -1 means no picture: the empty page comes back and the overlays that belong to a picture are
    // hidden.
    if (orderNum == -1) {
        ui->stackedWidget->setCurrentWidget(ui->page_empty);
        ctrl_->hide();
        scaling_->hide();
        return;
    }
    // Shown at original size until the person asks for the fitted view, zooms or turns.
    showForm_->showImage(orderNum, ctrl_->isFitChecked());
    ui->stackedWidget->setCurrentWidget(ui->page_image);
    showScaling();
}

void CenterForm::slot_showIamge(QString url)
{
    img::ImgBrowserMgr* pictures = img::ImgBrowserMgr::instance();
    pictures->addImages({url});
    emit sig_addImage();
    // The list selects the picture a little later; an empty page shows it as soon as the
    // window is laid out, so its pixels need not wait for that selection.
    if (isEmptyPageShown() && !pictures->records().empty()) {
        // The last entry of records() is taken as the picture just added.
        const int added = pictures->records().rbegin()->first;
        // The call is tied to this form's lifetime; showAhead checks the page and the record
        // again, since either may have changed by the time it runs.
        QTimer::singleShot(0, this, [this, added] { showAhead(added); });
    }
}

void CenterForm::showAhead(int orderNum)
{
    if (!isEmptyPageShown() || !img::ImgBrowserMgr::instance()->record(orderNum)) {
        return;
    }
    // shownAhead_ is set after slot_currentImage, which clears it, so the mark lasts until the
    // list's own selection arrives.
    slot_currentImage(orderNum);
    shownAhead_ = orderNum;
}

void CenterForm::slot_addImage()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(this, tr("选择图片"), lastPath(), openFilter());
    if (chosen.isEmpty()) {
        return;
    }
    // Only the first chosen file's folder path is stored for the next dialog.
    rememberLastPath(chosen.first());
    addPictures(viewer::pictureFiles(chosen));
}

void CenterForm::addPictures(const QStringList& paths)
{
    // An empty list adds nothing and sends no sig_addImage.
    if (paths.isEmpty()) {
        return;
    }
    img::ImgBrowserMgr::instance()->addImages(paths);
    emit sig_addImage();
}

void CenterForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag is accepted on entry; dropEvent decides whether the drop counts.
    event->acceptProposedAction();
}

void CenterForm::dropEvent(QDropEvent* event)
{
    const QStringList files = viewer::localFiles(event->mimeData()->urls());
    // A few files are sorted at once, and the drop is taken when they hold a picture; more are
    // sorted later, and the drop is taken for them.
    const bool sortedAtOnce = files.size() <= viewer::kPathsSortedAtOnce;
    if (!sortedAtOnce) {
        event->acceptProposedAction();
    }
    // The callback touches event only when sortedAtOnce, the case the comment above says is sorted
    // at once, while the drop is still being handled.
    viewer::sortOutPictures(files, this, [this, event, sortedAtOnce](const QStringList& pictures) {
        if (sortedAtOnce && !pictures.isEmpty()) {
            event->acceptProposedAction();
        }
        addPictures(pictures);
    });
}

void CenterForm::slot_delete()
{
    // The empty page has no picture to remove, so there is nothing to ask about.
    if (isEmptyPageShown() || !askRemove(this)) {
        return;
    }
    // The percentage goes back to 100% so the button no longer shows the removed picture's scale.
    scaling_->setText(QString::fromLatin1(kFullPercent));
    showForm_->slot_delete();
    // The view removes the picture before sig_delete tells the rest of the window.
    emit sig_delete();
}

// The picture page already shows the error picture in its place; there is nothing to add.
void CenterForm::slot_badImage() {}

// ---- pass-through to the picture page

void CenterForm::slot_save(QString url)
{
    // An empty url goes to the view's plain save with false, where slot_saveQuit passes true; any
    // other url goes to save-as.
    if (url.isEmpty()) {
        showForm_->slot_save(false);
    } else {
        showForm_->slot_saveAs(url);
    }
}

void CenterForm::slot_save()
{
    slot_save(QString());
}

bool CenterForm::slot_saveQuit()
{
    return showForm_->slot_save(true);
}

void CenterForm::slot_open()
{
    showForm_->slot_openUrl();
}

void CenterForm::slot_zoom(bool amplification)
{
    showForm_->slot_zoom(amplification);
}

void CenterForm::slot_src()
{
    showForm_->slot_src();
}

void CenterForm::turn(bool left)
{
    showForm_->slot_rotate(left);
}

void CenterForm::showEnd(bool last)
{
    showForm_->slot_firstOrLast(last);
}

void CenterForm::slot_proOrNext(bool next)
{
    if (next) {
        showForm_->slot_rightNext();
    } else {
        showForm_->slot_leftPro();
    }
}

// ---- percentage and leaving full screen

void CenterForm::showScaling()
{
    placeScaling();
    // A running timer is left running and a hovered button starts none, but the tick count goes
    // back to zero either way: a call at tick 2 gives three more ticks.
    if (!scalingTimer_.isActive() && !scalingHovered_) {
        scalingTimer_.start();
    }
    scalingTicks_ = 0;
    scaling_->show();
    scaling_->raise();
}

void CenterForm::slot_scaling(bool isScaling, QString scaling)
{
    // Under the pointer the button keeps offering "back to 100%" and shows the news after.
    if (scalingHovered_) {
        // While the pointer is over the button, the new percentage waits in scalingText_ and the
        // Leave handling puts it on the button.
        scalingText_ = scaling;
    } else {
        scaling_->setText(scaling);
    }
    showScaling();
    if (isScaling) {
        // A scaling change from the view ticks the control bar's fit box and stores the fitted
        // view as the person's choice.
        ctrl_->setFitChecked(true);
        rememberFit(true);
    }
}

void CenterForm::rememberFit(bool fitted)
{
    img::ImgBrowserMgr::instance()->setFittedView(fitted);
}

void CenterForm::slot_recoverSrc()
{
    showForm_->slot_src();
    scaling_->setText(QString::fromLatin1(kFullPercent));
    scalingText_ = scaling_->text();
    showScaling();
}

void CenterForm::scalingTick()
{
    // Hides on the third tick after the last reset, about three seconds; the leave-full-screen
    // button hides with it.
    if (++scalingTicks_ >= kHideTick) {
        scaling_->hide();
        outFull_->hide();
        scalingTimer_.stop();
    }
}

void CenterForm::slot_isFullScreen(bool isFull)
{
    isFullScreen_ = isFull;
    // Runs first so the percentage shows both on entering and on leaving full screen.
    showScaling();
    placeOutFull();
    outFull_->setVisible(isFull);
    outFull_->raise();
    showForm_->slot_isFullScreen(isFull);
    scaling_->setStyleSheet(QString::fromLatin1(kFullScreenStyle));
}

void CenterForm::slot_showQuit(bool showQuit, bool showCtrl)
{
    // Outside full screen the leave button is left as it is, and only the control bar follows
    // showCtrl.
    if (isFullScreen_) {
        placeOutFull();
        outFull_->setVisible(showQuit);
        outFull_->raise();
    }
    this->showCtrl(showCtrl);
}

bool CenterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->widget_add && event->type() == QEvent::MouseButtonPress) {
        slot_addImage();
    } else if (watched == scaling_ && event->type() == QEvent::Enter) {
        // Entering stores the current text, offers "back to 100%" in the larger font and stops the
        // countdown, so the button stays while the pointer is over it.
        scalingHovered_ = true;
        scalingTicks_ = 0;
        scalingText_ = scaling_->text();
        scaling_->setText(QString::fromUtf8(kBackToFull));
        scaling_->setStyleSheet(QString::fromLatin1(kHoverStyle));
        scalingTimer_.stop();
    } else if (watched == scaling_ && event->type() == QEvent::Leave) {
        // Leaving puts back the stored text, which slot_scaling may have changed in the meantime,
        // and starts the countdown again.
        scalingHovered_ = false;
        scaling_->setText(scalingText_);
        scaling_->setStyleSheet(QString::fromLatin1(kRestStyle));
        showScaling();
    } else if (watched == outFull_ && event->type() == QEvent::Enter) {
        // The leave button uses the same countdown, so the pointer resting on it keeps both
        // buttons visible.
        scalingTicks_ = 0;
        scalingTimer_.stop();
    } else if (watched == outFull_ && event->type() == QEvent::Leave) {
        showScaling();
    }
    // Nothing is consumed: the base class returns false, so the watched widgets still get every
    // event.
    return QWidget::eventFilter(watched, event);
}

// ---- control bar

void CenterForm::showCtrl(bool show)
{
    // Placed before the empty-page check so the bar is in position when it is next shown; on the
    // empty page it is always hidden.
    placeCtrl();
    if (isEmptyPageShown()) {
        ctrl_->hide();
        return;
    }
    // A false show leaves a visible bar and its countdown as they are rather than hiding it.
    if (!show) {
        return;
    }
    ctrl_->show();
    ctrl_->raise();
    ctrlTicks_ = 0;
    // start restarts a running timer, so the count begins again from this call.
    ctrlTimer_.start();
}

void CenterForm::ctrlTick()
{
    if (++ctrlTicks_ >= kHideTick) {
        ctrl_->hide();
        ctrlTimer_.stop();
    }
}

// ---- notices

void CenterForm::slot_share(bool show)
{
    // Unlike the warning, a false show hides this notice at once; the hider is started in both
    // cases.
    placeInMiddle(share_);
    share_->setVisible(show);
    share_->raise();
    shareHider_.start();
}

void CenterForm::slot_endOrBegin(QString msg)
{
    warning_->setText(msg);
    showNotice(warning_, warningHider_);
}

void CenterForm::showNotice(QLabel* label, QTimer& hider)
{
    placeInMiddle(label);
    label->show();
    label->raise();
    hider.start();
}

// ---- placement

void CenterForm::placeScaling()
{
    scaling_->ensurePolished();
    ctrl_->ensurePolished();
    // ensurePolished applies the style sheet first, so the minimum size it sets is already in
    // force here.
    const QSize button = scaling_->sizeHint().expandedTo(scaling_->minimumSize());
    scaling_->resize(button);
    // Centred above the control bar's height: in an 800x600 form with a 100x30 button, a 40-high
    // bar and a scaled gap of 30, the button sits at (350, 500).
    scaling_->move((width() - button.width()) / 2,
                   height() - button.height() - ctrl_->height() - SkinMgr::scaled(kScalingGap));
}

void CenterForm::placeOutFull()
{
    outFull_->ensurePolished();
    outFull_->resize(outFull_->minimumSize().expandedTo(outFull_->sizeHint()));
    // Pinned to the top-right corner.
    outFull_->move(width() - outFull_->width(), 0);
}

void CenterForm::placeCtrl()
{
    ctrl_->ensurePolished();
    ctrl_->resize(ctrl_->sizeHint());
    // The bar's top is a scaled 70 above the bottom whatever its own height: at 96 DPI in a
    // 600-high form its top is at 530.
    ctrl_->move((width() - ctrl_->width()) / 2, height() - SkinMgr::scaled(kCtrlTopFromBottom));
}

void CenterForm::placeInMiddle(QWidget* overlay)
{
    overlay->ensurePolished();
    overlay->resize(overlay->minimumSize().expandedTo(overlay->sizeHint()));
    // Integer halves: a 101-wide overlay in a 400-wide form starts at x 149.
    overlay->move((width() - overlay->width()) / 2, (height() - overlay->height()) / 2);
}

void CenterForm::resizeEvent(QResizeEvent* event)
{
    // Every overlay is placed again on resize, hidden ones too, so each one is in the right spot
    // when it is next shown.
    placeOutFull();
    placeScaling();
    placeInMiddle(share_);
    placeInMiddle(warning_);
    placeCtrl();
    QWidget::resizeEvent(event);
}
