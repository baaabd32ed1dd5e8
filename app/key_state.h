#pragma once
// Stand-in for the platform's asynchronous key-state query, for the fly-over.
// An application-wide event filter watches the key events that reach the
// flight window (the main window), whichever of its controls has the focus.
// Keys count only while that window is the active window and no dialog or
// message box is open: a key that a dialog consumes (Escape closing a file
// dialog or a message box, say) never reaches the fly-over.
#include <QObject>
#include <QPointer>
#include <bitset>

class QWidget;

namespace app {

// Virtual-key codes of the keys the program reads.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;

class KeyStateTracker : public QObject {
 public:
  // Installs itself as an event filter of the running application.
  explicit KeyStateTracker(QObject* parent = nullptr);
  ~KeyStateTracker() override;

  // The window whose keys count; none (the start): no key counts.
  void SetFlightWindow(QWidget* window);
  QWidget* FlightWindow() const { return flightWindow_; }
  // Whether keys count now: the flight window is the active window, and no
  // dialog, message box or popup is open.
  bool KeysCount() const;

  // True when the key is held now or was pressed since the previous query for
  // it, while keys count; the query forgets the "pressed since" part. While keys
  // do not count it is false and everything recorded is forgotten. Codes
  // outside 0..255 are never down.
  bool AsyncKeyState(int vk);

  // What the filter does on a key press that reaches the flight window while
  // keys count, and on any key release (also usable by tests).
  void Press(int vk);
  void Release(int vk);
  // Forgets held and pressed keys: once the program loses the focus no
  // releases arrive.
  void ReleaseAll();

  // The virtual-key code of a Qt key, or -1 for a key the program does not track.
  static int VirtualKeyOf(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> flightWindow_;
  std::bitset<256> held_;
  std::bitset<256> pressedSinceQuery_;
};

// The program-wide tracker, created and installed on first use (needs the
// application object).
KeyStateTracker& Keyboard();

// Non-zero when the key is held now or was pressed since the previous query.
short GetAsyncKeyState(int vk);

}  // namespace app
