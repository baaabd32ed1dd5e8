#include "app/dlgKestrinU.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <new>
#include <optional>
#include <stdexcept>

#include "app/core/build_turn.h"
#include "app/core/cancellation.h"
#include "app/core/landscape_build.h"
#include "app/dlgProgressU.h"
#include "app/error_report.h"
#include "app/key_state.h"
#include "app/picture_loader.h"
#include "app/strip_button.h"
#include "app/tick_count.h"
#include "landscape/interruption.h"
#include "landscape/memory_budget.h"
#include "platform/gl/scene_viewer.h"

TdlgKestrin* dlgKestrin = nullptr;

namespace {

// Window geometry: outer size and position, and the heights of the parameter
// panel and of the bottom strip.
constexpr int kOuterLeft = 308;
constexpr int kOuterTop = 157;
constexpr int kOuterWidth = 667;
constexpr int kOuterHeight = 540;
constexpr int kPanelHeight = 120;
constexpr int kStripHeight = 25;

// Said after the reason of a failed or refused build when a landscape was on
// screen before it.
constexpr const char* kLandscapeKeptNote = "The landscape on screen is kept.";

}  // namespace

TdlgKestrin::TdlgKestrin(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dlgKestrin"));
  TickCount = [] { return app::GetTickCount(); };
  KeyDown = [](int vk) { return app::GetAsyncKeyState(vk) != 0; };
  PickPictureFile = [this] {
    // The platform's picture dialog: every picture format the program can read.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
      patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QFileDialog::getOpenFileName(this, QString(), QString(),
                                        QStringLiteral("All pictures (%1)").arg(patterns.join(' ')));
  };
  BuildWindow();
  SetUpScene();
  app::Keyboard().SetFlightWindow(this);  // its keys fly the camera
  app::Guarded([this] { FormCreate(); });
}

TdlgKestrin::~TdlgKestrin() {
  app::Guarded([this] { FormDestroy(); });
  // The view reads the renderer, which is a member: let the view go first.
  delete SceneViewer1;
  SceneViewer1 = nullptr;
  if (dlgKestrin == this) dlgKestrin = nullptr;
}

void TdlgKestrin::BuildWindow() {
  setWindowTitle(QStringLiteral("Orvanta"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  // The outer size includes the frame, which is known only once the window is
  // shown (showEvent corrects the client size then).
  move(kOuterLeft, kOuterTop);
  resize(kOuterWidth, kOuterHeight);

  // The focus sink lies behind the view: created first, so everything else is
  // stacked above it.
  DummyTrackbar = new QSlider(Qt::Horizontal, this);
  DummyTrackbar->setObjectName(QStringLiteral("DummyTrackbar"));
  DummyTrackbar->setRange(0, 10);
  DummyTrackbar->setValue(0);
  DummyTrackbar->setTickInterval(1);
  DummyTrackbar->setGeometry(8, 8, 100, 20);

  SceneViewer1 = new platform::gl::TGLSceneViewer(this);
  SceneViewer1->setObjectName(QStringLiteral("SceneViewer1"));
  SceneViewer1->installEventFilter(this);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setFixedHeight(kPanelHeight);
  BuildParameterPanel();
  ConnectSeedGallery();

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(kStripHeight);
  lblDebug = new QLabel(Panel1);
  lblDebug->setObjectName(QStringLiteral("lblDebug"));
  btApply = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Apply"), Panel1);
  btApply->setObjectName(QStringLiteral("btApply"));
  btApply->setFixedSize(75, 25);
  btApply->setEnabled(false);
  app::GiveShortcuts(btApply, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::Key_F5)},
                     QStringLiteral("Build a new landscape from the settings"));
  auto* strip = new QHBoxLayout(Panel1);
  strip->setContentsMargins(8, 0, 4, 0);
  strip->addWidget(lblDebug, 1);
  AddHistoryButtons(strip);
  AddSettingsButtons(strip);
  AddExportButton(strip);
  AddLiveControls(strip);
  strip->addWidget(btApply, 0, Qt::AlignRight | Qt::AlignBottom);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(SceneViewer1, 1);
  column->addWidget(PageControl1);
  column->addWidget(Panel1);
  DummyTrackbar->lower();

  ConnectPanelHandlers();
  connect(btApply, &QPushButton::clicked, this, [this] { app::Guarded([this] { btApplyClick(); }); });

  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { app::Guarded([this] { Timer1Timer(); }); });
  Timer1.start();
  AsyncTimer1.SetInterval(1);
  AsyncTimer1.OnTimer = [this] { app::Guarded([this] { AsyncTimer1Timer(); }); };
}

