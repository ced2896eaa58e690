#pragma once

#include <QString>
#include <QTextEdit>

/// A box that captures one key and shows it after a fixed prefix ("Ctrl + S"): the editor of
/// one keyboard shortcut. Each accepted key is stored in the manager at once.
class TextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit TextEdit(QWidget* parent = nullptr);

    /// Binds the box to shortcut `index` of the manager, shown after `prefix`, showing `key`.
    void setShortcut(int index, const QString& prefix, int key);
    /// Shows `key` after the prefix; a key without a name shows the prefix alone and leaves
    /// key() as it was.
    void showKey(int key);

    int key() const { return key_; }
    int index() const { return index_; }
    QString prefix() const { return prefix_; }

    /// The name shown for `key` ("S", "+", "F11", "PgUp" …), empty when it has none.
    static QString keyName(int key);
    /// The prefix of a shortcut with `modifier`: "Ctrl + ", "Shift+" or nothing.
    static QString prefixFor(Qt::KeyboardModifier modifier);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyLook(bool focused);
    void centreVertically();
    void refuseClash();

    int key_ = 0;
    QString prefix_;
    int index_ = -1;
};
