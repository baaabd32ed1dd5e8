// The parameter panel of the main window: six pages of groups laid out side by
// side, their handlers, and the reading of the controls for the parameter copy.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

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

// A trackbar with ticks below, one tick per tickSpacing steps.
QSlider* NewTrackBar(QWidget* parent, const char* name, int min, int max, int position, int tickSpacing = 1,
                     const char* hint = nullptr) {
  auto* t = new QSlider(Qt::Horizontal, parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setRange(min, max);
  t->setValue(position);
  t->setTickPosition(QSlider::TicksBelow);
  t->setTickInterval(tickSpacing);
  t->setSingleStep(1);
  t->setFixedHeight(kTrackBarHeight);
  t->setMinimumWidth(70);
  if (hint) t->setToolTip(QString::fromUtf8(hint));
  return t;
}

// A check box; its caption stands on the left unless captionRight.
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, bool checked,
                       const char* hint = nullptr, bool captionRight = false) {
  auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(checked);
  if (!captionRight) c->setLayoutDirection(Qt::RightToLeft);
  if (hint) c->setToolTip(QString::fromUtf8(hint));
  return c;
}

app::TSpinEdit* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value,
                            const char* hint = nullptr) {
  auto* s = new app::TSpinEdit(min, max, value, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->Editor()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Editor"));
  s->setFixedWidth(56);
  if (hint) s->setToolTip(QString::fromUtf8(hint));
  return s;
}

// A right-aligned label whose accelerator moves the focus to buddy.
QLabel* NewLabel(QWidget* parent, const char* caption, QWidget* buddy, const char* name = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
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

// A page whose groups stand side by side from the left.
QWidget* NewPage(QTabWidget* tabs, const char* title, QHBoxLayout*& row) {
  auto* page = new QWidget(tabs);
  page->setObjectName(QStringLiteral("ts") + QString::fromLatin1(title));
  row = new QHBoxLayout(page);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(2);
  row->setAlignment(Qt::AlignTop);
  tabs->addTab(page, QString::fromUtf8(title));
  return page;
}

// Ends a page's row of groups: the space left over stays empty on the right.
void EndRow(QHBoxLayout* row) { row->addStretch(1); }

}  // namespace

void TdlgKestrin::BuildParameterPanel() {
  QHBoxLayout* row = nullptr;

  // --- Topography ---
  QWidget* page = NewPage(PageControl1, "Topography", row);
  {
    QGroupBox* g = NewGroup(page, "Fractal parameters");
    QGridLayout* grid = GridOf(g);
    seDepth = NewSpinEdit(g, "seDepth", 3, 25, 7, "Resolution of the height-field (parameter of the fractal algorithm)");
    seSeed = NewSpinEdit(g, "seSeed", 0, 0, 4, "Seed of the random generator. Each seed produces a different landscape");
    tbRoughness = NewTrackBar(g, "tbRoughness", 0, 10, 4);
    tbAmplitude = NewTrackBar(g, "tbAmplitude", 1, 200, 60, 10);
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
    ckSea = NewCheckBox(g, "ckSea", "Sea sur&face", true, "Every vertices below sea level are levelled up");
    tbSeaLevel = NewTrackBar(g, "tbSeaLevel", 0, 10, 3);
    tbTransparency = NewTrackBar(g, "tbTransparency", 0, 10, 5);
    grid->addWidget(ckSea, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "&Sea level:", tbSeaLevel), 1, 0);
    grid->addWidget(tbSeaLevel, 1, 1);
    grid->addWidget(NewLabel(g, "&Transparency:", tbTransparency), 2, 0);
    grid->addWidget(tbTransparency, 2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Tile parameters");
    QGridLayout* grid = GridOf(g);
    ckCyclic = NewCheckBox(g, "ckCyclic", "&Cyclic", true, "The landscape wrap on itself endlessly");
    ckIsometric = NewCheckBox(g, "ckIsometric", "&Isometric", true);
    tbScaleX = NewTrackBar(g, "tbScaleX", 1, 20, 4);
    tbScaleY = NewTrackBar(g, "tbScaleY", 1, 20, 4);
    tbScaleZ = NewTrackBar(g, "tbScaleZ", 1, 20, 4);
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
  page = NewPage(PageControl1, "Erosion", row);
  {
    QGroupBox* g = NewGroup(page, "Sea erosion");
    QGridLayout* grid = GridOf(g);
    ckSeaErosion = NewCheckBox(g, "ckSeaErosion", "Enabled", true);
    tbBeachHeight = NewTrackBar(g, "tbBeachHeight", 1, 10, 2);
    grid->addWidget(ckSeaErosion, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "&Beach height:", tbBeachHeight), 1, 0);
    grid->addWidget(tbBeachHeight, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Rain erosion");
    QGridLayout* grid = GridOf(g);
    ckRainErosion = NewCheckBox(g, "ckRainErosion", "Enabled", true);
    tbErosionRate = NewTrackBar(g, "tbErosionRate", 0, 10, 2);
    tbDepositionRate = NewTrackBar(g, "tbDepositionRate", 0, 10, 2);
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
    ckLifeErosion = NewCheckBox(g, "ckLifeErosion", "Enabled", true);
    tbRobustness = NewTrackBar(g, "tbRobustness", -2, 5, 0);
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
    ckStepped = NewCheckBox(g, "ckStepped", "Enabled", false, "Build a stepped landscape", true);
    seStepCount = NewSpinEdit(g, "seStepCount", 3, 100, 10);
    grid->addWidget(ckStepped, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "Step c&ount:", seStepCount), 1, 0);
    grid->addWidget(seStepCount, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g, 1);
  }

  // --- Lighting ---
  page = NewPage(PageControl1, "Lighting", row);
  {
    QGroupBox* g = NewGroup(page, "Shadows");
    QGridLayout* grid = GridOf(g);
    ckLighting = NewCheckBox(g, "ckLighting", "Enabled", true);
    ckShadows = NewCheckBox(g, "ckShadows", "Shado&ws", true);
    tbSunHeight = NewTrackBar(g, "tbSunHeight", 0, 10, 3);
    grid->addWidget(ckLighting, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(ckShadows, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "Sun &height:", tbSunHeight), 2, 0);
    grid->addWidget(tbSunHeight, 2, 1);
    row->addWidget(g);
  }
  {
    QGroupBox* g = NewGroup(page, "Light");
    QGridLayout* grid = GridOf(g);
    tbIntensity = NewTrackBar(g, "tbIntensity", 0, 10, 10);
    tbAmbient = NewTrackBar(g, "tbAmbient", 0, 10, 5);
    grid->addWidget(NewLabel(g, "&Intensity:", tbIntensity), 0, 0);
    grid->addWidget(tbIntensity, 0, 1);
    grid->addWidget(NewLabel(g, "&Ambient:", tbAmbient), 1, 0);
    grid->addWidget(tbAmbient, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }

  EndRow(row);

  // --- Texture ---
  page = NewPage(PageControl1, "Texture", row);
  {
    QGroupBox* g = NewGroup(page, "Land-cover");
    QGridLayout* grid = GridOf(g);
    ckTexture = NewCheckBox(g, "ckTexture", "Enabled", true,
                            "Compute a land-cover for each pixel according to its elevation and slope");
    tbTextureScale = NewTrackBar(g, "tbTextureScale", 0, 4, 2, 1, "Resolution of the land-cover");
    tbTextureScale->setPageStep(1);
    grid->addWidget(ckTexture, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "S&cale:", tbTextureScale), 1, 0);
    grid->addWidget(tbTextureScale, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }
  {
    grpStrata = NewGroup(page, "Topography strata", "grpStrata");
    QGridLayout* grid = GridOf(grpStrata);
    tbSnow = NewTrackBar(grpStrata, "tbSnow", 0, 10, 9);
    tbSteep = NewTrackBar(grpStrata, "tbSteep", 0, 90, 55, 5);
    grid->addWidget(NewLabel(grpStrata, "Sno&w altitude:", tbSnow), 0, 0);
    grid->addWidget(tbSnow, 0, 1);
    grid->addWidget(NewLabel(grpStrata, "St&eep slope:", tbSteep), 1, 0);
    grid->addWidget(tbSteep, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(grpStrata);
  }
  {
    rgTextureQuality = new app::TRadioGroup(QStringLiteral("Land-cover quality"),
                                            {QStringLiteral("Basic"), QStringLiteral("Flashy"),
                                             QStringLiteral("Slopes"), QStringLiteral("Realistic")},
                                            page);
    rgTextureQuality->setObjectName(QStringLiteral("rgTextureQuality"));
    rgTextureQuality->setFixedHeight(kGroupHeight);
    rgTextureQuality->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    rgTextureQuality->SetItemIndex(3);
    row->addWidget(rgTextureQuality);
  }
  {
    grpDefaultTexture = NewGroup(page, "Default texture", "grpDefaultTexture");
    QGridLayout* grid = GridOf(grpDefaultTexture);
    edDefaultTexture = new QLineEdit(QStringLiteral("nature073-Terre+Herbe.jpg"), grpDefaultTexture);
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
  page = NewPage(PageControl1, "View", row);
  {
    QGroupBox* g = NewGroup(page, "Camera");
    QGridLayout* grid = GridOf(g);
    tbFocalLength = NewTrackBar(g, "tbFocalLength", 20, 100, 50, 10);
    tbDepthOfView = NewTrackBar(g, "tbDepthOfView", 1, 30, 15, 5);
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
    ckFog = NewCheckBox(g, "ckFog", "Enabled", true);
    tbFogStart = NewTrackBar(g, "tbFogStart", 1, 10, 5);
    grid->addWidget(ckFog, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(NewLabel(g, "&Start:", tbFogStart), 1, 0);
    grid->addWidget(tbFogStart, 1, 1);
    grid->setRowStretch(2, 1);
    row->addWidget(g);
  }

  EndRow(row);

  // --- Credits ---
  page = NewPage(PageControl1, "Credits", row);
  {
    mmCredits = new QPlainTextEdit(page);
    mmCredits->setObjectName(QStringLiteral("mmCredits"));
    mmCredits->setReadOnly(true);
    mmCredits->setFixedWidth(265);
    mmCredits->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmCredits->document()->setDocumentMargin(1);
    QStringList lines;
    for (const char* line : kCreditLines) lines << QString::fromUtf8(line);
    mmCredits->setPlainText(lines.join('\n'));
    row->addWidget(mmCredits);

    QGroupBox* g = NewGroup(page, "Miscellaneous");
    QGridLayout* grid = GridOf(g);
    grid->setVerticalSpacing(0);
    const char* hint = "Reserved for a future effect; it changes nothing yet";
    TrackBar2 = NewTrackBar(g, "TrackBar2", 20, 100, 50, 10, hint);
    TrackBar1 = NewTrackBar(g, "TrackBar1", 1, 30, 15, 5, hint);
    TrackBar3 = NewTrackBar(g, "TrackBar3", 20, 100, 50, 10, hint);
    TrackBar4 = NewTrackBar(g, "TrackBar4", 1, 30, 15, 5, hint);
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
}

void TdlgKestrin::ConnectPanelHandlers() {
  // Handlers are connected after the designed values are set, so building the
  // panel runs none of them. Each runs guarded: no failure reaches the loop.
  auto guard = [this](void (TdlgKestrin::*handler)()) {
    return [this, handler] { app::Guarded([this, handler] { (this->*handler)(); }); };
  };
  for (app::TSpinEdit* s : {seDepth, seSeed, seStepCount})
    connect(s, &app::TSpinEdit::Changed, this, guard(&TdlgKestrin::OnTopographyChanged));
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

void TdlgKestrin::OnLightChanged() {
  DummyTrackbar->setFocus();
  MarkParametersChanged();
  const bool landCover = ckTexture->isChecked();
  grpStrata->setVisible(landCover);
  rgTextureQuality->setVisible(landCover);
  grpDefaultTexture->setVisible(!landCover);
}

void TdlgKestrin::MarkParametersChanged() {
  // "Apply" stays disabled while a build runs; a failed build leaves it enabled.
  if (Building) {
    changedDuringBuild_ = true;
  } else {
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
  app::PanelSettings s;
  s.Depth = seDepth->Value();
  s.Seed = seSeed->Value();
  s.Roughness = tbRoughness->value();
  s.Amplitude = tbAmplitude->value();
  s.Sea = ckSea->isChecked();
  s.SeaLevel = tbSeaLevel->value();
  s.Transparency = tbTransparency->value();
  s.Cyclic = ckCyclic->isChecked();
  s.SeaErosion = ckSeaErosion->isChecked();
  s.BeachHeight = tbBeachHeight->value();
  s.RainErosion = ckRainErosion->isChecked();
  s.ErosionRate = tbErosionRate->value();
  s.DepositionRate = tbDepositionRate->value();
  s.LifeErosion = ckLifeErosion->isChecked();
  s.Robustness = tbRobustness->value();
  s.Stepped = ckStepped->isChecked();
  s.StepCount = seStepCount->Value();
  s.Lighting = ckLighting->isChecked();
  s.Shadows = ckShadows->isChecked();
  s.SunHeight = tbSunHeight->value();
  s.Ambient = tbAmbient->value();
  s.LandCover = ckTexture->isChecked();
  s.TextureScale = tbTextureScale->value();
  s.Snow = tbSnow->value();
  s.Steep = tbSteep->value();
  s.Quality = rgTextureQuality->ItemIndex();
  return s;
}
