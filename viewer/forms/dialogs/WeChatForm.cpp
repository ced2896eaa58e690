/*
 * Sets up a dialog-style window with a fixed title and icon, scaled and given a child frame before
 * the WeChat style sheet is applied.
 */
#include "forms/dialogs/WeChatForm.h"

#include <QIcon>

#include "skin/SkinMgr.h"
#include "bridge/WindowFrame.h"
#include "ui_WeChatForm.h"

WeChatForm::WeChatForm(QWidget* parent) : QWidget(parent), ui(new Ui::WeChatForm)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QStringLiteral("微信公众号"));
    setWindowIcon(QIcon(QStringLiteral(":/themes/brown/logo.png")));
    SkinMgr::scaleForm(this);
    viewer::requestChildFrame(this);
    SkinMgr::applyStyle(SkinMgr::kWeChat, this);
}

WeChatForm::~WeChatForm() = default;
