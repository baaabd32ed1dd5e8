#pragma once
// The buttons of the main window's bottom strip.
#include <QKeySequence>
#include <QString>

class QPushButton;
class QWidget;

namespace app {

// A strip button as wide as its caption needs, whose shortcut the tooltip
// names; it takes no focus, so the arrow keys keep flying the camera.
QPushButton* NewStripButton(QWidget* strip, const char* name, const QString& caption, const QKeySequence& shortcut,
                            const QString& hint);

}  // namespace app
