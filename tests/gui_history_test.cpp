// Undo and redo of the parameter panel: user actions of every kind undone and
// redone through the keys, a slider drag as one step, the buttons and their
// tooltips, and what an undone step does to "Apply".
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/control_history.h"
#include "app/core/settings_file.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "gui_test_support.h"

namespace {

// Reaches QSlider's style option, which the handle's place comes from.
struct OpenSlider : QSlider {
  using QSlider::initStyleOption;
};

// Drags t's handle with the mouse by dx pixels, in several moves, as a user does.
void DragHandle(QSlider* t, int dx) {
  QStyleOptionSlider option;
  static_cast<OpenSlider*>(t)->initStyleOption(&option);
  const QPoint start =
      t->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, t).center();
  QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, start);
  for (int k = 1; k <= 8; ++k) {
    const QPoint at = start + QPoint(dx * k / 8, 0);
    QMouseEvent move(QEvent::MouseMove, at, t->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t, &move);
  }
  QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
}

// Types text into a spin box and ends the entry with Enter.
void Type(app::TSpinEdit* s, const QString& text) {
  s->Editor()->setFocus();
  s->Editor()->selectAll();
  QTest::keyClicks(s->Editor(), text);
  QTest::keyClick(s->Editor(), Qt::Key_Return);
}

QString Difference(const app::PanelPositions& a, const app::PanelPositions& b) {
  return QString::fromStdString(app::DescribeChange(a, b));
}

}  // namespace

