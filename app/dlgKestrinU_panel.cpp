// The parameter panel of the main window: six pages of groups laid out side by
// side, their handlers, and the reading of the controls for the parameter copy.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <stdexcept>
#include <string>
#include <string_view>

#include "app/core/panel_controls.h"
#include "app/core/texture_file_names.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"

namespace {

constexpr int kGroupHeight = 92;
constexpr int kTrackBarHeight = 20;

const char* const kCreditLines[] = {
    "Orvanta",
    "Random fractal landscapes",
    "to look at and to fly over.",
    "Heights by diamond-square,",
    "shaped by rain, life and the sea.",
    "Look around: drag the left button.",
    "Fly: arrows, Page Up, Page Down, Shift.",
};

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QString NameOf(const app::PanelControl& control) { return Latin1(control.Name); }

// A trackbar with ticks below, as its row in the control table says.
QSlider* NewTrackBar(QWidget* parent, const app::PanelControl& control, const char* hint = nullptr) {
  auto* t = new QSlider(Qt::Horizontal, parent);
  t->setObjectName(NameOf(control));
  t->setRange(control.Minimum, control.Maximum);
  t->setValue(control.Default);
  t->setTickPosition(QSlider::TicksBelow);
  t->setTickInterval(control.TickSpacing);
  t->setSingleStep(1);
  t->setPageStep(control.PageStep);
  t->setFixedHeight(kTrackBarHeight);
  t->setMinimumWidth(70);
  if (hint) t->setToolTip(QString::fromUtf8(hint));
  return t;
}

// A check box; its caption stands on the left unless captionRight.
QCheckBox* NewCheckBox(QWidget* parent, const app::PanelControl& control, const char* caption,
                       const char* hint = nullptr, bool captionRight = false) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
  c->setObjectName(NameOf(control));
  c->setChecked(control.Default != 0);
  if (!captionRight) c->setLayoutDirection(Qt::RightToLeft);
  if (hint) c->setToolTip(QString::fromUtf8(hint));
  return c;
}

app::TSpinEdit* NewSpinEdit(QWidget* parent, const app::PanelControl& control, const char* hint = nullptr) {
  auto* s = new app::TSpinEdit(control.Minimum, control.Maximum, control.Default, parent);
  s->setObjectName(NameOf(control));
  s->Editor()->setObjectName(NameOf(control) + QStringLiteral("Editor"));
  s->setFixedWidth(56);
  if (hint) s->setToolTip(QString::fromUtf8(hint));
  return s;
}

// A label whose accelerator only moves the focus to its buddy: a plain label
// would also click a button buddy (the "..." of the default texture, which
// opens the file dialog).
class TFocusLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Shortcut && buddy()) {
      if (buddy()->isEnabled()) buddy()->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    return QLabel::event(event);
  }
};

// Shows a trackbar's position as a tooltip while it is dragged or hovered; on
// hover a trackbar's hint, where it has one, follows on a second line.
class TValueTips : public QObject {
 public:
  using QObject::QObject;

