#include "Scenes.h"

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTransform>
#include <QVBoxLayout>

#include "Photos.h"
#include "forms/CenterForm.h"
#include "forms/ImageCtrlForm.h"
#include "forms/ListForm.h"
#include "forms/MainWindow.h"
#include "forms/MenuBarForm.h"
#include "forms/SettingForm.h"
#include "forms/dialogs/AboutUsDialog.h"
#include "forms/dialogs/FloorForm.h"
#include "forms/dialogs/HelpForm.h"
#include "forms/dialogs/QuitForm.h"
#include "forms/dialogs/WeChatForm.h"
#include "model/ImgBrowserMgr.h"
#include "tessel/bridge.h"
#include "tessel/config.h"
#include "skin/MessageBoxes.h"
#include "skin/SkinMgr.h"
#include "view/ImageItem.h"
#include "view/ImageShowForm.h"
#include "view/ImageWidget.h"

namespace screenshot {

namespace {

const QPoint kWindowOrigin(20, 20);

// A size of the scenes, given at 96 DPI, on this screen: the windows grow with the DPI as
// their sheets do.
QSize atDpi(int width, int height)
{
    return QSize(width, height) * SkinMgr::instance()->ratio();
}

QString writePhoto(const QString& path, const QImage& image, const char* format)
{
    if (!QFile::exists(path)) {
        image.save(path, format);
    }
    return path;
}

// The settings window on one of its pages, placed on the screen.
void settingsPage(Stage& stage, const char* button, const char* focusedBox = nullptr)
{
    img::ImgBrowserMgr::instance();
    auto* form = stage.keep(std::make_unique<SettingForm>());
    form->move(kWindowOrigin);
    form->show();
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    if (focusedBox) {
        form->findChild<QWidget*>(focusedBox)->setFocus();
    }
}

// A stand-in picture page: the picture fitted in a view with the previous/next arrows.
QGraphicsView* pictureView(Stage& stage, const QString& photo)
{
    auto* view = static_cast<QGraphicsView*>(stage.keep(std::make_unique<QGraphicsView>()));
    view->setObjectName("graphicsView");
    view->resize(760, 480);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* scene = new QGraphicsScene(view);
    scene->addItem(new QGraphicsPixmapItem(
        QPixmap(photo).scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    view->setScene(scene);
    auto* arrows = new QHBoxLayout(view);
    auto* previous = new QPushButton(view);
    previous->setObjectName("pushButton_pro");
    auto* next = new QPushButton(view);
    next->setObjectName("pushButton_next");
    arrows->addWidget(previous);
    arrows->addStretch();
    arrows->addWidget(next);
    SkinMgr::applyStyle(SkinMgr::kGraphicsView, view);
    view->move(kWindowOrigin);
    view->show();
    return view;
}

void contextMenu(Stage& stage)
{
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    const QString photo = stage.landscapePhoto();
    manager->addImages({photo});
    const int id = manager->records().rbegin()->first;
    QGraphicsView* view = pictureView(stage, photo);
    waitShown(view);
    // Made and shown as the picture item does on a right click.
    auto* menu = new MenuBarForm(id, view, view);
    menu->move(view->mapToGlobal(QPoint(420, 110)));
    menu->refreshHints();
    menu->show();
    waitShown(menu);
    // The pointer rests on "save".
    QWidget* save = menu->findChild<QWidget*>("widget_save");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(save, &enter);
}

QWidget* thumbnail(QWidget* parent, const QString& caption)
{
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* picture = new ImageWidget(cell);
    picture->setObjectName("widget_image");
    picture->setFixedSize(150, 100);
    column->addWidget(picture);
    auto* label = new QLabel(caption, cell);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return cell;
}

void thumbnailStrip(Stage& stage)
{
    auto* strip = stage.keep(std::make_unique<QWidget>());
    strip->setStyleSheet("QWidget { background-color: #E6E6E6; }"
                         "QLabel { font-family: \"Microsoft YaHei\"; font-size: 9pt; color: #666666; }");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 16, 16, 12);
    row->setSpacing(16);
    const QString undecodable = stage.folder() + "/damaged.jpg";
    QFile damaged(undecodable);
    damaged.open(QIODevice::WriteOnly);
    damaged.write("not a picture at all");
    damaged.close();
    const struct {
        QString path;
        const char* caption;
        bool rectangle;
    } cells[] = {
        {stage.landscapePhoto(), "横向照片", false},
        {stage.portraitPhoto(), "竖向照片", false},
        {QString::fromUtf8(img::kMissingPicturePath), "文件不存在", false},
        {undecodable, "无法显示", false},
        {stage.landscapePhoto(), "鸟瞰图", true},
    };
    std::vector<ImageWidget*> pictures;
    for (const auto& c : cells) {
        QWidget* cell = thumbnail(strip, QString::fromUtf8(c.caption));
        row->addWidget(cell);
        auto* picture = cell->findChild<ImageWidget*>();
        picture->setImagePath(c.path, c.rectangle);
        pictures.push_back(picture);
    }
    strip->move(kWindowOrigin);
    strip->show();
    waitShown(strip);
    // The aerial view's thumbnail with the middle third of the picture visible.
    ImageWidget* aerial = pictures.back();
    aerial->setViewRect(0, 0, 0, 0, 0.4, 0.45);  // lays out the thumbnail
    const QRect t = aerial->thumbnailRect();
    aerial->setViewRect(t.left() + t.width() * 0.35, t.top() + t.height() * 0.3, t.width() * 0.4,
                        t.height() * 0.45, 0.4, 0.45);
}

// The thumbnail column with several pictures, the second one selected.
void pictureList(Stage& stage)
{
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    const QString longName = stage.folder() + "/holiday-at-the-lake-with-the-whole-family.jpg";
    QFile::copy(stage.landscapePhoto(), longName);
    manager->addImages({stage.landscapePhoto(), longName, stage.portraitPhoto(),
                        stage.folder() + "/gone.png", stage.landscapePhoto()});
    auto* list = static_cast<ListForm*>(stage.keep(std::make_unique<ListForm>()));
    list->resize(128, 560);
    list->move(kWindowOrigin);
    list->slot_addImage();
    QTest::qWait(200);  // the first row is selected a moment after adding
    list->slot_setCurrent(manager->records().rbegin()->first, 0);
}

// The picture area beside the thumbnail column, wired as the main window wires them.
CenterForm* picturePage(Stage& stage, const QStringList& pictures)
{
    auto* page = stage.keep(std::make_unique<QWidget>());
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* center = new CenterForm(page);
    auto* list = new ListForm(page);
    row->addWidget(center, 5);
    row->addWidget(list, 1);
    QObject::connect(center, &CenterForm::sig_addImage, list, &ListForm::slot_addImage);
    QObject::connect(center, &CenterForm::sig_setCurrent, list, &ListForm::slot_setCurrent);
    QObject::connect(center, &CenterForm::sig_delete, list, &ListForm::slot_delete);
    QObject::connect(list, &ListForm::sig_currentImage, center, &CenterForm::slot_currentImage);
    page->resize(atDpi(1000, 640));
    page->move(kWindowOrigin);
    page->show();
    waitShown(page);
    if (!pictures.isEmpty()) {
        img::ImgBrowserMgr::instance()->addImages(pictures);
        emit center->sig_addImage();
        QTest::qWait(300);  // the list picks its row a moment after adding
    }
    return center;
}

void pageWithPictures(Stage& stage)
{
    CenterForm* center = picturePage(stage, {stage.portraitPhoto(), stage.landscapePhoto(),
                                             stage.portraitPhoto(), stage.landscapePhoto()});
    center->slot_zoom(false);
    center->showCtrl(true);
}

void fullScreenPage(Stage& stage)
{
    CenterForm* center = picturePage(stage, {stage.landscapePhoto()});
    center->slot_isFullScreen(true);
    center->showCtrl(true);
}

// One picture on the picture page, fitted to the window.
void fittedPicture(Stage& stage)
{
    CenterForm* center = picturePage(stage, {stage.landscapePhoto()});
    center->imageShowForm()->slot_srcSize(true);
}

// The same picture zoomed in, the aerial view in the corner showing where the view is.
void zoomedPicture(Stage& stage)
{
    CenterForm* center = picturePage(stage, {stage.landscapePhoto()});
    ImageShowForm* page = center->imageShowForm();
    for (int step = 0; step < 6; ++step) {
        page->slot_zoom(true);
    }
    // Moved towards the picture's top-left part, as a drag and its release would.
    page->slot_moveImage(0.12, 0.1);
    page->currentItem()->slot_moveItem();
}

// A phone's portrait photo: stored sideways with an EXIF orientation, shown upright.
void portraitPhonePhoto(Stage& stage)
{
    const QString path = stage.folder() + "/phone.jpg";
    if (!QFile::exists(path)) {
        QImage(stage.portraitPhoto()).transformed(QTransform().rotate(-90)).save(path, "jpg", 92);
        if (QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", path}) != 0) {
            std::fprintf(stderr, "viewer_screenshot: exiftool is missing; the photo stays sideways\n");
        }
    }
    CenterForm* center = picturePage(stage, {path});
    center->imageShowForm()->slot_srcSize(true);
}

// A file that is no picture: the error picture in its place.
void errorPicture(Stage& stage)
{
    const QString path = stage.folder() + "/damaged.jpg";
    QFile damaged(path);
    damaged.open(QIODevice::WriteOnly);
    damaged.write("not a picture at all");
    damaged.close();
    picturePage(stage, {path});
}

// One information window on its own, placed on the screen.
template <typename Window>
Window* placed(Stage& stage, const QSize& size = QSize())
{
    auto* window = static_cast<Window*>(stage.keep(std::make_unique<Window>()));
    if (size.isValid()) {
        window->resize(size);
    }
    window->move(kWindowOrigin);
    return window;
}

// The help overlay as the main window lays it over the picture page.
void helpOverPicture(Stage& stage)
{
    auto* page = stage.keep(std::make_unique<QLabel>());
    auto* picture = static_cast<QLabel*>(page);
    auto* help = new HelpForm(picture);
    const QSize size = help->size();  // as large on the screen at any DPI
    const qreal dpr = picture->devicePixelRatioF();
    QPixmap photo = QPixmap(stage.landscapePhoto())
                        .scaled(size * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                        .copy(QRect(QPoint(0, 0), size * dpr));
    photo.setDevicePixelRatio(dpr);
    picture->setPixmap(photo);
    picture->setFixedSize(size);
    picture->move(kWindowOrigin);
    // Laid into the picture rather than a window of its own over it: a screen without a
    // compositor (this one) would show black through the overlay, one with it the picture.
    help->setWindowFlags(Qt::Widget);
    help->setGeometry(picture->rect());
}

// The control bar alone on a grey page, as it floats over a picture.
void controlBar(Stage& stage)
{
    auto* page = stage.keep(std::make_unique<QWidget>());
    page->setStyleSheet("background-color:#8A8A8A;");
    auto* bar = new ImageCtrlForm(page);
    bar->setStyleSheet(bar->styleSheet());  // the bar's own sheet, not the page's colour
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(QMargins(20, 16, 20, 16) * SkinMgr::instance()->ratio());
    row->addWidget(bar);
    page->move(kWindowOrigin);
}

// The question before a picture leaves the view, over the picture page.
void messageBox(Stage& stage)
{
    CenterForm* center = picturePage(stage, {stage.landscapePhoto()});
    center->imageShowForm()->slot_srcSize(true);
    std::unique_ptr<QMessageBox> box = viewer::questionBox(
        center, QStringLiteral("确定从列表中移除该图片吗？（不会删除文件）"), QStringLiteral("移除"));
    box->show();
    waitShown(box.get());
    // Over the page's middle, where the window manager would put it.
    box->move(center->mapToGlobal(center->rect().center()) - box->rect().center());
    box.release();  // the page's child now: it goes with the page
}

void quitPrompt(Stage& stage)
{
    auto* quit = placed<QuitForm>(stage);
    // Centred over a main window at the screen's corner, as large as the DPI makes it.
    const QRect over(kWindowOrigin, atDpi(600, 320));
    quit->prepare(over.left(), over.top(), over.right(), over.bottom(), true);
}

// The whole window as the viewer shows it, in the frame module's frame: the sample pictures
// of the tree with the first one shown. The frame stays loaded for the rest of the run, so
// this scene comes last in the table.
void mainWindow(Stage& stage)
{
    if (CD) {
        // No help over the first start, and the frame's update check goes nowhere.
        CD->config->set("first_start", "nofirst");
        CD->config->set("update_host", "http://127.0.0.1:9");
        const char* frame = PICTAVO_BIN_DIR "/Vellum.dll";
        bg::LoadModule(&frame, 1, true);
    }
    auto* window = static_cast<MainWindow*>(stage.keep(std::make_unique<MainWindow>()));
    window->resize(atDpi(1100, 700));
    window->move(kWindowOrigin);
    window->show();
    waitShown(window);
    for (const char* sample : {"01-lake-at-dusk.jpg", "02-summer-lake.jpg", "04-portrait-turned-by-exif.jpg",
                               "06-transparent-rings.png"}) {
        window->open(QStringLiteral(PICTAVO_SAMPLES_DIR "/") + sample);
    }
    QTest::qWait(300);  // the list picks its row a moment after adding
    window->listForm()->slot_setCurrent(0, 1);
    window->centerForm()->showCtrl(true);
}

}  // namespace

void waitShown(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "viewer_screenshot: %s never showed\n",
                     qUtf8Printable(window->objectName()));
    }
}

QWidget* Stage::keep(std::unique_ptr<QWidget> window)
{
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

QString Stage::landscapePhoto()
{
    return writePhoto(folder_ + "/landscape.jpg", drawLandscape(QSize(1600, 1000)), "jpg");
}

QString Stage::portraitPhoto()
{
    return writePhoto(folder_ + "/portrait.png", drawPortrait(QSize(900, 1400)), "png");
}

const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> all = {
        {"settings-convention", "the settings window, viewing options",
         [](Stage& s) { settingsPage(s, "pushButton_convention"); }},
        {"settings-format", "the settings window, picture types",
         [](Stage& s) { settingsPage(s, "pushButton_format"); }},
        {"settings-shortcut", "the settings window, shortcuts (the save box focused)",
         [](Stage& s) { settingsPage(s, "pushButton_shortcut", "lineEdit_save"); }},
        {"context-menu", "the context menu over a picture, the pointer on \"save\"", contextMenu},
        {"thumbnails", "a strip of thumbnails: landscape, portrait, missing, undecodable, aerial",
         thumbnailStrip},
        {"empty-page", "the picture area before any picture was added",
         [](Stage& s) { picturePage(s, {}); }},
        {"picture-page", "four pictures: the control bar and the percentage over the last, the list",
         pageWithPictures},
        {"full-screen", "one picture in full screen: black, the button that leaves it, the bar",
         fullScreenPage},
        {"list", "the thumbnail column with five pictures, the second selected", pictureList},
        {"picture-fitted", "a photo fitted to the picture page", fittedPicture},
        {"picture-zoomed", "a photo zoomed in, the aerial view showing where", zoomedPicture},
        {"picture-portrait", "a phone's portrait photo (EXIF orientation) shown upright",
         portraitPhonePhoto},
        {"picture-error", "a damaged file: the error picture in its place", errorPicture},
        {"footer", "the strip at the bottom of the main window",
         [](Stage& s) { placed<FloorForm>(s, atDpi(900, 32)); }},
        {"wechat", "the WeChat window with its QR code", [](Stage& s) { placed<WeChatForm>(s); }},
        {"help", "the help overlay over a picture", helpOverPicture},
        {"about", "the about dialog", [](Stage& s) { placed<AboutUsDialog>(s); }},
        {"quit", "the save-before-closing prompt", quitPrompt},
        {"control-bar", "the control bar over a grey page", controlBar},
        {"message-box", "the question before a picture leaves the view, over the picture page",
         messageBox},
        {"main-window", "the main window in its frame with the sample pictures, the first shown",
         mainWindow},
    };
    return all;
}

}  // namespace screenshot