void TdlgKestrin::FormCreate() {
  TerrainRenderer1.MaterialLibrary = &GLMaterialLibrary1;
  TerrainRenderer1.SetTileSize(app::kRendererTileSize);
}

void TdlgKestrin::FormActivate() {
  if (!Activated) {
    try {
      btApplyClick();
    } catch (...) {
      // A failed first build is not retried by every later activation.
      Activated = true;
      throw;
    }
    LastTick = TickCount();
  }
  Activated = true;
  OnCameraChanged();
  OnScaleChanged();
}

bool TdlgKestrin::FormClose() {
  if (Building || Exporting) {
    // The operation still uses the landscape: close once it has ended. An
    // export is stopped, leaving none of its files, as is a build when the
    // process is asked to stop by a signal.
    closeRequested_ = true;
    if (Exporting || landscape::InterruptionSignal() != 0) app::RequestCancel();
    return false;
  }
  SetViewActive(false);
  return true;
}

void TdlgKestrin::FormDestroy() {
  StopBuildsBesideView();
  Landscape.reset();
}

void TdlgKestrin::btApplyClick() {
  if (Building || Exporting) return;  // the landscape is in use; it must not be replaced now
  // Never two builds at once: the worker's stop at their next yield, and this
  // one holds the program's build turn until it has ended.
  StopBuildsBesideView();
  const app::BuildTurn turn;
  const app::PanelSettings settings = ReadPanelSettings();
  const app::KeptSettings kept = ReadKeptSettings();
  app::StandaloneLandscape build;
  try {
    // Refused before anything is freed: the landscape on screen stays. A
    // build that fits only in its place cannot keep it: it goes now, and a
    // failure leaves the view empty.
    if (EnsureBuildFits(settings, /*mayTakeItsPlace=*/true) == landscape::BuildRoom::OnlyInPlaceOfTheReplaced)
      FreeLandscape();
    app::PrepareLandscape(build.Landscape, build.Renderer, settings, &build.Classes,
                          [this] { return app::LoadPictureBitmap(DefaultTexturePath()); });
    // Cancelled, the landscape on screen and its map stay as they were.
    if (!BuildReplacement(build)) return;
  } catch (const app::OperationCancelled&) {
    throw;
  } catch (...) {
    ThrowCurrentBuildFailure(settings.Depth);
  }
  AdoptBuiltLandscape(build, kept, CameraOnAdoption::WhereTheBuildPlacesIt);
  DummyTrackbar->setFocus();  // the keys fly over the new landscape
}

landscape::BuildRoom TdlgKestrin::EnsureBuildFits(const app::PanelSettings& settings, bool mayTakeItsPlace) const {
  const std::optional<app::PanelSettings> current =
      mayTakeItsPlace && Landscape && BuiltSettings ? std::optional(BuiltSettings->Panel()) : std::nullopt;
  return app::EnsureBuildFitsInMemory(settings, /*shownInView=*/true, current ? &*current : nullptr);
}

void TdlgKestrin::ThrowCurrentBuildFailure(int depth) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ThrowBuildFailure(QString::fromStdString(landscape::NotEnoughMemoryMessage(depth)));
  } catch (...) {
    ThrowBuildFailure(app::CurrentExceptionMessage());
  }
}

void TdlgKestrin::ThrowBuildFailure(const QString& message) {
  RedrawView();
  btApply->setEnabled(true);  // "Apply" stays available to try again
  const QString said = Landscape ? message + QStringLiteral("\n") + QString::fromLatin1(kLandscapeKeptNote) : message;
  throw std::runtime_error(said.toStdString());
}

bool TdlgKestrin::BuildReplacement(app::StandaloneLandscape& build) {
  if (Building || Exporting) return false;
  Building = true;
  btApply->setEnabled(false);  // refused for the duration of the build
  UpdateExportButton();
  // "Cancel" in the progress dialog makes the engine's next yield throw.
  const app::CancellableSpan cancellable;
  bool built = false;
  LandscapeBeingBuilt = &build.Landscape;
  try {
    BeginOperation(QStringLiteral("Landscape generation"));
    // The images are loaded for every scheme: a missing image fails every build.
    build.Camera = app::BuildLandscape(build.Landscape, ImageFolders, app::ImageLoading::EveryBuild);
    built = true;
  } catch (const app::OperationCancelled&) {
    // The user stopped the build: not a failure, nothing to report. The
    // landscape on screen before stays.
  } catch (...) {
    EndOperation();
    throw;
  }
  EndOperation();
  btApply->setEnabled(!built);  // after a build no parameter change is pending
  return built;
}

