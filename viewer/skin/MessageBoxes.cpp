/*
 * Builds and shows the viewer's modal message boxes. questionBox and tellUser each make a
 * QMessageBox owned by the window of `over`, then pass it to styleMessageBox. That applies the
 * message-box sheet, forces plain text and sets an SVG sign sized through SkinMgr::scaled. askUser
 * runs questionBox's box modally and reads back which button was clicked.
 */
#include "skin/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "skin/SkinMgr.h"

namespace viewer {

namespace {

const char* const kTitle = "提示";
const char* const kCancel = "取消";
const char* const kOk = "确定";
// The sign's side at 96 DPI.
constexpr int kSignSize = 36;

QString signPath(Sign sign)
{
    switch (sign) {
    case Sign::Warning:
        return QStringLiteral(":/art/warning.svg");
    case Sign::Question:
        return QStringLiteral(":/art/prompt_question.svg");
    case Sign::Information:
        break;
    }
    // Information, and any value outside the enumerators, falls through to the information
    // picture.
    return QStringLiteral(":/art/prompt_information.svg");
}

// The window the box belongs to: centred over it, above it in the window manager's stack,
// and without a task-bar entry of its own.
QWidget* ownerOf(QWidget* over)
{
    // A null `over` gives a box with no owner.
    return over ? over->window() : nullptr;
}

}  // namespace

void styleMessageBox(QWidget* widget, Sign sign)
{
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box) {
        return;
    }
    SkinMgr::applyStyle(SkinMgr::kMessageBox, box);
    // File names and other outside text show as written, never as markup.
    box->setTextFormat(Qt::PlainText);
    // At a ratio of 1.5 the 36-pixel side becomes 54, and svgPixmap then renders it at the device
    // pixel ratio.
    const int side = SkinMgr::scaled(kSignSize);
    box->setIconPixmap(SkinMgr::svgPixmap(signPath(sign), QSize(side, side), box->devicePixelRatioF()));
}

std::unique_ptr<QMessageBox> questionBox(QWidget* over, const QString& question, const QString& yes)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QString::fromUtf8(kTitle), question,
                                             QMessageBox::NoButton, ownerOf(over));
    styleMessageBox(box.get(), Sign::Question);
    QPushButton* accept = box->addButton(yes, QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QString::fromUtf8(kCancel), QMessageBox::RejectRole);
    box->setDefaultButton(accept);
    box->setEscapeButton(cancel);
    return box;
}

bool askUser(QWidget* over, const QString& question, const QString& yes)
{
    const std::unique_ptr<QMessageBox> box = questionBox(over, question, yes);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // Escape clicks the cancel button, whose role is RejectRole, and a null clicked button also
    // gives false, so only `yes` returns true.
    return clicked && box->buttonRole(clicked) == QMessageBox::AcceptRole;
}

void tellUser(QWidget* over, Sign sign, const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kTitle), message, QMessageBox::NoButton,
                    ownerOf(over));
    styleMessageBox(&box, sign);
    QPushButton* ok = box.addButton(QString::fromUtf8(kOk), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // The single button is both default and escape, so Enter and Escape both just close the box.
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace viewer
