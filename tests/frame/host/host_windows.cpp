/*
 * Builds the windows and the title-bar style that the frame host hands to the module. The main
 * window's content is a single dark widget with a centred hint label. The dialog wraps its content
 * in an outer layout, inside a widget named top_childWidget that holds the text, a stretch and an
 * OK button. hostTitleStyle returns the bar's JSON description as UTF-8 bytes.
 */
#include "host_windows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HostMainWindow::HostMainWindow()
{
    setWindowTitle(QStringLiteral("Pictavo 看图"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("host_content"));
    content->setStyleSheet(QStringLiteral(
        "#host_content { background-color: #2b2b2e; }"
        "QLabel { color: #9a9aa2; font-family: \"Microsoft YaHei\"; font-size: 12pt; }"));
    auto* layout = new QVBoxLayout(content);
    auto* hint = new QLabel(QStringLiteral("将图片拖放到这里，或按 Ctrl+O 打开"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    // The content becomes the central widget, which is where framing a main window looks for the
    // content it moves.
    setCentralWidget(content);
}

HostDialog::HostDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于我们"));
    auto* outer = new QVBoxLayout(this);
    auto* content = new QWidget();
    // The object name marks this widget as the content the frame moves under its bar.
    content->setObjectName(QStringLiteral("top_childWidget"));
    content->setStyleSheet(QStringLiteral(
        "#top_childWidget { background-color: #ffffff; }"
        "QLabel { color: #33363b; font-family: \"Microsoft YaHei\"; font-size: 10pt; }"
        "QPushButton { min-width: 88px; min-height: 28px; color: #ffffff; background-color: #414145;"
        " border: none; border-radius: 4px; font-family: \"Microsoft YaHei\"; }"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* name = new QLabel(QStringLiteral("<b>Pictavo 看图</b>　版本 1.0.0"));
    auto* about = new QLabel(QStringLiteral("一个快速、简洁的看图工具：缩放、旋转、全屏，\n"
                                            "还有鸟瞰图与缩略图栏。"));
    auto* ok = new QPushButton(QStringLiteral("确定"));
    // OK accepts the dialog, which closes it.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(name);
    layout->addWidget(about);
    // The stretch pushes the button to the bottom, where it is aligned right.
    layout->addStretch();
    layout->addWidget(ok, 0, Qt::AlignRight);
    outer->addWidget(content);
    resize(400, 220);
}

QByteArray hostTitleStyle()
{
    // The "menu" value is a comma-separated list of key:label pairs. The text is returned as UTF-8
    // so the non-ASCII labels survive the trip to the module.
    return QStringLiteral(R"({
    "titleHeight": 50,
    "titleColor": "#414145",
    "titleText": "Pictavo 看图",
    "logo": ":/host/logo.png",
    "titleTextSize": 10,
    "showSetting": 1,
    "showMenu": 1,
    "showMax": true,
    "showMin": true,
    "menu": "help:帮助中心,VERSION:版本检测,wechat:微信公众号,about:关于我们"
})").toUtf8();
}
