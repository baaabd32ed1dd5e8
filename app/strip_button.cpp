#include "app/strip_button.h"

#include <QPushButton>

namespace app {
namespace {

constexpr int kStripButtonHeight = 25;

}  // namespace

QPushButton* NewStripButton(QWidget* strip, const char* name, const QString& caption, const QKeySequence& shortcut,
                            const QString& hint) {
  auto* b = new QPushButton(caption, strip);
  b->setObjectName(QString::fromLatin1(name));
  b->setShortcut(shortcut);
  b->setToolTip(hint + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + QStringLiteral(")"));
  b->setFixedHeight(kStripButtonHeight);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace app
