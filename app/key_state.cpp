/*
 * Keeps its own key map for the fly-over by filtering every application event. Presses sent to
 * widgets of the flight window while keys count are recorded both as held and as pressed since the
 * last query; releases clear held, and deactivation forgets everything. AsyncKeyState answers from
 * this map and clears the pressed-since flag, so a tap between two polls is seen once. When a
 * query finds that keys do not count, it wipes the map, so a key whose release went to a dialog
 * does not stay down. Keyboard creates the tracker lazily as a child of the application.
 */
#include "app/key_state.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace app {

KeyStateTracker::KeyStateTracker(QObject* parent) : QObject(parent) {
  // Without an application object no filter is installed, and no key is ever recorded.
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

KeyStateTracker::~KeyStateTracker() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void KeyStateTracker::SetFlightWindow(QWidget* window) {
  flightWindow_ = window;
  // Keys recorded for the previous window do not carry over to the new one.
  ReleaseAll();
}

bool KeyStateTracker::KeysCount() const {
  QWidget* flight = flightWindow_;
  // The QPointer becomes null if the flight window is destroyed, and then no key counts.
  if (!flight || QApplication::activeWindow() != flight) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  // A modeless dialog (the progress dialog) takes the keys, too.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != flight && top->isVisible() && qobject_cast<QDialog*>(top)) return false;
  return true;
}

bool KeyStateTracker::AsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return false;
  // An idle key returns before the window checks are made.
  if (!held_[vk] && !pressedSinceQuery_[vk]) return false;
  if (!KeysCount()) {
    ReleaseAll();
    return false;
  }
  const bool down = held_[vk] || pressedSinceQuery_[vk];
  // A key pressed and released between two polls answers true once, then false on the next query.
  pressedSinceQuery_[vk] = false;
  return down;
}

void KeyStateTracker::Press(int vk) {
  // The -1 that VirtualKeyOf returns for untracked keys is dropped here.
  if (vk < 0 || vk > 255) return;
  held_[vk] = true;
  pressedSinceQuery_[vk] = true;
}

void KeyStateTracker::Release(int vk) {
  if (vk < 0 || vk > 255) return;
  held_[vk] = false;
}

void KeyStateTracker::ReleaseAll() {
  held_.reset();
  pressedSinceQuery_.reset();
}

int KeyStateTracker::VirtualKeyOf(int qtKey) {
  // Qt's codes for letters and digits are their ASCII values, which are also their virtual-key
  // codes.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  switch (qtKey) {
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: return -1;
  }
}

bool KeyStateTracker::eventFilter(QObject* watched, QEvent* event) {
  // A key event passes here once per object it is offered to; recording it is
  // idempotent, so that does no harm.
  switch (event->type()) {
    case QEvent::KeyPress: {
      // Only presses that go to a control of the flight window while keys count:
      // one that a dialog takes stays the dialog's.
      const auto* target = qobject_cast<const QWidget*>(watched);
      if (target && flightWindow_ && target->window() == flightWindow_ && KeysCount())
        Press(VirtualKeyOf(static_cast<QKeyEvent*>(event)->key()));
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeat releases are skipped so a held key does not read as released between repeats;
      // a real release is recorded from any window.
      if (!key->isAutoRepeat()) Release(VirtualKeyOf(key->key()));
      break;
    }
    case QEvent::ApplicationDeactivate:
      ReleaseAll();
      break;
    default:
      break;
  }
  // The filter never consumes an event; every event continues to its target.
  return QObject::eventFilter(watched, event);
}

KeyStateTracker& Keyboard() {
  // The tracker is a child of the application and is deleted with it; the static pointer keeps it
  // after the first call.
  static KeyStateTracker* tracker = new KeyStateTracker(QCoreApplication::instance());
  return *tracker;
}

// A key that is down answers 1.
short GetAsyncKeyState(int vk) { return Keyboard().AsyncKeyState(vk) ? 1 : 0; }

}  // namespace app
