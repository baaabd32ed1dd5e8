#pragma once
// The buttons of the main window's bottom strip.
#include <QKeySequence>
#include <QList>
#include <QString>

class QPushButton;
class QWidget;

namespace app {

// A strip button as wide as its caption needs, whose shortcut the tooltip
// names; it takes no focus, so the arrow keys keep flying the camera.
QPushButton* NewStripButton(QWidget* strip, const char* name, const QString& caption, const QKeySequence& shortcut,
                            const QString& hint);

// Makes each of shortcuts (at least one) click button wherever the focus is in
// its window, while the button is enabled, and sets its tooltip to hint
// followed by the shortcuts' names: "hint (Ctrl+Return, F5)".
void GiveShortcuts(QPushButton* button, const QList<QKeySequence>& shortcuts, const QString& hint);

}  // namespace app
