#pragma once

#include <memory>

#include <QString>

class QMessageBox;
class QWidget;

namespace viewer {

/// The sign a message box shows beside its text.
enum class Sign { Information, Warning, Question };

/// The box askUser shows, made but not shown: the default button is `yes`, Escape cancels.
std::unique_ptr<QMessageBox> questionBox(QWidget* over, const QString& question, const QString& yes);

/// Asks `question` in a box of the viewer's look over the window of `over`, with the buttons
/// `yes` (the default, in blue) and "取消" (Escape); true only when `yes` was clicked.
bool askUser(QWidget* over, const QString& question, const QString& yes);

/// Tells `message` in a box of the viewer's look over the window of `over`, with one button.
void tellUser(QWidget* over, Sign sign, const QString& message);

/// Gives `box` (a QMessageBox) the viewer's sheet and a sign drawn at the screen's resolution.
void styleMessageBox(QWidget* box, Sign sign);

}  // namespace viewer
