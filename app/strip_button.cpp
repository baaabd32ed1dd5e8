/*
 * Creates the fixed-height, focusless push buttons of a window strip and gives buttons one or more
 * keyboard shortcuts. NewStripButton relies on GiveShortcuts for both the shortcut and the
 * tooltip.
 */
#include "app/strip_button.h"

#include <QPushButton>
#include <QShortcut>
#include <QStringList>

namespace app {
namespace {

constexpr int kStripButtonHeight = 25;

}  // namespace

QPushButton* NewStripButton(QWidget* strip, const char* name, const QString& caption, const QKeySequence& shortcut,
                            const QString& hint) {
  auto* b = new QPushButton(caption, strip);
  b->setObjectName(QString::fromLatin1(name));
  GiveShortcuts(b, {shortcut}, hint);
  b->setFixedHeight(kStripButtonHeight);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

void GiveShortcuts(QPushButton* button, const QList<QKeySequence>& shortcuts, const QString& hint) {
  QStringList names;
  // Names use the platform's native text, so the tooltip shows shortcuts the way the platform
  // spells them.
  for (const QKeySequence& shortcut : shortcuts) names << shortcut.toString(QKeySequence::NativeText);
  // value(0) yields an empty key sequence for an empty list, leaving the button with no shortcut.
  button->setShortcut(shortcuts.value(0));
  // A button holds one shortcut; the others click it as the first would (a
  // disabled button ignores the click).
  for (qsizetype k = 1; k < shortcuts.size(); ++k) {
    // Parenting each extra QShortcut to the button ties its lifetime to the button and scopes it
    // to the button's window.
    auto* extra = new QShortcut(shortcuts[k], button);
    QObject::connect(extra, &QShortcut::activated, button, [button] { button->animateClick(); });
  }
  button->setToolTip(hint + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(")"));
}

}  // namespace app
