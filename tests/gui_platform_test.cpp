// Our stand-ins for the platform: the asynchronous key state, the fly-over
// timer and the rate-limited yield hook.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/async_timer.h"
#include "app/key_state.h"
#include "app/tick_count.h"
#include "app/ui_yield.h"
#include "landscape/progress.h"

class PlatformTest : public QObject {
  Q_OBJECT

 private slots:
  // The tracker reports true while a key is down, and also once for a press and release that both
  // happened since the previous query, so each query clears that remembered press; the first query
  // below drains any press left over from earlier tests.
  void keyHeldOrPressedSinceTheLastQuery() {
    QLineEdit anyWindow;
    anyWindow.show();
    anyWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&anyWindow));
    app::KeyStateTracker& keys = app::Keyboard();
    // All synthetic key events below are sent to this same widget, the one handed to the tracker.
    keys.SetFlightWindow(&anyWindow);
    keys.AsyncKeyState(app::VK_RIGHT);  // forget earlier presses
    QVERIFY(!keys.AsyncKeyState(app::VK_RIGHT));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&anyWindow, &press);
    QVERIFY(keys.AsyncKeyState(app::VK_RIGHT));  // held
    QVERIFY(keys.AsyncKeyState(app::VK_RIGHT));  // still held

    // The last argument marks the event as auto-repeat; such a release arrives while the key stays
    // down, so the tracker must keep reporting it held.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&anyWindow, &repeatRelease);
    QVERIFY(keys.AsyncKeyState(app::VK_RIGHT));  // auto-repeat is no release

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&anyWindow, &release);
    QVERIFY(!keys.AsyncKeyState(app::VK_RIGHT));

    // A tap between two queries still counts once.
    QCoreApplication::sendEvent(&anyWindow, &press);
    QCoreApplication::sendEvent(&anyWindow, &release);
    // Press and release both land before this query, so only the remembered press makes it true,
    // and the second query finds nothing left.
    QVERIFY(keys.AsyncKeyState(app::VK_RIGHT));
    QVERIFY(!keys.AsyncKeyState(app::VK_RIGHT));
  }

  // Each row pairs a Qt key with the virtual key code VirtualKeyOf must return; a key the tracker
  // does not follow maps to -1.
  void keyCodes_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("vk");
    QTest::newRow("shift") << int(Qt::Key_Shift) << 0x10;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0x1B;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 0x21;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0x22;
    QTest::newRow("left") << int(Qt::Key_Left) << 0x25;
    QTest::newRow("up") << int(Qt::Key_Up) << 0x26;
    QTest::newRow("right") << int(Qt::Key_Right) << 0x27;
    QTest::newRow("down") << int(Qt::Key_Down) << 0x28;
    QTest::newRow("letter") << int(Qt::Key_W) << 0x57;
    QTest::newRow("untracked") << int(Qt::Key_F5) << -1;
  }
  void keyCodes() {
    QFETCH(int, qtKey);
    QFETCH(int, vk);
    QCOMPARE(app::KeyStateTracker::VirtualKeyOf(qtKey), vk);
  }

  void tickCountAdvancesInMilliseconds() {
    const std::uint32_t first = app::GetTickCount();
    QTest::qWait(30);
    // Unsigned subtraction keeps the difference right even if the 32-bit counter wraps between the
    // two reads.
    const std::uint32_t elapsed = app::GetTickCount() - first;
    // The bounds allow for timer slack: a 30 ms wait must read at least 25 and far less than 5000.
    QVERIFY(elapsed >= 25 && elapsed < 5000);
  }

  // The handler runs the event loop itself, which could let a repeating timer fire again inside
  // it; depth counts that nesting, and deepest staying 1 shows each tick finishes before the next
  // starts.
  void asyncTimerTicksOneAtATime() {
    app::TAsyncTimer timer;
    timer.SetInterval(1);
    int ticks = 0, depth = 0, deepest = 0;
    timer.OnTimer = [&] {
      ++ticks;
      deepest = std::max(deepest, ++depth);
      QCoreApplication::processEvents();  // a handler that lets the loop run
      QTest::qSleep(1);
      QCoreApplication::processEvents();
      --depth;
    };
    // qWait runs the event loop, so a timer that started enabled would have ticked during these 20
    // ms.
    QTest::qWait(20);
    QCOMPARE(ticks, 0);  // disabled at start
    timer.SetEnabled(true);
    QTRY_VERIFY(ticks >= 5);
    QCOMPARE(deepest, 1);
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(20);
    QCOMPARE(ticks, stopped);
  }

  // A tight loop of yield calls over 60 ms must deliver the queued zero-delay timer, run the event
  // loop between 2 and 60 / kYieldIntervalMs + 2 times, and read the clock on fewer than one call
  // in 50.
  void yieldRunsTheLoopEveryFewMilliseconds() {
    app::InstallUiYieldHook();
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    const app::UiYieldCounters before = app::YieldCounters();
    QElapsedTimer clock;
    clock.start();
    long long calls = 0;
    while (clock.elapsed() < 60) {
      for (int i = 0; i < 1000; ++i) landscape::YieldToUserInterface();
      calls += 1000;
    }
    const app::UiYieldCounters after = app::YieldCounters();
    QVERIFY(delivered);
    const auto runs = after.EventRuns - before.EventRuns;
    const auto reads = after.ClockReads - before.ClockReads;
    // If kYieldIntervalMs were 5, the upper bound would be 60 / 5 + 2 = 14 runs.
    QVERIFY2(runs >= 2 && runs <= 60 / app::kYieldIntervalMs + 2, qPrintable(QString::number(runs)));
    QVERIFY2(reads * 50 < static_cast<unsigned long long>(calls), qPrintable(QString::number(reads)));
  }

  // After a long run of fast calls, calls that come about 0.1 ms apart must still get the queued
  // timer delivered within a bounded number of calls.
  void yieldNoticesASlowStepAfterAFastOne() {
    app::InstallUiYieldHook();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30)  // a step that yields per point
      for (int i = 0; i < 1000; ++i) landscape::YieldToUserInterface();
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    int slowCalls = 0;
    while (!delivered && slowCalls < 5000) {  // a step that yields per row
      QElapsedTimer row;
      row.start();
      // Busy-waits 100 microseconds to play the part of one row's work between yields.
      while (row.nsecsElapsed() < 100'000) {
      }
      landscape::YieldToUserInterface();
      ++slowCalls;
    }
    QVERIFY(delivered);
    // 1084 calls at 0.1 ms each is about 108 ms, so the hook cannot fall far behind once calls
    // slow down.
    QVERIFY2(slowCalls <= 1024 + 60, qPrintable(QString::number(slowCalls)));
  }
};

// QTEST_MAIN supplies main and creates the QApplication the widgets need.
QTEST_MAIN(PlatformTest)
#include "gui_platform_test.moc"