class HistoryTest : public QObject {
  Q_OBJECT
  std::unique_ptr<guitest::Session> session_;
  QTemporaryDir files_;
  TdlgKestrin& W() { return session_->Run.Window(); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(W().windowHandle(), key, modifiers); }
  void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }

 private slots:
  void init() {
    session_ = std::make_unique<guitest::Session>();
    W().Activated = true;  // the panel alone; tests that need a landscape build one
    W().show();
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
  }
  void cleanup() { session_.reset(); }

  void startsWithNothingToUndo() {
    QVERIFY(!W().btUndo->isEnabled());
    QVERIFY(!W().btRedo->isEnabled());
    QCOMPARE(W().btUndo->arrowType(), Qt::LeftArrow);
    QCOMPARE(W().btRedo->arrowType(), Qt::RightArrow);
    QVERIFY(W().Panel1->isAncestorOf(W().btUndo));
    QVERIFY(W().btUndo->isVisible());
  }

  // Every kind of user action, undone one by one back to the start, then
  // redone one by one with both redo keys: each step shows the panel exactly
  // as it stood.
  void undoAndRedoReturnEveryEarlierPanel() {
    app::KeptSettings island;
    island.SetPosition(app::PanelControlNamed("seDepth"), 9);
    island.SetPosition(app::PanelControlNamed("ckCyclic"), 0);
    island.DefaultTexture = "island.jpg";
    const QString file = files_.filePath(QStringLiteral("island.json"));
    app::WriteSettingsFile(file.toStdString(), island);
    W().PickPictureFile = [] { return QStringLiteral("/pictures/rock.png"); };

    struct UserAction {
      const char* what;
      std::function<void(TdlgKestrin&)> act;
    };
    const std::vector<UserAction> actions = {
        {"typed seed", [](TdlgKestrin& w) { Type(w.seSeed, QStringLiteral("17")); }},
        {"dragged roughness", [](TdlgKestrin& w) { DragHandle(w.tbRoughness, 40); }},
        {"sea clicked off", [](TdlgKestrin& w) { w.ckSea->click(); }},
        {"isometric clicked off", [](TdlgKestrin& w) { w.ckIsometric->click(); }},
        {"scale Y paged up",
         [](TdlgKestrin& w) { w.tbScaleY->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"scale Z paged down",
         [](TdlgKestrin& w) { w.tbScaleZ->triggerAction(QAbstractSlider::SliderPageStepSub); }},
        {"isometric clicked on, the scales coupled", [](TdlgKestrin& w) { w.ckIsometric->click(); }},
        {"quality Basic", [](TdlgKestrin& w) { w.rgTextureQuality->Items()->button(0)->click(); }},
        {"typed depth", [](TdlgKestrin& w) { Type(w.seDepth, QStringLiteral("10")); }},
        {"default texture picked", [](TdlgKestrin& w) { w.btDefaultTexture->click(); }},
        {"Reset", [](TdlgKestrin& w) { w.btResetSettings->click(); }},
        {"Open settings", [file](TdlgKestrin& w) { w.OpenSettingsFile(file); }},
        {"fog start paged", [](TdlgKestrin& w) { w.tbFogStart->triggerAction(QAbstractSlider::SliderPageStepSub); }},
    };
    std::vector<app::PanelPositions> panels = {W().ReadPanelPositions()};
    for (const UserAction& a : actions) {
      a.act(W());
      panels.push_back(W().ReadPanelPositions());
      QVERIFY2(panels.back() != panels[panels.size() - 2], a.what);
    }
    for (std::size_t k = panels.size() - 1; k > 0; --k) {
      QVERIFY2(W().btUndo->isEnabled(), actions[k - 1].what);
      Undo();
      QVERIFY2(W().ReadPanelPositions() == panels[k - 1],
               qPrintable(QString::fromLatin1(actions[k - 1].what) + ": " +
                          Difference(panels[k - 1], W().ReadPanelPositions())));
    }
    QVERIFY(!W().btUndo->isEnabled());
    for (std::size_t k = 1; k < panels.size(); ++k) {
      QVERIFY2(W().btRedo->isEnabled(), actions[k - 1].what);
      if (k % 2) {
        Key(Qt::Key_Y, Qt::ControlModifier);
      } else {
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      }
      QVERIFY2(W().ReadPanelPositions() == panels[k],
               qPrintable(QString::fromLatin1(actions[k - 1].what) + ": " +
                          Difference(panels[k], W().ReadPanelPositions())));
    }
    QVERIFY(!W().btRedo->isEnabled());
  }

  // A drag passes many positions and is one step, which the tooltip names.
  void aSliderDragIsOneStep() {
    const int start = W().tbRoughness->value();
    QSignalSpy moves(W().tbRoughness, &QSlider::valueChanged);
    DragHandle(W().tbRoughness, 60);
    const int end = W().tbRoughness->value();
    QVERIFY(moves.count() > 1);
    QCOMPARE(W().btUndo->toolTip(),
             QStringLiteral("Undo: Roughness %1 \u2192 %2 (Ctrl+Z)").arg(start).arg(end));
    Undo();
    QCOMPARE(W().tbRoughness->value(), start);
    QVERIFY(!W().btUndo->isEnabled());
    QCOMPARE(W().btRedo->toolTip(),
             QStringLiteral("Redo: Roughness %1 \u2192 %2 (Ctrl+Shift+Z, Ctrl+Y)").arg(start).arg(end));
    W().btRedo->click();
    QCOMPARE(W().tbRoughness->value(), end);
  }

  // A typed number is one step however many keys it took.
  void aTypedNumberIsOneStep() {
    Type(W().seSeed, QStringLiteral("12345"));
    QCOMPARE(W().btUndo->toolTip(), QStringLiteral("Undo: Seed 4 \u2192 12345 (Ctrl+Z)"));
    Undo();
    QCOMPARE(W().seSeed->Value(), 4);
    QVERIFY(!W().btUndo->isEnabled());
  }

  // A new change after an undo drops what could be redone.
  void aChangeAfterUndoEndsTheRedo() {
    W().ckSea->click();
    Undo();
    QVERIFY(W().btRedo->isEnabled());
    W().ckCyclic->click();
    QVERIFY(!W().btRedo->isEnabled());
    QVERIFY(W().ckSea->isChecked());
  }

  // With a landscape built, undoing a change makes "Apply" available again and
  // tells whoever follows the controls.
  void anUndoneStepEnablesApply() {
    W().seDepth->SetValue(5);
    QVERIFY(guitest::Apply(W()));
    QVERIFY(!W().btApply->isEnabled());
    Type(W().seSeed, QStringLiteral("21"));
    QVERIFY(guitest::Apply(W()));
    QVERIFY(!W().btApply->isEnabled());
    QSignalSpy changed(&W(), &TdlgKestrin::ControlsChangedByHistory);
    Undo();
    QCOMPARE(W().seSeed->Value(), 4);
    QVERIFY(W().btApply->isEnabled());
    QCOMPARE(changed.count(), 1);
    QVERIFY(session_->Errors.Messages.isEmpty());
  }
};

QTEST_MAIN(HistoryTest)
#include "gui_history_test.moc"