  void Watch(QSlider* trackBar) {
    trackBar->installEventFilter(this);
    connect(trackBar, &QSlider::sliderMoved, this,
            [trackBar](int position) { QToolTip::showText(QCursor::pos(), QString::number(position), trackBar); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* trackBar = qobject_cast<QSlider*>(watched);
    if (trackBar && event->type() == QEvent::ToolTip) {
      QString tip = QString::number(trackBar->value());
      if (!trackBar->toolTip().isEmpty()) tip += '\n' + trackBar->toolTip();
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, trackBar);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Tabs that highlight under the mouse. The tab bar marks the tab under the
// mouse once it receives hover events; the application's style (Fusion) draws
// that tab like the others, so a light wash of the highlight colour goes over
// its shape, under its caption.
class THotTrackTabStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    const bool hot = (option->state & State_MouseOver) && (option->state & State_Enabled) &&
                     !(option->state & State_Selected);
    if (element != CE_TabBarTabShape || !hot) return;
    QColor wash = option->palette.color(QPalette::Highlight);
    wash.setAlpha(kWashAlpha);
    painter->fillRect(option->rect.adjusted(2, 2, -2, -1), wash);
  }

 private:
  static constexpr int kWashAlpha = 56;
};

// A right-aligned label whose accelerator moves the focus to buddy.
QLabel* NewLabel(QWidget* parent, const char* caption, QWidget* buddy, const char* name = nullptr) {
  auto* l = new TFocusLabel(QString::fromUtf8(caption), parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setBuddy(buddy);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

QGroupBox* NewGroup(QWidget* page, const char* caption, const char* name = nullptr) {
  auto* g = new QGroupBox(QString::fromUtf8(caption), page);
  g->setFixedHeight(kGroupHeight);
  g->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  if (name) g->setObjectName(QString::fromLatin1(name));
  return g;
}

QGridLayout* GridOf(QGroupBox* group) {
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(6, 2, 6, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  return grid;
}

// A page whose groups stand side by side from the left; pages are made in tab order.
QWidget* NewPage(QTabWidget* tabs, app::PanelPage which, QHBoxLayout*& row) {
  const QString caption = Latin1(app::kPanelPageTitles[static_cast<std::size_t>(which)]);
  auto* page = new QWidget(tabs);
  page->setObjectName(QStringLiteral("ts") + caption);
  row = new QHBoxLayout(page);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(2);
  row->setAlignment(Qt::AlignTop);
  tabs->addTab(page, caption);
  return page;
}

// Ends a page's row of groups: the space left over stays empty on the right.
void EndRow(QHBoxLayout* row) { row->addStretch(1); }

}  // namespace

void TdlgKestrin::BuildParameterPanel() {
  QHBoxLayout* row = nullptr;

  // --- Topography ---
  QWidget* page = NewPage(PageControl1, app::PanelPage::Topography, row);
  {
    QGroupBox* g = NewGroup(page, "Fractal parameters");
    QGridLayout* grid = GridOf(g);
    seDepth = NewSpinEdit(g, app::PanelControlNamed("seDepth"),
                          "Resolution of the height-field (parameter of the fractal algorithm)");
    seSeed = NewSpinEdit(g, app::PanelControlNamed("seSeed"),
                         "Seed of the random generator. Each seed produces a different landscape");
    tbRoughness = NewTrackBar(g, app::PanelControlNamed("tbRoughness"));
    tbAmplitude = NewTrackBar(g, app::PanelControlNamed("tbAmplitude"));
    grid->addWidget(NewLabel(g, "&Depth:", seDepth), 0, 0);
    grid->addWidget(seDepth, 0, 1);
    grid->addWidget(NewLabel(g, "&Seed:", seSeed), 1, 0);
    grid->addWidget(seSeed, 1, 1);
    grid->addWidget(NewLabel(g, "&Roughness:", tbRoughness), 0, 2);
    grid->addWidget(tbRoughness, 0, 3);
    grid->addWidget(NewLabel(g, "&Amplitude:", tbAmplitude), 1, 2);
    grid->addWidget(tbAmplitude, 1, 3);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Sea parameters");
    QGridLayout* grid = GridOf(g);
    ckSea = NewCheckBox(g, app::PanelControlNamed("ckSea"), "Sea sur&face",
                        "Every vertices below sea level are levelled up");
    tbSeaLevel = NewTrackBar(g, app::PanelControlNamed("tbSeaLevel"));
    tbTransparency = NewTrackBar(g, app::PanelControlNamed("tbTransparency"));
    grid->addWidget(ckSea, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "Sea &level:", tbSeaLevel), 1, 0);
    grid->addWidget(tbSeaLevel, 1, 1);
    grid->addWidget(NewLabel(g, "&Transparency:", tbTransparency), 2, 0);
    grid->addWidget(tbTransparency, 2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Tile parameters");
    QGridLayout* grid = GridOf(g);
    ckCyclic = NewCheckBox(g, app::PanelControlNamed("ckCyclic"), "&Cyclic", "The landscape wrap on itself endlessly");
    ckIsometric = NewCheckBox(g, app::PanelControlNamed("ckIsometric"), "&Isometric");
    tbScaleX = NewTrackBar(g, app::PanelControlNamed("tbScaleX"));
    tbScaleY = NewTrackBar(g, app::PanelControlNamed("tbScaleY"));
    tbScaleZ = NewTrackBar(g, app::PanelControlNamed("tbScaleZ"));
    lblScaleY = NewLabel(g, "Scale &Y:", tbScaleY, "lblScaleY");
    lblScaleZ = NewLabel(g, "Scale &Z:", tbScaleZ, "lblScaleZ");
    tbScaleY->setEnabled(false);
    tbScaleZ->setEnabled(false);
    lblScaleY->setEnabled(false);
    lblScaleZ->setEnabled(false);
    grid->addWidget(ckCyclic, 0, 0, Qt::AlignRight);
    grid->addWidget(ckIsometric, 1, 0, Qt::AlignRight);
    grid->addWidget(NewLabel(g, "Scale &X:", tbScaleX), 0, 1);
    grid->addWidget(tbScaleX, 0, 2);
    grid->addWidget(lblScaleY, 1, 1);
    grid->addWidget(tbScaleY, 1, 2);
    grid->addWidget(lblScaleZ, 2, 1);
    grid->addWidget(tbScaleZ, 2, 2);
    row->addWidget(g);
  }

  EndRow(row);

  // --- Erosion ---
  page = NewPage(PageControl1, app::PanelPage::Erosion, row);
  {
    QGroupBox* g = NewGroup(page, "Sea erosion");
    QGridLayout* grid = GridOf(g);
    ckSeaErosion = NewCheckBox(g, app::PanelControlNamed("ckSeaErosion"), "Enabled");
    tbBeachHeight = NewTrackBar(g, app::PanelControlNamed("tbBeachHeight"));
    grid->addWidget(ckSeaErosion, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "&Beach height:", tbBeachHeight), 1, 0);
    grid->addWidget(tbBeachHeight, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Rain erosion");
    QGridLayout* grid = GridOf(g);
    ckRainErosion = NewCheckBox(g, app::PanelControlNamed("ckRainErosion"), "Enabled");
    tbErosionRate = NewTrackBar(g, app::PanelControlNamed("tbErosionRate"));
    tbDepositionRate = NewTrackBar(g, app::PanelControlNamed("tbDepositionRate"));
    grid->addWidget(ckRainErosion, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "&Erosion rate:", tbErosionRate), 1, 0);
    grid->addWidget(tbErosionRate, 1, 1);
    grid->addWidget(NewLabel(g, "&Deposition rate:", tbDepositionRate), 2, 0);
    grid->addWidget(tbDepositionRate, 2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Life erosion");
    QGridLayout* grid = GridOf(g);
    ckLifeErosion = NewCheckBox(g, app::PanelControlNamed("ckLifeErosion"), "Enabled");
    tbRobustness = NewTrackBar(g, app::PanelControlNamed("tbRobustness"));
    QLabel* robustness = NewLabel(g, "&Robustness:", tbRobustness);
    robustness->setAlignment(Qt::AlignLeft | Qt::AlignBottom);  // stands above its trackbar
    grid->addWidget(ckLifeErosion, 0, 0, Qt::AlignLeft);
    grid->addWidget(robustness, 1, 0);
    grid->addWidget(tbRobustness, 2, 0);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Steps");
    g->setMaximumWidth(QWIDGETSIZE_MAX);
    g->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);  // fills the remaining width
    QGridLayout* grid = GridOf(g);
    ckStepped = NewCheckBox(g, app::PanelControlNamed("ckStepped"), "Enabled", "Build a stepped landscape", true);
    seStepCount = NewSpinEdit(g, app::PanelControlNamed("seStepCount"));
    grid->addWidget(ckStepped, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "Step c&ount:", seStepCount), 1, 0);
    grid->addWidget(seStepCount, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g, 1);
  }

  // --- Lighting ---
  page = NewPage(PageControl1, app::PanelPage::Lighting, row);
  {
    QGroupBox* g = NewGroup(page, "Shadows");
    QGridLayout* grid = GridOf(g);
    ckLighting = NewCheckBox(g, app::PanelControlNamed("ckLighting"), "Enabled");
    ckShadows = NewCheckBox(g, app::PanelControlNamed("ckShadows"), "Shado&ws");
    tbSunHeight = NewTrackBar(g, app::PanelControlNamed("tbSunHeight"));
    grid->addWidget(ckLighting, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(ckShadows, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "Sun &height:", tbSunHeight), 2, 0);
    grid->addWidget(tbSunHeight, 2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Light");
    QGridLayout* grid = GridOf(g);
    tbIntensity = NewTrackBar(g, app::PanelControlNamed("tbIntensity"));
    tbAmbient = NewTrackBar(g, app::PanelControlNamed("tbAmbient"));
    grid->addWidget(NewLabel(g, "&Intensity:", tbIntensity), 0, 0);
    grid->addWidget(tbIntensity, 0, 1);
    grid->addWidget(NewLabel(g, "&Ambient:", tbAmbient), 1, 0);
    grid->addWidget(tbAmbient, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }

  EndRow(row);

  // --- Texture ---
  page = NewPage(PageControl1, app::PanelPage::Texture, row);
  {
    QGroupBox* g = NewGroup(page, "Land-cover");
    QGridLayout* grid = GridOf(g);
    ckTexture = NewCheckBox(g, app::PanelControlNamed("ckTexture"), "Enabled",
                            "Compute a land-cover for each pixel according to its elevation and slope");
    tbTextureScale = NewTrackBar(g, app::PanelControlNamed("tbTextureScale"), "Resolution of the land-cover");
    grid->addWidget(ckTexture, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "S&cale:", tbTextureScale), 1, 0);
    grid->addWidget(tbTextureScale, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }
  {
    grpStrata = NewGroup(page, "Topography strata", "grpStrata");
    QGridLayout* grid = GridOf(grpStrata);
    tbSnow = NewTrackBar(grpStrata, app::PanelControlNamed("tbSnow"));
    tbSteep = NewTrackBar(grpStrata, app::PanelControlNamed("tbSteep"));
    grid->addWidget(NewLabel(grpStrata, "Sno&w altitude:", tbSnow), 0, 0);
    grid->addWidget(tbSnow, 0, 1);
    grid->addWidget(NewLabel(grpStrata, "St&eep slope:", tbSteep), 1, 0);
    grid->addWidget(tbSteep, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(grpStrata);
  }
  {
    const app::PanelControl& quality = app::PanelControlNamed("rgTextureQuality");
    QStringList items;
    for (std::string_view item : app::kLandCoverQualityNames) items << Latin1(item);
    rgTextureQuality = new app::TRadioGroup(QStringLiteral("Land-cover quality"), items, page);
    rgTextureQuality->setObjectName(NameOf(quality));
    rgTextureQuality->setFixedHeight(kGroupHeight);
    rgTextureQuality->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    rgTextureQuality->SetItemIndex(quality.Default);
    row->addWidget(rgTextureQuality);
  }
  {
    grpDefaultTexture = NewGroup(page, "Default texture", "grpDefaultTexture");
    QGridLayout* grid = GridOf(grpDefaultTexture);
    edDefaultTexture = new QLineEdit(QString::fromLatin1(app::kDefaultTextureFile), grpDefaultTexture);
    edDefaultTexture->setObjectName(QStringLiteral("edDefaultTexture"));
    edDefaultTexture->setReadOnly(true);
    edDefaultTexture->setFixedWidth(153);
    edDefaultTexture->setCursorPosition(0);  // the name's start in view
    edDefaultTexture->installEventFilter(this);  // a double click picks the file
    btDefaultTexture = new QToolButton(grpDefaultTexture);
    btDefaultTexture->setObjectName(QStringLiteral("btDefaultTexture"));
    btDefaultTexture->setText(QStringLiteral("..."));
    btDefaultTexture->setFixedSize(17, 17);
    QLabel* fileName = NewLabel(grpDefaultTexture, "&Filename:", btDefaultTexture);
    fileName->setAlignment(Qt::AlignLeft | Qt::AlignBottom);  // stands above the box
    grid->addWidget(fileName, 0, 0, 1, 2);
    grid->addWidget(edDefaultTexture, 1, 0);
    grid->addWidget(btDefaultTexture, 1, 1);
    grid->setRowStretch(2, 1);
    grpDefaultTexture->setVisible(false);
    row->addWidget(grpDefaultTexture);
  }

  EndRow(row);

  // --- View ---
  page = NewPage(PageControl1, app::PanelPage::View, row);
  {
    QGroupBox* g = NewGroup(page, "Camera");
    QGridLayout* grid = GridOf(g);
    tbFocalLength = NewTrackBar(g, app::PanelControlNamed("tbFocalLength"));
    tbDepthOfView = NewTrackBar(g, app::PanelControlNamed("tbDepthOfView"));
    grid->addWidget(NewLabel(g, "Focal &length:", tbFocalLength), 0, 0);
    grid->addWidget(tbFocalLength, 0, 1);
    grid->addWidget(NewLabel(g, "Depth of &view:", tbDepthOfView), 1, 0);
    grid->addWidget(tbDepthOfView, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Fog");
    QGridLayout* grid = GridOf(g);
    ckFog = NewCheckBox(g, app::PanelControlNamed("ckFog"), "Enabled");
    tbFogStart = NewTrackBar(g, app::PanelControlNamed("tbFogStart"));
    grid->addWidget(ckFog, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "&Start:", tbFogStart), 1, 0);
    grid->addWidget(tbFogStart, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }

  EndRow(row);

  // --- Credits ---
  page = NewPage(PageControl1, app::PanelPage::Credits, row);
  {
    mmCredits = new QPlainTextEdit(page);
    mmCredits->setObjectName(QStringLiteral("mmCredits"));
    mmCredits->setReadOnly(true);
    mmCredits->setFixedWidth(265);
    mmCredits->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Seven lines of the window's font fill the page's height exactly: no margin
    // above or below, and no scroll bar that would take the room of the last.
    mmCredits->document()->setDocumentMargin(0);
    mmCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList lines;
    for (const char* line : kCreditLines) lines << QString::fromUtf8(line);
    mmCredits->setPlainText(lines.join('\n'));
    row->addWidget(mmCredits);

    QGroupBox* g = NewGroup(page, "Miscellaneous");
    QGridLayout* grid = GridOf(g);
    grid->setVerticalSpacing(0);
    const char* hint = "Reserved for a future effect; it changes nothing yet";
    TrackBar2 = NewTrackBar(g, app::PanelControlNamed("TrackBar2"), hint);
    TrackBar1 = NewTrackBar(g, app::PanelControlNamed("TrackBar1"), hint);
    TrackBar3 = NewTrackBar(g, app::PanelControlNamed("TrackBar3"), hint);
    TrackBar4 = NewTrackBar(g, app::PanelControlNamed("TrackBar4"), hint);
    int r = 0;
    for (auto [caption, bar] : {std::pair{"Effect 1:", TrackBar2}, std::pair{"Effect 2:", TrackBar1},
                                std::pair{"Effect 3:", TrackBar3}, std::pair{"Effect 4:", TrackBar4}}) {
      bar->setFixedHeight(17);
      QLabel* label = NewLabel(g, caption, bar);
      label->setToolTip(QString::fromUtf8(hint));
      grid->addWidget(label, r, 0);
      grid->addWidget(bar, r, 1);
      ++r;
    }
    row->addWidget(g);
  }
  EndRow(row);
  PageControl1->setCurrentIndex(0);
  QTabBar* tabs = PageControl1->tabBar();
  tabs->setAttribute(Qt::WA_Hover);
  auto* hotTrack = new THotTrackTabStyle;
  hotTrack->setParent(tabs);  // a widget does not own its style
  tabs->setStyle(hotTrack);

  auto* tips = new TValueTips(this);
  for (QSlider* t : PageControl1->findChildren<QSlider*>()) tips->Watch(t);
}

void TdlgKestrin::ConnectPanelHandlers() {
  // Handlers are connected after the default positions are set, so building the
  // panel runs none of them. Each runs guarded: no failure reaches the loop.
  auto guard = [this](void (TdlgKestrin::*handler)()) {
    return [this, handler] { app::Guarded([this, handler] { (this->*handler)(); }); };
  };
  for (app::TSpinEdit* s : {seDepth, seSeed, seStepCount}) {
    // While the user types, each keystroke only marks the change; the focus
    // goes to the sink when the editing ends, so numbers can be typed.
    connect(s, &app::TSpinEdit::Changed, this, [this, s] {
      app::Guarded([this, s] {
        if (s->IsEditing()) {
          MarkParametersChanged();
        } else {
          OnTopographyChanged();
        }
      });
    });
    connect(s, &app::TSpinEdit::EditingFinished, this,
            [this, s] { app::Guarded([this, s] { SpinEditFinished(s); }); });
  }
  for (QSlider* t : {tbRoughness, tbAmplitude, tbSeaLevel, tbTransparency, tbBeachHeight, tbErosionRate,
                     tbDepositionRate, tbRobustness})
    connect(t, &QSlider::valueChanged, this, guard(&TdlgKestrin::OnTopographyChanged));
  for (QCheckBox* c : {ckSea, ckCyclic, ckSeaErosion, ckRainErosion, ckLifeErosion, ckStepped})
    connect(c, &QCheckBox::toggled, this, guard(&TdlgKestrin::OnTopographyChanged));
  connect(ckIsometric, &QCheckBox::toggled, this, guard(&TdlgKestrin::ckIsometricClick));
  for (QSlider* t : {tbScaleX, tbScaleY, tbScaleZ})
    connect(t, &QSlider::valueChanged, this, guard(&TdlgKestrin::OnScaleChanged));

  for (QCheckBox* c : {ckLighting, ckShadows, ckTexture})
    connect(c, &QCheckBox::toggled, this, guard(&TdlgKestrin::OnLightChanged));
  for (QSlider* t : {tbSunHeight, tbIntensity, tbAmbient, tbTextureScale, tbSnow, tbSteep})
    connect(t, &QSlider::valueChanged, this, guard(&TdlgKestrin::OnLightChanged));
  connect(rgTextureQuality->Items(), &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) app::Guarded([this] { OnLightChanged(); });
  });
  connect(btDefaultTexture, &QToolButton::clicked, this, guard(&TdlgKestrin::btDefaultTextureClick));

  for (QSlider* t : {tbFocalLength, tbDepthOfView, tbFogStart})
    connect(t, &QSlider::valueChanged, this, guard(&TdlgKestrin::OnCameraChanged));
  connect(ckFog, &QCheckBox::toggled, this, guard(&TdlgKestrin::OnCameraChanged));

  for (QSlider* t : {TrackBar1, TrackBar2, TrackBar3, TrackBar4})
    connect(t, &QSlider::valueChanged, this, guard(&TdlgKestrin::TrackBar2Change));
  connect(PageControl1, &QTabWidget::currentChanged, this, guard(&TdlgKestrin::PageControl1Change));
}

void TdlgKestrin::OnTopographyChanged() {
  DummyTrackbar->setFocus();
  MarkParametersChanged();
}

void TdlgKestrin::SpinEditFinished(const app::TSpinEdit* sender) {
  for (const app::TSpinEdit* s : {seDepth, seSeed, seStepCount})
    if (s != sender && s->IsEditing()) return;
  DummyTrackbar->setFocus();
}

void TdlgKestrin::OnLightChanged() {
  DummyTrackbar->setFocus();
  MarkParametersChanged();
  const bool landCover = ckTexture->isChecked();
  grpStrata->setVisible(landCover);
  rgTextureQuality->setVisible(landCover);
  grpDefaultTexture->setVisible(!landCover);
}

void TdlgKestrin::MarkParametersChanged() {
  // "Apply" stays disabled while a build runs; the build's end decides. An
  // export leaves the landscape as it is, so the change waits for its end.
  if (Exporting) {
    applyPendingAfterExport_ = true;
  } else if (!Building) {
    btApply->setEnabled(true);
  }
}

void TdlgKestrin::ckIsometricClick() {
  const bool isometric = ckIsometric->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{tbScaleY, tbScaleZ, lblScaleY, lblScaleZ})
    w->setEnabled(!isometric);
  if (isometric) {
    tbScaleY->setValue(tbScaleX->value());
    tbScaleZ->setValue(tbScaleX->value());
  }
}

void TdlgKestrin::PageControl1Change() { DummyTrackbar->setFocus(); }

void TdlgKestrin::TrackBar2Change() { DummyTrackbar->setFocus(); }

app::PanelSettings TdlgKestrin::ReadPanelSettings() const {
  app::PanelSettings settings;
  for (const app::PanelControl& control : app::kPanelControls)
    if (control.Number || control.Flag) app::SetSettingPosition(settings, control, ControlPosition(control));
  return settings;
}

int TdlgKestrin::ControlPosition(const app::PanelControl& control) const {
  const QWidget* w = PageControl1->findChild<const QWidget*>(NameOf(control));
  if (const auto* spin = dynamic_cast<const app::TSpinEdit*>(w)) return spin->Value();
  if (const auto* slider = qobject_cast<const QSlider*>(w)) return slider->value();
  if (const auto* check = qobject_cast<const QCheckBox*>(w)) return check->isChecked() ? 1 : 0;
  if (const auto* radio = dynamic_cast<const app::TRadioGroup*>(w)) return radio->ItemIndex();
  throw std::logic_error("The panel lacks its control " + std::string(control.Name));
}

void TdlgKestrin::SetControlPosition(const app::PanelControl& control, int position) {
  QWidget* w = PageControl1->findChild<QWidget*>(NameOf(control));
  if (auto* spin = dynamic_cast<app::TSpinEdit*>(w)) {
    spin->SetValue(position);
  } else if (auto* slider = qobject_cast<QSlider*>(w)) {
    slider->setValue(position);
  } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
    check->setChecked(position != 0);
  } else if (auto* radio = dynamic_cast<app::TRadioGroup*>(w)) {
    radio->SetItemIndex(position);
  } else {
    throw std::logic_error("The panel lacks its control " + std::string(control.Name));
  }
}