void TdlgKestrin::AdoptBuiltLandscape(app::StandaloneLandscape& build, const app::KeptSettings& kept,
                                      CameraOnAdoption camera) {
  const int previousMapSize = Landscape ? Landscape->MapSize : 0;
  const platform::TVector3f previousPosition = SceneViewer1->Camera.Position;
  // The landscape replaced goes first, and with it its materials, whose names
  // the new ones take.
  FreeLandscape();
  Landscape = app::MoveIntoView(build, TerrainRenderer1);
  if (!ViewActive) TerrainRenderer1.SetHeightDataSource(nullptr);  // attached when the view is
  CoverClasses = std::move(build.Classes);
  BuiltSettings = kept;
  if (camera == CameraOnAdoption::OverTheSameMapPoint && previousMapSize > 0) {
    // The heading and the altitude over the ground kept: the next fly-over
    // step sets the height over the new ground.
    SceneViewer1->Camera.Position = app::SameMapPoint(previousPosition, previousMapSize, Landscape->MapSize);
  } else {
    CameraAltitude = build.Camera.Altitude;
    SceneViewer1->Camera.Position = build.Camera.Position;
  }
  UpdateExportButton();
  // Depth of view, fog and detail follow the new map's size at once, and the
  // overview map shows the new landscape.
  ApplyViewControls();
  UpdateMapPicture();
}

void TdlgKestrin::BeginOperation(const QString& task, bool viewStays) {
  // Nothing may draw or fly over the landscape while its maps change.
  if (!viewStays) SetViewActive(false);
  if (dlgProgress) {
    dlgProgress->lblTask->setText(task);
    dlgProgress->OnCancel = [] { app::RequestCancel(); };
    dlgProgress->ShowProgress();
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cursorSet_ = true;
}

void TdlgKestrin::EndOperation() {
  // The window is usable again and shows whatever landscape there is.
  if (dlgProgress) dlgProgress->close();
  if (cursorSet_) QApplication::restoreOverrideCursor();
  cursorSet_ = false;
  SetViewActive(true);
  Building = false;
  LandscapeBeingBuilt = nullptr;
  Exporting = false;
  UpdateExportButton();
  if (closeRequested_) {
    closeRequested_ = false;
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

void TdlgKestrin::FreeLandscape() {
  // Freeing the landscape detaches it from the renderer, which releases its
  // tiles; their texture materials and any earlier "Default" material then
  // have no users left and go.
  Landscape.reset();
  ClearMapPicture();
  GLMaterialLibrary1.DeleteUnusedMaterials();
  UpdateExportButton();
}

QString TdlgKestrin::DefaultTexturePath() const {
  const QString text = edDefaultTexture->text();
  if (text.contains('/')) return text;
  return QString::fromStdString(app::LocateFile(ImageFolders, text.toStdString()));
}

void TdlgKestrin::SetViewActive(bool active) {
  ViewActive = active;
  AsyncTimer1.SetEnabled(active);
  SceneViewer1->setEnabled(ViewActive);
  TerrainRenderer1.SetHeightDataSource(active ? Landscape.get() : nullptr);
  RedrawView();
}

void TdlgKestrin::btDefaultTextureClick() {
  const QString fileName = PickPictureFile ? PickPictureFile() : QString();
  if (fileName.isEmpty()) return;
  edDefaultTexture->setText(fileName);
  edDefaultTexture->setCursorPosition(0);
  RecordControlStep();
}

void TdlgKestrin::RedrawView() {
  if (!SceneViewer1) return;
  UpdateMapMarker();
  SceneViewer1->RequestFrame();
}

bool TdlgKestrin::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) app::Guarded([this] { FormActivate(); });
  return QWidget::event(event);
}

void TdlgKestrin::closeEvent(QCloseEvent* event) {
  bool accept = true;
  app::Guarded([&] { accept = FormClose(); });
  if (accept) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TdlgKestrin::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (outerSizeFixed_) return;
  outerSizeFixed_ = true;
  // Make the outer size, frame included, the window's intended one.
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
  move(kOuterLeft, kOuterTop);
}
