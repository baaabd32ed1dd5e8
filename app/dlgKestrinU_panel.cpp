// The parameter panel of the main window: six pages of groups laid out side by
// side as the layout table says, their handlers, and the reading of the
// controls for the parameter copy.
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
#include <QShortcut>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/core/panel_controls.h"
#include "app/core/panel_layout.h"
#include "app/core/texture_file_names.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"

namespace {

constexpr int kGroupHeight = 92;
constexpr int kTrackBarHeight = 20;
constexpr int kCompactTrackBarHeight = 17;  // four rows in a group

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
QSlider* NewTrackBar(QWidget* parent, const app::PanelControl& control) {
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
  return t;
}

// A check box; its caption stands on the left unless captionRight.
QCheckBox* NewCheckBox(QWidget* parent, const app::PanelControl& control, std::string_view caption,
                       bool captionRight) {
  auto* c = new QCheckBox(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), parent);
  c->setObjectName(NameOf(control));
  c->setChecked(control.Default != 0);
  if (!captionRight) c->setLayoutDirection(Qt::RightToLeft);
  return c;
}

app::TSpinEdit* NewSpinEdit(QWidget* parent, const app::PanelControl& control) {
  auto* s = new app::TSpinEdit(control.Minimum, control.Maximum, control.Default, parent);
  s->setObjectName(NameOf(control));
  s->Editor()->setObjectName(NameOf(control) + QStringLiteral("Editor"));
  s->setFixedWidth(56);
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

// The object name of a control's caption label: "lbl" and the control's name
// without its kind prefix ("tbScaleY" -> "lblScaleY").
QString LabelNameOf(std::string_view control) {
  const bool prefixed = control.size() > 2 && control[0] >= 'a' && control[0] <= 'z' && control[2] >= 'A' &&
                        control[2] <= 'Z';
  return QStringLiteral("lbl") + Latin1(prefixed ? control.substr(2) : control);
}

// A right-aligned label whose accelerator moves the focus to buddy.
QLabel* NewLabel(QWidget* parent, std::string_view caption, QWidget* buddy, const QString& name = {}) {
  auto* l = new TFocusLabel(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setBuddy(buddy);
  if (!name.isEmpty()) l->setObjectName(name);
  return l;
}

QGroupBox* NewGroup(QWidget* page, std::string_view caption, std::string_view name = {}) {
  auto* g = new QGroupBox(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), page);
  g->setFixedHeight(kGroupHeight);
  g->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  if (!name.empty()) g->setObjectName(Latin1(name));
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

// The rows of a group's grid that a placement takes: its caption's and its control's.
int LastRowOf(const app::PanelPlacement& p) { return p.Place == app::CaptionPlace::Above ? p.Row + 1 : p.Row; }
int LastColumnOf(const app::PanelPlacement& p) { return p.Place == app::CaptionPlace::Left ? p.Column + 1 : p.Column; }

// Whether another control of p's group takes a cell of p's row.
bool SharesItsRow(const app::PanelPlacement& p) {
  for (const app::PanelPlacement& other : app::kPanelPlacements)
    if (other.Group == p.Group && other.Control != p.Control && other.Row <= p.Row && p.Row <= LastRowOf(other))
      return true;
  return false;
}

// A control of the table as its placement shows it, with its caption label
// where it has one.
QWidget* NewControl(QWidget* parent, const app::PanelControl& control, const app::PanelPlacement& place,
                    app::GroupRows rows) {
  switch (control.Kind) {
    case app::ControlKind::SpinBox:
      return NewSpinEdit(parent, control);
    case app::ControlKind::TrackBar: {
      QSlider* t = NewTrackBar(parent, control);
      if (rows == app::GroupRows::Compact) t->setFixedHeight(kCompactTrackBarHeight);
      return t;
    }
    case app::ControlKind::CheckBox:
      return NewCheckBox(parent, control, place.Caption, place.Place == app::CaptionPlace::OnBoxRight);
    case app::ControlKind::RadioGroup:
      break;
  }
  throw std::logic_error("A radio group stands as a box of its own: " + std::string(control.Name));
}

// A titled box of controls laid out on its grid as their placements say.
QGroupBox* NewControlBox(QWidget* page, const app::PanelGroup& group) {
  QGroupBox* box = NewGroup(page, group.Caption, group.Name);
  QGridLayout* grid = GridOf(box);
  if (group.Rows == app::GroupRows::Compact) grid->setVerticalSpacing(0);
  if (group.FillsRest) {
    box->setMaximumWidth(QWIDGETSIZE_MAX);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  int lastRow = 0, lastColumn = 0;
  for (const app::PanelPlacement& p : app::kPanelPlacements) {
    if (p.Group != group.Caption) continue;
    const app::PanelControl& control = app::FindPanelControl(p.Control);
    QWidget* w = NewControl(box, control, p, group.Rows);
    if (!p.Hint.empty()) w->setToolTip(Latin1(p.Hint));
    QLabel* label = nullptr;
    switch (p.Place) {
      case app::CaptionPlace::Left:
        label = NewLabel(box, p.Caption, w, LabelNameOf(p.Control));
        grid->addWidget(label, p.Row, p.Column);
        grid->addWidget(w, p.Row, p.Column + 1,
                        control.Kind == app::ControlKind::SpinBox ? Qt::AlignLeft : Qt::Alignment());
        break;
      case app::CaptionPlace::Above:
        label = NewLabel(box, p.Caption, w, LabelNameOf(p.Control));
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(label, p.Row, p.Column);
        grid->addWidget(w, p.Row + 1, p.Column);
        break;
      case app::CaptionPlace::OnBox:
      case app::CaptionPlace::OnBoxRight:
        if (SharesItsRow(p)) {
          grid->addWidget(w, p.Row, p.Column, Qt::AlignRight);
        } else {
          grid->addWidget(w, p.Row, p.Column, 1, -1, Qt::AlignLeft);
        }
        break;
      case app::CaptionPlace::None:
        throw std::logic_error("A control in a box needs a caption: " + std::string(p.Control));
    }
    if (label && !p.Hint.empty()) label->setToolTip(Latin1(p.Hint));
    lastRow = std::max(lastRow, LastRowOf(p));
    lastColumn = std::max(lastColumn, LastColumnOf(p));
  }
  for (const app::PanelButton& b : app::kPanelButtons) {
    if (b.Group != group.Caption) continue;
    auto* button = new QToolButton(box);
    button->setObjectName(Latin1(b.Name));
    button->setText(QString::fromUtf8(b.Caption.data(), static_cast<qsizetype>(b.Caption.size())));
    if (!b.Hint.empty()) button->setToolTip(Latin1(b.Hint));
    button->setFocusPolicy(Qt::NoFocus);  // the arrow keys keep flying the camera
    grid->addWidget(button, b.Row, b.Column, 1, b.ColumnSpan, Qt::AlignRight | Qt::AlignTop);
    lastRow = std::max(lastRow, b.Row);
    lastColumn = std::max(lastColumn, b.Column + b.ColumnSpan - 1);
  }
  if (group.Rows == app::GroupRows::FromTop) grid->setRowStretch(lastRow + 1, 1);
  if (group.FillsRest) grid->setColumnStretch(lastColumn, 1);
  return box;
}

// The radio group control that group names, titled with the group's caption.
app::TRadioGroup* NewRadioBox(QWidget* page, const app::PanelGroup& group) {
  const app::PanelControl& control = app::FindPanelControl(group.Name);
  const app::PanelPlacement& place = app::PlacementOf(group.Name);
  QStringList items;
  for (std::string_view item : place.Items) items << Latin1(item);
  auto* radio = new app::TRadioGroup(Latin1(group.Caption), items, page);
  radio->setObjectName(NameOf(control));
  radio->setFixedHeight(kGroupHeight);
  radio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  radio->SetItemIndex(control.Default);
  if (!place.Hint.empty()) radio->setToolTip(Latin1(place.Hint));
  return radio;
}

}  // namespace

void TdlgKestrin::BuildParameterPanel() {
  for (std::size_t index = 0; index < app::kPanelPageTitles.size(); ++index) {
    const auto which = static_cast<app::PanelPage>(index);
    QHBoxLayout* row = nullptr;
    QWidget* page = NewPage(PageControl1, which, row);
    bool filled = false;
    for (const app::PanelGroup& group : app::kPanelGroups) {
      if (group.Page != which) continue;
      QWidget* item = nullptr;
      switch (group.Kind) {
        case app::GroupKind::Box:
          item = NewControlBox(page, group);
          break;
        case app::GroupKind::RadioBox:
          item = NewRadioBox(page, group);
          break;
        case app::GroupKind::Own:
          item = NewOwnPanelItem(page, group);
          break;
      }
      row->addWidget(item, group.FillsRest ? 1 : 0);
      filled = filled || group.FillsRest;
    }
    // The space left over stays empty on the right.
    if (!filled) row->addStretch(1);
  }
  FindPanelWidgets();
  UpdateDependentControls();

  PageControl1->setCurrentIndex(0);
  QTabBar* tabs = PageControl1->tabBar();
  tabs->setAttribute(Qt::WA_Hover);
  auto* hotTrack = new THotTrackTabStyle;
  hotTrack->setParent(tabs);  // a widget does not own its style
  tabs->setStyle(hotTrack);

  auto* tips = new TValueTips(this);
  for (QSlider* t : PageControl1->findChildren<QSlider*>()) tips->Watch(t);
}

QWidget* TdlgKestrin::NewOwnPanelItem(QWidget* page, const app::PanelGroup& group) {
  if (group.Name == "grpDefaultTexture") {
    grpDefaultTexture = NewGroup(page, group.Caption, group.Name);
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
    return grpDefaultTexture;
  }
  if (group.Name == "mmCredits") {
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
    return mmCredits;
  }
  throw std::logic_error("The panel cannot make " + std::string(group.Name));
}

QWidget* TdlgKestrin::PanelWidget(std::string_view name) const {
  QWidget* w = PageControl1->findChild<QWidget*>(Latin1(name));
  if (!w) throw std::logic_error("The panel lacks its widget " + std::string(name));
  return w;
}

namespace {

// Sets member to the panel's widget of the same name and kind.
template <class Widget>
void Find(const TdlgKestrin& window, Widget*& member, std::string_view name) {
  member = dynamic_cast<Widget*>(window.PanelWidget(name));
  if (!member) throw std::logic_error("The panel's widget is of another kind: " + std::string(name));
}

}  // namespace

void TdlgKestrin::FindPanelWidgets() {
  // The members are named after their widgets.
#define ORVANTA_FIND(member) Find(*this, member, #member)
  ORVANTA_FIND(seDepth);
  ORVANTA_FIND(seSeed);
  ORVANTA_FIND(btSeeds);
  ORVANTA_FIND(tbRoughness);
  ORVANTA_FIND(tbAmplitude);
  ORVANTA_FIND(ckSea);
  ORVANTA_FIND(tbSeaLevel);
  ORVANTA_FIND(tbTransparency);
  ORVANTA_FIND(ckCyclic);
  ORVANTA_FIND(ckIsometric);
  ORVANTA_FIND(tbScaleX);
  ORVANTA_FIND(tbScaleY);
  ORVANTA_FIND(tbScaleZ);
  ORVANTA_FIND(tbIsland);
  ORVANTA_FIND(lblScaleY);
  ORVANTA_FIND(lblScaleZ);
  ORVANTA_FIND(ckSeaErosion);
  ORVANTA_FIND(tbBeachHeight);
  ORVANTA_FIND(ckRainErosion);
  ORVANTA_FIND(tbErosionRate);
  ORVANTA_FIND(tbDepositionRate);
  ORVANTA_FIND(ckLifeErosion);
  ORVANTA_FIND(tbRobustness);
  ORVANTA_FIND(ckStepped);
  ORVANTA_FIND(seStepCount);
  ORVANTA_FIND(tbRiverErosion);
  ORVANTA_FIND(tbErosionAge);
  ORVANTA_FIND(tbSlopeLimit);
  ORVANTA_FIND(ckLighting);
  ORVANTA_FIND(ckShadows);
  ORVANTA_FIND(tbSunHeight);
  ORVANTA_FIND(tbIntensity);
  ORVANTA_FIND(tbAmbient);
  ORVANTA_FIND(ckTexture);
  ORVANTA_FIND(tbTextureScale);
  ORVANTA_FIND(grpStrata);
  ORVANTA_FIND(tbSnow);
  ORVANTA_FIND(tbSteep);
  ORVANTA_FIND(rgTextureQuality);
  ORVANTA_FIND(grpRivers);
  ORVANTA_FIND(ckRivers);
  ORVANTA_FIND(tbRiverSize);
  ORVANTA_FIND(tbFocalLength);
  ORVANTA_FIND(tbDepthOfView);
  ORVANTA_FIND(ckFog);
  ORVANTA_FIND(tbFogStart);
  ORVANTA_FIND(ckMap);
  ORVANTA_FIND(TrackBar1);
  ORVANTA_FIND(TrackBar2);
  ORVANTA_FIND(TrackBar3);
  ORVANTA_FIND(TrackBar4);
#undef ORVANTA_FIND
}

void TdlgKestrin::UpdateDependentControls() {
  auto checked = [this](std::string_view checkBox) {
    return static_cast<const QCheckBox*>(PanelWidget(checkBox))->isChecked();
  };
  for (const app::PanelPlacement& p : app::kPanelPlacements) {
    if (p.EnabledBy.empty()) continue;
    const bool enabled = checked(p.EnabledBy) == p.EnabledWhenChecked;
    PanelWidget(p.Control)->setEnabled(enabled);
    if (auto* label = PageControl1->findChild<QLabel*>(LabelNameOf(p.Control))) label->setEnabled(enabled);
  }
  for (const app::PanelGroup& g : app::kPanelGroups)
    if (!g.ShownBy.empty()) PanelWidget(g.Name)->setVisible(checked(g.ShownBy) == g.ShownWhenChecked);
}

void TdlgKestrin::ConnectPanelHandlers() {
  // Handlers are connected after the default positions are set, so building the
  // panel runs none of them. Each runs guarded: no failure reaches the loop.
  for (const app::PanelPlacement& p : app::kPanelPlacements) {
    QWidget* w = PanelWidget(p.Control);
    const app::ChangeEffect effect = p.Effect;
    auto changed = [this, effect] { app::Guarded([this, effect] { OnControlChanged(effect); }); };
    if (auto* s = dynamic_cast<app::TSpinEdit*>(w)) {
      // While the user types, each keystroke only marks the change; the focus
      // goes to the sink when the editing ends, so numbers can be typed.
      connect(s, &app::TSpinEdit::Changed, this, [this, s, effect] {
        app::Guarded([this, s, effect] {
          if (s->IsEditing() && effect == app::ChangeEffect::Landscape) {
            MarkParametersChanged();
          } else if (!s->IsEditing()) {
            OnControlChanged(effect);
          }
        });
      });
      // A typed number is one step, made when its entry ends.
      connect(s, &app::TSpinEdit::EditingFinished, this, [this, s] {
        app::Guarded([this, s] {
          SpinEditFinished(s);
          RecordUserChange();
        });
      });
    } else if (auto* t = qobject_cast<QSlider*>(w)) {
      connect(t, &QSlider::valueChanged, this, changed);
      // A drag is one step, made when the slider is let go.
      connect(t, &QSlider::sliderReleased, this, [this] { app::Guarded([this] { RecordUserChange(); }); });
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      if (SomethingFollows(p.Control))
        connect(c, &QCheckBox::toggled, this, [this] { app::Guarded([this] { UpdateDependentControls(); }); });
      connect(c, &QCheckBox::toggled, this, changed);
    } else if (auto* r = dynamic_cast<app::TRadioGroup*>(w)) {
      connect(r->Items(), &QButtonGroup::idToggled, this, [changed](int, bool on) {
        if (on) changed();
      });
    }
  }
  connect(btDefaultTexture, &QToolButton::clicked, this,
          [this] { app::Guarded([this] { btDefaultTextureClick(); }); });
  connect(PageControl1, &QTabWidget::currentChanged, this,
          [this] { app::Guarded([this] { PageControl1Change(); }); });
  // M toggles the map wherever the focus is, but for a box being typed in.
  auto* mapKey = new QShortcut(QKeySequence(Qt::Key_M), this);
  mapKey->setObjectName(QStringLiteral("MapShortcut"));
  connect(mapKey, &QShortcut::activated, ckMap, &QCheckBox::toggle);
}

bool TdlgKestrin::SomethingFollows(std::string_view checkBox) {
  for (const app::PanelPlacement& p : app::kPanelPlacements)
    if (p.EnabledBy == checkBox) return true;
  for (const app::PanelGroup& g : app::kPanelGroups)
    if (g.ShownBy == checkBox) return true;
  return false;
}

void TdlgKestrin::OnControlChanged(app::ChangeEffect effect) {
  // A handler that moves other controls (Isometric, the coupled scales) runs
  // theirs inside its own: the user's one change is one step, made at the end.
  ++changeDepth_;
  try {
    TakeEffect(effect);
  } catch (...) {
    --changeDepth_;
    throw;
  }
  --changeDepth_;
  RecordUserChange();
}

void TdlgKestrin::TakeEffect(app::ChangeEffect effect) {
  switch (effect) {
    case app::ChangeEffect::Landscape:
      DummyTrackbar->setFocus();
      MarkParametersChanged();
      break;
    case app::ChangeEffect::TileScale:
      OnScaleChanged();
      break;
    case app::ChangeEffect::View:
      OnCameraChanged();
      break;
    case app::ChangeEffect::OverviewMap:
      ckMapClick();
      break;
    case app::ChangeEffect::Nothing:
      DummyTrackbar->setFocus();
      break;
  }
}

void TdlgKestrin::SpinEditFinished(const app::TSpinEdit* sender) {
  for (const app::TSpinEdit* s : PageControl1->findChildren<app::TSpinEdit*>())
    if (s != sender && s->IsEditing()) return;
  DummyTrackbar->setFocus();
}

void TdlgKestrin::MarkParametersChanged() {
  // "Apply" stays disabled while a build runs; the build's end decides. An
  // export leaves the landscape as it is, so the change waits for its end.
  if (Exporting) {
    applyPendingAfterExport_ = true;
  } else if (!Building) {
    btApply->setEnabled(true);
  }
  ScheduleLiveBuilds();
}

void TdlgKestrin::PageControl1Change() { DummyTrackbar->setFocus(); }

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
