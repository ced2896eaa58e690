/*
 * Implements a read-only, fixed-size box that edits one shortcut. It ignores typed text, turns
 * each key press into a name shown after a fixed prefix, and refuses keys that another shortcut
 * already uses. A press is checked against the manager's other shortcuts and then stored in the
 * manager immediately. The style sheet, and so the colour, changes with focus.
 */
#include "forms/TextEdit.h"

#include <algorithm>

#include <QKeyEvent>

#include "model/ImgBrowserMgr.h"
#include "skin/MessageBoxes.h"
#include "skin/SkinMgr.h"

namespace {

// Size at 96 DPI; scaled like the sheets.
constexpr int kBoxWidth = 100;
// With the skin ratio at 1.5 the box becomes 150x39.
constexpr int kBoxHeight = 26;

const char* const kFocusedLook =
    "QTextEdit{min-width:%1px;max-width:%2px;min-height:%3px;max-height:%4px;"
    "background-color:#1D93FF;border:none;font-family:\"Microsoft YaHei\";color:#ffffff;}";
const char* const kNormalLook =
    "QTextEdit{min-width:%1px;max-width:%2px;min-height:%3px;max-height:%4px;"
    "background-color:#E6E6E6;border:none;font-family:\"Microsoft YaHei\";color:#666666;}";

// The highest key code shown as its own character ("0", ";", "@" …).
constexpr int kLastPrintableKey = 0x40;

// Pressing Ctrl + S delivers a press of Ctrl first; a modifier alone is never a shortcut.
bool isBareModifier(int key)
{
    // These keys arrive alone before the key they modify, so they are swallowed instead of being
    // stored as a shortcut.
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

}  // namespace

TextEdit::TextEdit(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    const double ratio = SkinMgr::instance()->ratio();
    // A fixed size keeps the box from growing with the layout; applyLook pins it in the sheet as
    // well.
    setFixedSize(int(kBoxWidth * ratio), int(kBoxHeight * ratio));
    applyLook(false);
}

void TextEdit::setShortcut(int index, const QString& prefix, int key)
{
    index_ = index;
    prefix_ = prefix;
    showKey(key);
}

void TextEdit::showKey(int key)
{
    clear();
    const QString name = keyName(key);
    setPlainText(prefix_ + name);
    setAlignment(Qt::AlignCenter);
    centreVertically();
    // The prefix is shown even when the key has no name.
    if (!name.isEmpty()) {
        key_ = key;
    }
}

QString TextEdit::keyName(int key)
{
    // Qt's letter codes equal their upper-case character codes, so the code converts to its
    // character directly.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QString(QChar(key));
    }
    // Tested before the printable range, which also contains Key_Equal and would otherwise show
    // "=".
    if (key == Qt::Key_Equal) {
        // Zoom in is Ctrl and "=", the key that carries "+".
        return QStringLiteral("+");
    }
    if (key >= Qt::Key_Space && key <= kLastPrintableKey) {
        return QString(QChar(key));
    }
    // F1 gives 1 and F12 gives 12.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    switch (key) {
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_PageUp:
        return QStringLiteral("PgUp");
    case Qt::Key_PageDown:
        return QStringLiteral("PgOn");
    default:
        return QString();
    }
}

QString TextEdit::prefixFor(Qt::KeyboardModifier modifier)
{
    switch (modifier) {
    case Qt::ControlModifier:
        return QStringLiteral("Ctrl + ");
    case Qt::ShiftModifier:
        return QStringLiteral("Shift+");
    default:
        return QString();
    }
}

void TextEdit::keyPressEvent(QKeyEvent* event)
{
    // Accepted in every case, so no key reaches the form, Escape included.
    event->accept();
    const int key = event->key();
    if (isBareModifier(key)) {
        return;
    }
    img::ImgBrowserMgr* manager = img::ImgBrowserMgr::instance();
    // Pressing the box's own current key again skips the clash check; any other key already used
    // by another shortcut is refused and nothing is stored.
    if (key != key_ && manager->clashingShortcut(index_, key) >= 0) {
        refuseClash();
        return;
    }
    showKey(key);
    // The manager is updated at once, with no confirm or cancel step.
    manager->setShortcut(index_, key);
}

void TextEdit::refuseClash()
{
    viewer::tellUser(this, viewer::Sign::Warning, QStringLiteral("不可以与其他快捷键重复"));
}

void TextEdit::focusInEvent(QFocusEvent* event)
{
    applyLook(true);
    QTextEdit::focusInEvent(event);
}

void TextEdit::focusOutEvent(QFocusEvent* event)
{
    applyLook(false);
    QTextEdit::focusOutEvent(event);
}

void TextEdit::centreVertically()
{
    // A text box lays its text out from the top; an even margin puts the one line in the middle.
    ensurePolished();
    const int line = QFontMetrics(font()).lineSpacing();
    // For example, with height 26 and a line spacing of 17 the margin is (26 - 17) / 2 - 1 = 3; a
    // line taller than the box gives 0.
    document()->setDocumentMargin(std::max(0, (height() - line) / 2 - 1));
}

void TextEdit::applyLook(bool focused)
{
    const double ratio = SkinMgr::instance()->ratio();
    const int width = int(kBoxWidth * ratio);
    const int height = int(kBoxHeight * ratio);
    // The minimum and maximum are set to the same width and height, so the style sheet cannot
    // resize the box away from its fixed size.
    setStyleSheet(QString::fromLatin1(focused ? kFocusedLook : kNormalLook)
                      .arg(width)
                      .arg(width)
                      .arg(height)
                      .arg(height));
}
