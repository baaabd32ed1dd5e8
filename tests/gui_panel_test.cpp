// The parameter panel: its controls against the control and layout tables, the state at
// start, which handlers enable "Apply", the "Texture" page's visibility switch,
// isometric scaling, spin-box entry and the reading of the controls for the
// parameter copy.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/panel_controls.h"
#include "app/core/panel_layout.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "gui_test_support.h"
#include "platform/gl/scene_viewer.h"

using guitest::Program;

class PanelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Program> program_;
  TdlgKestrin& W() { return program_->Window(); }

  // Moves a panel control away from its current value, as the user would.
  void Change(const QString& name) {
    // The search runs over the whole window by object name, so `Change` also reaches controls that
    // sit outside the page control, such as the default-texture edit.
    QWidget* w = W().findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // A slider jumps to the opposite end of its range: at its minimum it goes to the maximum,
    // anywhere else to the minimum. For example, a range of 0..10 at 5 becomes 0, which gives a
    // different value without knowing the current one.
    if (auto* t = qobject_cast<QSlider*>(w)) {
      t->setValue(t->value() == t->minimum() ? t->maximum() : t->minimum());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      c->setChecked(!c->isChecked());
    } else if (auto* s = dynamic_cast<app::TSpinEdit*>(w)) {
      s->SetValue(s->Value() + 1);
    } else if (auto* r = dynamic_cast<app::TRadioGroup*>(w)) {
      // The radio group switches between its first two items: index 0 goes to 1, and any other
      // index goes to 0.
      r->SetItemIndex(r->ItemIndex() == 0 ? 1 : 0);
    } else if (auto* p = qobject_cast<QTabWidget*>(w)) {
      // Tabs move on by two pages, wrapping with the modulo. With six pages, page 0 goes to 2 and
      // page 5 goes to 1.
      p->setCurrentIndex((p->currentIndex() + 2) % p->count());
    } else if (name == QLatin1String("edDefaultTexture")) {
      // The window's picture pick is answered with a fixed path other than the default file name,
      // so clicking the button changes the read-only edit's text.
      W().PickPictureFile = [] { return QStringLiteral("/pictures/elsewhere.png"); };
      W().btDefaultTexture->click();
    } else {
      // `QFAIL` returns from `Change` at once. A name that no branch covers fails the calling test
      // instead of passing without any change made.
      QFAIL(qPrintable("no way to change " + name));
    }
  }

  // The tables hold string_views, which need not end in a null, so the conversion passes the
  // length explicitly and reads the bytes as UTF-8.
  static QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  // The box of a group: named, or found by its title.
  QGroupBox* GroupBox(const app::PanelGroup& g) {
    // A named group is found by object name. An unnamed one is found by its visible title, the
    // first box with that title winning, and nullptr comes back when neither matches, so callers
    // check the result.
    if (!g.Name.empty()) return W().PageControl1->findChild<QGroupBox*>(Text(g.Name));
    for (QGroupBox* box : W().PageControl1->findChildren<QGroupBox*>())
      if (box->title() == Text(g.Caption)) return box;
    return nullptr;
  }
  // The label whose buddy w is, if any.
  QLabel* LabelOf(QWidget* w) {
    // Only labels under the page control are searched, and the first label whose buddy is w is
    // returned; a label elsewhere in the window is not found.
    for (QLabel* label : W().PageControl1->findChildren<QLabel*>())
      if (label->buddy() == w) return label;
    return nullptr;
  }

 private slots:
  void init() {
    program_ = std::make_unique<Program>();
    W().Activated = true;  // the panel's behaviour needs no landscape
    W().show();
    // The focus tests need this window to be the active one; `qWaitForWindowActive` fails `init`,
    // and so the test, if the platform never activates it.
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
  }
  void cleanup() { program_.reset(); }

  // Every control of the table stands on its page as its row says.
  void controlsFollowTheTable_data() {
    // Each row is named after its control so that a failure names it, and it carries the control's
    // index into kPanelControls.
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < std::size(app::kPanelControls); ++i)
      QTest::newRow(std::string(app::kPanelControls[i].Name).c_str()) << static_cast<int>(i);
  }
  void controlsFollowTheTable() {
    QFETCH(int, row);
    const app::PanelControl& c = app::kPanelControls[row];
    const QString name = QString::fromLatin1(c.Name.data(), static_cast<qsizetype>(c.Name.size()));
    QWidget* w = W().PageControl1->findChild<QWidget*>(name);
    QVERIFY(w);
    // The table's page value is used directly as a tab index, so the order of its pages has to
    // match the order of the tabs.
    QVERIFY(W().PageControl1->widget(static_cast<int>(c.Page))->isAncestorOf(w));
    switch (c.Kind) {
      case app::ControlKind::TrackBar: {
        auto* t = qobject_cast<QSlider*>(w);
        QVERIFY(t);
        QCOMPARE(t->minimum(), c.Minimum);
        QCOMPARE(t->maximum(), c.Maximum);
        QCOMPARE(t->value(), c.Default);
        QCOMPARE(t->tickInterval(), c.TickSpacing);
        QCOMPARE(t->pageStep(), c.PageStep);
        // Single step and tick position come from no table column: every slider must step by 1 and
        // show its ticks below.
        QCOMPARE(t->singleStep(), 1);
        QCOMPARE(t->tickPosition(), QSlider::TicksBelow);
        break;
      }
      case app::ControlKind::SpinBox: {
        auto* s = dynamic_cast<app::TSpinEdit*>(w);
        QVERIFY(s);
        QCOMPARE(s->MinValue(), c.Minimum);
        QCOMPARE(s->MaxValue(), c.Maximum);
        QCOMPARE(s->Value(), c.Default);
        break;
      }
      case app::ControlKind::CheckBox: {
        auto* box = qobject_cast<QCheckBox*>(w);
        QVERIFY(box);
        QCOMPARE(box->isChecked() ? 1 : 0, c.Default);
        break;
      }
      case app::ControlKind::RadioGroup: {
        auto* r = dynamic_cast<app::TRadioGroup*>(w);
        QVERIFY(r);
        // Maximum holds the last item index, so the item count is Maximum + 1. A Maximum of 3
        // gives four items, as `windowAsDesigned` expects of rgTextureQuality.
        QCOMPARE(r->Count(), c.Maximum + 1);
        QCOMPARE(r->ItemIndex(), c.Default);
        for (int i = 0; i < r->Count(); ++i) {
          // Every radio group of the table is compared with kLandCoverQualityNames, item by item,
          // by button index.
          const std::string_view item = app::kLandCoverQualityNames[static_cast<std::size_t>(i)];
          QCOMPARE(r->Items()->button(i)->text(),
                   QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
        }
        break;
      }
    }
  }

  // The panel holds no control that the table lacks.
  void everyControlHasItsRow() {
    // `inTable` does a linear scan of the control table by name.
    auto inTable = [](const QString& name) {
      for (const app::PanelControl& c : app::kPanelControls)
        if (name == QLatin1String(c.Name.data(), static_cast<qsizetype>(c.Name.size()))) return true;
      return false;
    };
    QStringList controls;
    // Only sliders, check boxes, spin edits and radio groups count as controls here; tab widgets,
    // line edits and buttons under the page control are left out.
    for (QWidget* w : W().PageControl1->findChildren<QWidget*>()) {
      if (qobject_cast<QSlider*>(w) || qobject_cast<QCheckBox*>(w) || dynamic_cast<app::TSpinEdit*>(w) ||
          dynamic_cast<app::TRadioGroup*>(w))
        controls << w->objectName();
    }
    // The count catches an extra or a missing control, and the name check that follows catches a
    // control under a name the table does not list.
    QCOMPARE(controls.size(), static_cast<qsizetype>(std::size(app::kPanelControls)));
    for (const QString& name : controls) QVERIFY2(inTable(name), qPrintable(name));
  }

  // Every placement of the layout table: in its group's box, captioned, hinted
  // and enabled by its check box as its row says.
  void placementsFollowTheLayoutTable_data() {
    QTest::addColumn<int>("row");
    // Rows are named after the placed control and carry the index into kPanelPlacements.
    for (std::size_t i = 0; i < std::size(app::kPanelPlacements); ++i)
      QTest::newRow(std::string(app::kPanelPlacements[i].Control).c_str()) << static_cast<int>(i);
  }
  void placementsFollowTheLayoutTable() {
    QFETCH(int, row);
    const app::PanelPlacement& p = app::kPanelPlacements[row];
    QWidget* w = W().PageControl1->findChild<QWidget*>(Text(p.Control));
    QVERIFY(w);
    // The page holding w is made current, because the label and control geometry compared below
    // means something only on a page that is shown.
    for (int page = 0; page < W().PageControl1->count(); ++page)
      if (W().PageControl1->widget(page)->isAncestorOf(w)) W().PageControl1->setCurrentIndex(page);
    QApplication::processEvents();  // the page's layout, laid out when shown
    QGroupBox* box = GroupBox(app::GroupCaptioned(p.Group));
    QVERIFY(box);
    // `box == w` accepts a placement whose control is itself the group's box.
    QVERIFY(box == w || box->isAncestorOf(w));
    QCOMPARE(w->toolTip(), Text(p.Hint));
    QLabel* label = LabelOf(w);
    switch (p.Place) {
      case app::CaptionPlace::Left:
      case app::CaptionPlace::Above:
        QVERIFY(label);
        QCOMPARE(label->text(), Text(p.Caption));
        if (p.Place == app::CaptionPlace::Left) {
          // The comparisons are strict, so a caption that touches its control, with no gap, fails;
          // Left compares horizontal edges and Above compares vertical ones.
          QVERIFY(label->geometry().right() < w->geometry().left());
        } else {
          QVERIFY(label->geometry().bottom() < w->geometry().top());
        }
        break;
      case app::CaptionPlace::OnBox:
      case app::CaptionPlace::OnBoxRight:
        // For these placements the caption is the check box's own text. OnBox means right-to-left
        // direction, which puts the caption before the box; OnBoxRight keeps left-to-right.
        QCOMPARE(qobject_cast<QCheckBox*>(w)->text(), Text(p.Caption));
        QCOMPARE(w->layoutDirection() == Qt::RightToLeft, p.Place == app::CaptionPlace::OnBox);
        break;
      case app::CaptionPlace::None:
        // A placement without its own caption relies on the group box's title, which must equal
        // the group's caption.
        QCOMPARE(box->title(), Text(p.Group));
        break;
    }
    // Placements that no check box enables end here.
    if (p.EnabledBy.empty()) return;
    auto* toggle = W().PageControl1->findChild<QCheckBox*>(Text(p.EnabledBy));
    QVERIFY(toggle);
    // Both states of the toggle are checked, and the toggle is flipped twice so it ends where it
    // began. The control is enabled only when the toggle's state equals EnabledWhenChecked: with
    // EnabledWhenChecked true and the toggle unchecked, the control is disabled, then enabled
    // after the flip.
    for (int i = 0; i < 2; ++i) {
      const bool enabled = toggle->isChecked() == p.EnabledWhenChecked;
      QCOMPARE(w->isEnabled(), enabled);
      if (label) QCOMPARE(label->isEnabled(), enabled);
      toggle->setChecked(!toggle->isChecked());
    }
  }

  // Groups stand on their pages from the left in table order, and those that
  // follow a check box show while it says so.
  void groupsFollowTheLayoutTable() {
    for (int page = 0; page < W().PageControl1->count(); ++page) {
      W().PageControl1->setCurrentIndex(page);
      QApplication::processEvents();
      // `left` starts at -1, so a first group at x = 0 passes. Each visible group must start right
      // of the previous visible group's right edge.
      int left = -1;
      for (const app::PanelGroup& g : app::kPanelGroups) {
        if (static_cast<int>(g.Page) != page) continue;
        // Unnamed boxes are found by caption and every other group by object name, so a group that
        // is not a box needs a name to be found.
        QWidget* item = g.Kind == app::GroupKind::Box && g.Name.empty()
                            ? GroupBox(g)
                            : W().PageControl1->findChild<QWidget*>(Text(g.Name));
        QVERIFY2(item, qPrintable(Text(g.Caption)));
        QVERIFY(W().PageControl1->widget(page)->isAncestorOf(item));
        // A hidden group takes no place in the row and does not move `left` on.
        if (item->isHidden()) continue;
        QVERIFY2(item->geometry().left() > left, qPrintable(Text(g.Caption)));
        left = item->geometry().right();
      }
    }
    for (const app::PanelGroup& g : app::kPanelGroups) {
      if (g.ShownBy.empty()) continue;
      QWidget* item = W().PageControl1->findChild<QWidget*>(Text(g.Name));
      auto* toggle = W().PageControl1->findChild<QCheckBox*>(Text(g.ShownBy));
      QVERIFY(item && toggle);
      // This uses the same two-flip pattern as for placements: a group shows exactly when its
      // toggle's state equals ShownWhenChecked, and the toggle ends unchanged.
      for (int i = 0; i < 2; ++i) {
        QCOMPARE(!item->isHidden(), toggle->isChecked() == g.ShownWhenChecked);
        toggle->setChecked(!toggle->isChecked());
      }
    }
  }

  // What only the panel knows: hints, check-box captions and the side they
  // stand on, and the controls that start disabled.
  void hintsCaptionsAndStartState_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");  // "*": any text, the Credits page's own hints
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // Controls missing from this map get an empty string from `QMap::value`, so they are expected
    // to carry no tooltip at all.
    const QMap<QString, QString> hints = {
        {"seDepth", "Resolution of the height-field (parameter of the fractal algorithm)"},
        {"seSeed", "Seed of the random generator. Each seed produces a different landscape"},
        {"ckSea", "Every vertices below sea level are levelled up"},
        {"ckCyclic", "The landscape wrap on itself endlessly"},
        {"ckStepped", "Build a stepped landscape"},
        {"ckTexture", "Compute a land-cover for each pixel according to its elevation and slope"},
        {"tbTextureScale", "Resolution of the land-cover"},
        {"tbIsland", "The ground falls below the sea towards the border, over 5 % of the side per step (0: off)"},
        {"tbRiverErosion", "Rivers carve valleys and drainage networks (0: off)"},
        {"tbErosionAge", "How long the rivers have carved"},
        {"tbSlopeLimit", "Steep slopes settle to a talus angle of 60 degrees less 4 per step (0: off)"},
        {"ckRivers", "Paint water where much ground drains through, wider downstream"},
        {"tbRiverSize", "Higher: smaller streams show as rivers too"},
        {"TrackBar1", "*"},
        {"TrackBar2", "*"},
        {"TrackBar3", "*"},
        {"TrackBar4", "*"},
        {"ckMap", "The whole landscape in the view's top-right corner (M); a click on it moves the camera there"},
    };
    // Captions are compared only for check boxes, so this map only needs check-box rows; "&" marks
    // the Alt accelerator letter.
    const QMap<QString, QString> captions = {
        {"ckSea", "Sea sur&face"},    {"ckCyclic", "&Cyclic"},       {"ckIsometric", "&Isometric"},
        {"ckSeaErosion", "Enabled"},  {"ckRainErosion", "Enabled"},  {"ckLifeErosion", "Enabled"},
        {"ckStepped", "Enabled"},     {"ckLighting", "Enabled"},     {"ckShadows", "Shado&ws"},
        {"ckTexture", "Enabled"},     {"ckFog", "Enabled"},          {"ckMap", "&Map"},
        {"ckRivers", "Enabled"},
    };
    // Every other control of the table must start enabled.
    const QStringList disabled = {"tbScaleY", "tbScaleZ", "tbRiverSize"};
    for (const app::PanelControl& c : app::kPanelControls) {
      const QString name = QString::fromLatin1(c.Name.data(), static_cast<qsizetype>(c.Name.size()));
      QTest::newRow(qPrintable(name)) << name << hints.value(name) << captions.value(name)
                                      << !disabled.contains(name);
    }
  }
  void hintsCaptionsAndStartState() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QWidget* w = W().PageControl1->findChild<QWidget*>(name);
    QVERIFY(w);
    // A "*" row only requires some tooltip text, whatever it says.
    if (hint == QLatin1String("*")) {
      QVERIFY(!w->toolTip().isEmpty());
    } else {
      QCOMPARE(w->toolTip(), hint);
    }
    QCOMPARE(w->isEnabled(), enabled);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
      QCOMPARE(c->text(), caption);
      // Captions stand on the left, except the "Steps" group's.
      QCOMPARE(c->layoutDirection() == Qt::RightToLeft, name != QLatin1String("ckStepped"));
    }
  }

  void labelsNameTheirControls_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("buddy");
    // Each row pairs a label's exact text, accelerator included, with the object name of its
    // buddy.
    const char* rows[][2] = {
        {"&Depth:", "seDepth"},           {"&Seed:", "seSeed"},
        {"&Roughness:", "tbRoughness"},   {"&Amplitude:", "tbAmplitude"},
        {"Sea le&vel:", "tbSeaLevel"},    {"&Transparency:", "tbTransparency"},
        {"Scale &X:", "tbScaleX"},        {"Scale &Y:", "tbScaleY"},
        {"Scale &Z:", "tbScaleZ"},        {"&Beach height:", "tbBeachHeight"},
        {"&Erosion rate:", "tbErosionRate"}, {"&Deposition rate:", "tbDepositionRate"},
        {"&Robustness:", "tbRobustness"}, {"Step c&ount:", "seStepCount"},
        {"Sun &height:", "tbSunHeight"},  {"&Intensity:", "tbIntensity"},
        {"&Ambient:", "tbAmbient"},       {"S&cale:", "tbTextureScale"},
        {"Sno&w altitude:", "tbSnow"},    {"St&eep slope:", "tbSteep"},
        {"&Filename:", "btDefaultTexture"}, {"&Focal length:", "tbFocalLength"},
        {"Depth of &view:", "tbDepthOfView"}, {"&Start:", "tbFogStart"},
        {"Effect 1:", "TrackBar2"},       {"Effect 2:", "TrackBar1"},
        {"Effect 3:", "TrackBar3"},       {"Effect 4:", "TrackBar4"},
        {"Isla&nd:", "tbIsland"},         {"R&iver erosion:", "tbRiverErosion"},
        {"Erosion a&ge:", "tbErosionAge"}, {"Slo&pe limit:", "tbSlopeLimit"},
        {"River si&ze:", "tbRiverSize"},
    };
    for (auto& r : rows) QTest::newRow(r[1]) << r[0] << r[1];
  }
  void labelsNameTheirControls() {
    QFETCH(QString, caption);
    QFETCH(QString, buddy);
    // Unlike `LabelOf`, this searches the whole window, so buddies outside the page control, such
    // as btDefaultTexture, are found too.
    QWidget* control = W().findChild<QWidget*>(buddy);
    QVERIFY(control);
    bool found = false;
    // The test passes if any one label has both this text and this buddy.
    for (QLabel* label : W().findChildren<QLabel*>())
      if (label->text() == caption && label->buddy() == control) found = true;
    QVERIFY2(found, qPrintable(caption));
  }

  // At the designed size every page shows each caption at its whole width: no
  // label, box or group title cut short by a page that grew too full.
  void everyCaptionShowsWholeAtTheDesignedSize() {
    // The frame size is checked first, since the widths compared below hold only at that designed
    // size.
    QCOMPARE(W().frameGeometry().size(), QSize(667, 540));
    for (int index = 0; index < W().PageControl1->count(); ++index) {
      W().PageControl1->setCurrentIndex(index);
      QWidget* page = W().PageControl1->widget(index);
      QApplication::processEvents();
      for (QWidget* w : page->findChildren<QWidget*>()) {
        // `isVisibleTo(page)` skips widgets hidden inside the page, such as groups switched off by
        // a check box, while ignoring whether the page itself is shown.
        if (!w->isVisibleTo(page)) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w) &&
            !qobject_cast<QGroupBox*>(w))
          continue;
        // The geometry is clipped to the parent's rectangle, so a widget that runs past its parent
        // counts only its visible part, which must be at least as wide as its minimum size hint.
        const QRect shown = w->geometry().intersected(w->parentWidget()->rect());
        QVERIFY2(shown.width() >= w->minimumSizeHint().width(),
                 qPrintable(W().PageControl1->tabText(index) + ": " + w->metaObject()->className() + " " +
                            w->objectName() + " " +
                            QString::number(shown.width()) + " < " + QString::number(w->minimumSizeHint().width())));
      }
    }
  }

  void windowAsDesigned() {
    QCOMPARE(W().windowTitle(), QStringLiteral("Orvanta"));
    QCOMPARE(W().frameGeometry().size(), QSize(667, 540));
    QCOMPARE(W().frameGeometry().topLeft(), QPoint(308, 157));
    QVERIFY(!W().btApply->isEnabled());
    QCOMPARE(W().btApply->text(), QStringLiteral("Apply"));
    QVERIFY(!W().btApply->icon().isNull());
    QCOMPARE(W().btApply->size(), QSize(75, 25));
    QCOMPARE(W().PageControl1->height(), 120);
    QCOMPARE(W().Panel1->height(), 25);
    QVERIFY(W().lblDebug->text().isEmpty());
    // The view fills the rest above the panel.
    QCOMPARE(W().SceneViewer1->height(), W().height() - 145);
    QCOMPARE(W().SceneViewer1->geometry().top(), 0);
    const QStringList pages = {"Topography", "Erosion", "Lighting", "Texture", "View", "Credits"};
    QCOMPARE(W().PageControl1->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) QCOMPARE(W().PageControl1->tabText(i), pages[i]);
    QCOMPARE(W().PageControl1->currentIndex(), 0);
    // Texture page: land cover on, so strata and quality shown, default texture hidden.
    QVERIFY(!W().grpStrata->isHidden());
    QVERIFY(!W().rgTextureQuality->isHidden());
    QVERIFY(W().grpDefaultTexture->isHidden());
    QCOMPARE(W().rgTextureQuality->Count(), 4);
    QCOMPARE(W().rgTextureQuality->ItemIndex(), 3);
    QCOMPARE(W().edDefaultTexture->text(), QStringLiteral("nature073-Terre+Herbe.jpg"));
    QVERIFY(W().edDefaultTexture->isReadOnly());
    QCOMPARE(W().btDefaultTexture->size(), QSize(17, 17));
    // The credits text must have exactly seven lines, counting by newline splits.
    QCOMPARE(W().mmCredits->toPlainText().split('\n').size(), 7);
    QVERIFY(W().mmCredits->toPlainText().contains(QStringLiteral("Orvanta")));
    QVERIFY(!W().lblScaleY->isEnabled());
    QVERIFY(!W().lblScaleZ->isEnabled());
    // The focus sink is in the window but covered by the view.
    QCOMPARE(W().DummyTrackbar->minimum(), 0);
    QCOMPARE(W().DummyTrackbar->maximum(), 10);
    QCOMPARE(W().DummyTrackbar->value(), 0);
    QVERIFY(W().DummyTrackbar->isVisible());
    // The focus sink must be shown, so it can take focus, yet lie wholly inside the view's
    // rectangle.
    QVERIFY(W().SceneViewer1->geometry().contains(W().DummyTrackbar->geometry()));
    QVERIFY(W().ViewActive == false);
    QVERIFY(!W().AsyncTimer1.Enabled());
    QVERIFY(W().Timer1.isActive());
  }

  // Changes from the first list must leave "Apply" enabled; changes from the second list must
  // leave it disabled.
  void handlersEnableApplyOrNot_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("enables");
    for (const char* name : {"seDepth", "seSeed", "tbRoughness", "tbAmplitude", "ckSea", "tbSeaLevel",
                             "tbTransparency", "ckCyclic", "ckSeaErosion", "tbBeachHeight", "ckRainErosion",
                             "tbErosionRate", "tbDepositionRate", "ckLifeErosion", "tbRobustness", "ckStepped",
                             "seStepCount", "ckLighting", "ckShadows", "tbSunHeight", "tbIntensity",
                             "tbAmbient", "ckTexture", "tbTextureScale", "tbSnow", "tbSteep",
                             "rgTextureQuality", "tbIsland", "tbRiverErosion", "tbErosionAge", "tbSlopeLimit",
                             "ckRivers", "tbRiverSize"})
      QTest::newRow(name) << name << true;
    for (const char* name : {"ckIsometric", "tbScaleX", "tbFocalLength", "tbDepthOfView", "ckFog", "tbFogStart",
                             "TrackBar1", "TrackBar2", "TrackBar3", "TrackBar4", "PageControl1",
                             "edDefaultTexture"})
      QTest::newRow(name) << name << false;
  }
  void handlersEnableApplyOrNot() {
    QFETCH(QString, control);
    QFETCH(bool, enables);
    // Every row starts from a fresh window in which "Apply" is disabled, so the result below comes
    // from this one change alone.
    QVERIFY(!W().btApply->isEnabled());
    Change(control);
    QCOMPARE(W().btApply->isEnabled(), enables);
    // The default-texture edit and the isometric box are exempt from the focus check; every other
    // change must hand the focus to the sink.
    if (control != QLatin1String("edDefaultTexture") && control != QLatin1String("ckIsometric"))
      QCOMPARE(QApplication::focusWidget(), W().DummyTrackbar);  // keys go to the focus sink
  }

  void textureSwitchShowsTheFittingGroups() {
    // Index 3 is the "Texture" page, as the tab list in `windowAsDesigned` names it.
    W().PageControl1->setCurrentIndex(3);
    W().ckTexture->setChecked(false);
    QVERIFY(W().grpStrata->isHidden());
    QVERIFY(W().rgTextureQuality->isHidden());
    QVERIFY(W().grpRivers->isHidden());
    QVERIFY(!W().grpDefaultTexture->isHidden());
    W().ckTexture->setChecked(true);
    QVERIFY(!W().grpStrata->isHidden());
    QVERIFY(!W().rgTextureQuality->isHidden());
    QVERIFY(!W().grpRivers->isHidden());
    QVERIFY(W().grpDefaultTexture->isHidden());
  }

  void isometricCouplesTheScales() {
    W().ckIsometric->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{W().tbScaleY, W().tbScaleZ, W().lblScaleY, W().lblScaleZ})
      QVERIFY(w->isEnabled());
    // With isometric off, Y and Z each drive their own axis of DummyCubeScale, and X does not
    // touch them.
    W().tbScaleY->setValue(9);
    W().tbScaleZ->setValue(2);
    QCOMPARE(W().SceneViewer1->DummyCubeScale.y, 9.0f);
    QCOMPARE(W().SceneViewer1->DummyCubeScale.z, 2.0f);
    W().tbScaleX->setValue(6);
    QCOMPARE(W().tbScaleY->value(), 9);  // not coupled
    // Turning isometric on copies X's value, 6, into Y and Z and disables both along with their
    // labels. After that, X alone drives all three axes, as the value 11 shows.
    W().ckIsometric->setChecked(true);
    QCOMPARE(W().tbScaleY->value(), 6);
    QCOMPARE(W().tbScaleZ->value(), 6);
    QVERIFY(!W().tbScaleY->isEnabled());
    QVERIFY(!W().lblScaleZ->isEnabled());
    W().tbScaleX->setValue(11);
    const platform::TGLCoordinates& c = W().SceneViewer1->DummyCubeScale;
    QCOMPARE(c.x, 11.0f);
    QCOMPARE(c.y, 11.0f);
    QCOMPARE(c.z, 11.0f);
    // Scale changes never make "Apply" pending.
    QVERIFY(!W().btApply->isEnabled());
  }

  // Numbers are typed whole: the focus stays in the box while typing and goes
  // to the focus sink on Enter, with the entry pulled into range.
  void typedNumberThenEnter_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // the entry after Enter
    QTest::addColumn<int>("value");
    // The rows show the ranges: depth tops out at 25 (99 becomes 25), and the step count starts at
    // 3 (2 becomes 3). A seed keeps any value, negative ones too.
    QTest::newRow("depth 10") << "seDepth" << "10" << "10" << 10;
    QTest::newRow("depth above range") << "seDepth" << "99" << "25" << 25;
    QTest::newRow("step count below range") << "seStepCount" << "2" << "3" << 3;
    QTest::newRow("seed 1234") << "seSeed" << "1234" << "1234" << 1234;
    QTest::newRow("negative seed") << "seSeed" << "-77" << "-77" << -77;
  }
  void typedNumberThenEnter() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);
    auto* s = W().findChild<app::TSpinEdit*>(box);
    QVERIFY(s);
    s->Editor()->setFocus();
    s->Editor()->selectAll();
    // Each character goes to whichever widget holds the focus at that moment, so a focus move
    // partway through would send the later digits elsewhere and fail the text comparison.
    for (QChar c : typed) QTest::keyClicks(QApplication::focusWidget(), QString(c));  // wherever the focus is
    QCOMPARE(QApplication::focusWidget(), s->Editor());
    QCOMPARE(s->Text(), typed);
    QVERIFY(W().btApply->isEnabled());  // the change is pending at once
    // Return both pulls the entry into range and hands the focus back to the sink.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), W().DummyTrackbar);  // the arrows fly again
    QCOMPARE(s->Text(), shown);
    QCOMPARE(s->Value(), value);
  }

  void outOfRangeEntryIsPulledInOnFocusLoss_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    // An empty entry stays empty on screen, but its value becomes the minimum for depth (3) and 0
    // for the seed. A seed beyond 32 bits keeps its text, but its value becomes 0.
    QTest::newRow("depth above") << "seDepth" << "99" << "25" << 25;
    QTest::newRow("depth below") << "seDepth" << "-4" << "3" << 3;
    QTest::newRow("depth empty") << "seDepth" << "" << "" << 3;
    QTest::newRow("step count above") << "seStepCount" << "1000" << "100" << 100;
    QTest::newRow("seed any integer") << "seSeed" << "-123456789" << "-123456789" << -123456789;
    QTest::newRow("seed empty") << "seSeed" << "" << "" << 0;
    QTest::newRow("seed beyond 32 bits") << "seSeed" << "99999999999" << "99999999999" << 0;
  }
  void outOfRangeEntryIsPulledInOnFocusLoss() {
    QFETCH(QString, box);
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(int, value);
    auto* s = W().findChild<app::TSpinEdit*>(box);
    QVERIFY(s);
    {
      const QSignalBlocker quiet(s);  // as typed in one go, without the handler moving the focus
      s->Editor()->setFocus();
      s->SetText(entry);
    }
    // Moving the focus to another control is what makes the spin edit check its entry.
    W().tbRoughness->setFocus();
    QCOMPARE(s->Text(), shown);
    QCOMPARE(s->Value(), value);
  }

  void spinButtonsStepWithinRange() {
    auto* s = W().seDepth;
    s->SetValue(25);
    s->Editor()->setFocus();
    // At 25, the top of depth's range, Up stays at 25 while Down steps to 24. That step counts as
    // a pending change and enables "Apply".
    QTest::keyClick(s->Editor(), Qt::Key_Up);
    QCOMPARE(s->Value(), 25);
    s->Editor()->setFocus();
    QTest::keyClick(s->Editor(), Qt::Key_Down);
    QCOMPARE(s->Value(), 24);
    QVERIFY(W().btApply->isEnabled());
  }

  void accelerator_movesFocusToNamedControl() {
    // The first page is current from `init`, so Alt+T reaches "&Transparency:"'s slider. Alt+D
    // lands in the depth box's editor, not on the box itself.
    QTest::keyClick(W().windowHandle(), Qt::Key_T, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), W().tbTransparency);
    QTest::keyClick(W().windowHandle(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), W().seDepth->Editor());
  }

  // Alt and a letter reach one control: no two captions on a page (nor the
  // strip's buttons, always shown) share an accelerator.
  void noTwoCaptionsOfAPageShareAnAccelerator() {
    // `accelerator` returns the lowercased letter after the first single "&". A trailing "&" is
    // ignored, because the loop stops one character short of the end. For example, "Sea le&vel:"
    // gives 'v'.
    auto accelerator = [](const QString& text) {
      for (qsizetype k = 0; k + 1 < text.size(); ++k) {
        if (text[k] != '&') continue;
        if (text[k + 1] != '&') return text[k + 1].toLower();
        ++k;  // "&&" is a plain ampersand
      }
      return QChar();
    };
    // Labels, buttons and group titles all count as captions, and each accelerator found is
    // recorded in `seen` with its text, so a second use of a letter is reported beside the first.
    auto captionsOf = [&](QWidget* area, QMap<QChar, QString>& seen) {
      QStringList texts;
      for (QLabel* l : area->findChildren<QLabel*>()) texts << l->text();
      for (QAbstractButton* b : area->findChildren<QAbstractButton*>()) texts << b->text();
      for (QGroupBox* g : area->findChildren<QGroupBox*>()) texts << g->title();
      for (const QString& text : texts) {
        const QChar key = accelerator(text);
        if (key.isNull()) continue;
        QVERIFY2(!seen.contains(key), qPrintable(text + " and " + seen.value(key) + " share Alt+" + key));
        seen.insert(key, text);
      }
    };
    QMap<QChar, QString> strip;
    captionsOf(W().Panel1, strip);
    for (int page = 0; page < W().PageControl1->count(); ++page) {
      // Each page starts from a copy of the strip's letters, so every page is checked against the
      // strip but not against the other pages; two pages may reuse a letter.
      QMap<QChar, QString> seen = strip;
      captionsOf(W().PageControl1->widget(page), seen);
    }
    // As a spot check, Alt+V reaches the sea-level slider through "Sea le&vel:".
    QTest::keyClick(W().windowHandle(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), W().tbSeaLevel);
  }

  // "Apply" answers Ctrl+Return and F5, also while a number is being typed,
  // and its tooltip names both.
  void applyAnswersItsShortcuts() {
    // The shortcut is spelled in the platform's native text, so the check holds wherever
    // Ctrl+Return is written differently.
    QVERIFY2(W().btApply->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)),
             qPrintable(W().btApply->toolTip()));
    QVERIFY2(W().btApply->toolTip().contains(QStringLiteral("F5")), qPrintable(W().btApply->toolTip()));
    W().btApply->disconnect(&W());  // the build that follows is another test's
    const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_Return, QKeyCombination(Qt::Key_F5)};
    for (const QKeyCombination key : keys) {
      // The button is enabled by hand, since no control change is pending in this test.
      W().btApply->setEnabled(true);
      QSignalSpy clicks(W().btApply, &QPushButton::clicked);
      // The focus sits in the seed's editor, to show that the shortcuts work while a number is
      // being typed.
      W().seSeed->Editor()->setFocus();
      QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
      QTRY_COMPARE(clicks.count(), 1);  // after the button's press is shown
    }
    W().btApply->setEnabled(false);  // nothing pending: the keys do nothing
    QSignalSpy clicks(W().btApply, &QPushButton::clicked);
    QTest::keyClick(W().windowHandle(), Qt::Key_F5);
    // The wait gives any delayed click, such as the one `QTRY_COMPARE` waited for above, time to
    // arrive before the count is checked.
    QTest::qWait(300);
    QCOMPARE(clicks.count(), 0);
  }

  void panelSettingsAtDefaults() {
    const app::PanelSettings read = W().ReadPanelSettings();
    const app::PanelSettings defaults;
    for (const app::PanelControl& c : app::kPanelControls) {
      // Only rows that hold a number or a flag have a setting to compare. Both the settings read
      // from the fresh panel and default-constructed settings must give the table's default
      // position.
      if (!c.Number && !c.Flag) continue;
      QCOMPARE(app::SettingPosition(read, c), c.Default);
      QCOMPARE(app::SettingPosition(defaults, c), c.Default);
    }
  }

  void panelSettingsFollowTheControls() {
    // Each setter below hits a different kind of control. The negative seed and robustness show
    // that signs pass through, and quality 1 is the radio group's item index.
    W().seDepth->SetValue(9);
    W().seSeed->SetValue(-77);
    W().tbRobustness->setValue(-2);
    W().ckCyclic->setChecked(false);
    W().seStepCount->SetValue(42);
    W().tbSunHeight->setValue(10);
    W().ckTexture->setChecked(false);
    W().rgTextureQuality->SetItemIndex(1);
    W().tbSteep->setValue(30);
    const app::PanelSettings s = W().ReadPanelSettings();
    QCOMPARE(s.Depth, 9);
    QCOMPARE(s.Seed, -77);
    QCOMPARE(s.Robustness, -2);
    QCOMPARE(s.Cyclic, false);
    QCOMPARE(s.StepCount, 42);
    QCOMPARE(s.SunHeight, 10);
    QCOMPARE(s.LandCover, false);
    QCOMPARE(s.Quality, 1);
    QCOMPARE(s.Steep, 30);
  }
};

QTEST_MAIN(PanelTest)
#include "gui_panel_test.moc"
