// The main window's builds beside the view: a landscape built on the build
// worker while the view keeps drawing and flying over the current one, which
// it replaces once it is done; and "Live", which starts such builds as the
// landscape controls change: a preview at the preview depth at the first
// change after a rest and 100 ms after the last of the changes that follow it
// closely, the full depth once the controls have rested for a second.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <utility>

#include "app/core/cancellation.h"
#include "app/core/preview_build.h"
#include "app/core/view_settings.h"
#include "app/dlgKestrinU.h"
#include "app/error_report.h"
#include "platform/gl/scene_viewer.h"

namespace {

// From the last of changes that follow each other closely to the preview
// build's start.
constexpr int kLivePreviewDelayMs = 100;
// From the last change to the full-depth build's start: the controls rest.
constexpr int kLiveRestMs = 1000;
// How often the bar of the build beside the view follows its progress.
constexpr int kBesideProgressIntervalMs = 50;
constexpr int kBesideBarHeight = 4;
constexpr int kBesideBarWidth = 80;

}  // namespace

void TdlgKestrin::AddLiveControls(QHBoxLayout* strip) {
  pbBesideBuild = new QProgressBar(Panel1);
  pbBesideBuild->setObjectName(QStringLiteral("pbBesideBuild"));
  pbBesideBuild->setRange(0, 100);
  pbBesideBuild->setTextVisible(false);
  pbBesideBuild->setFixedSize(kBesideBarWidth, kBesideBarHeight);
  pbBesideBuild->setToolTip(QStringLiteral("A landscape is being built beside the view"));
  pbBesideBuild->hide();
  strip->addWidget(pbBesideBuild, 0, Qt::AlignVCenter);
  ckLive = new QCheckBox(QStringLiteral("&Live"), Panel1);
  ckLive->setObjectName(QStringLiteral("ckLive"));
  ckLive->setToolTip(
      QStringLiteral("Build the landscape as the controls change (Alt+L): a preview at once, the full depth once "
                     "they rest"));
  ckLive->setFocusPolicy(Qt::NoFocus);  // the arrow keys keep flying the camera
  strip->addWidget(ckLive, 0, Qt::AlignVCenter);
  connect(ckLive, &QCheckBox::toggled, this, [this] { app::Guarded([this] { ckLiveClick(); }); });

  livePreviewTimer_.setSingleShot(true);
  liveFullTimer_.setSingleShot(true);
  connect(&livePreviewTimer_, &QTimer::timeout, this, [this] {
    if (!std::exchange(livePreviewPending_, false)) return;
    app::Guarded([this] { BuildBesideView(app::PreviewOf(ReadPanelSettings())); });
  });
  connect(&liveFullTimer_, &QTimer::timeout, this, [this] { app::Guarded([this] { BuildFullDepthBesideView(); }); });
  // Undo and redo set the controls as a change of them does: with "Live", the
  // landscape follows.
  connect(this, &TdlgKestrin::ControlsChangedByHistory, this, [this] {
    app::Guarded([this] {
      if (btApply->isEnabled()) ScheduleLiveBuilds();
    });
  });
  besideProgressTimer_.setInterval(kBesideProgressIntervalMs);
  connect(&besideProgressTimer_, &QTimer::timeout, this, [this] {
    if (besideJob_) pbBesideBuild->setValue(besideJob_->StepProgress());
  });
}

void TdlgKestrin::ckLiveClick() {
  if (!ckLive->isChecked()) {
    StopBuildsBesideView();
  } else if (btApply->isEnabled()) {
    ScheduleLiveBuilds();  // changes made before "Live" was on follow too
  }
}

void TdlgKestrin::ScheduleLiveBuilds() {
  if (!ckLive || !ckLive->isChecked() || Building || Exporting) return;
  fullDepthAfterPreview_ = false;  // the preview to come is of other controls
  liveFullTimer_.start(kLiveRestMs);
  if (livePreviewTimer_.isActive()) {
    // A change within the delay of the one before (a drag, a typed number):
    // one preview of them all, the delay after the last.
    livePreviewPending_ = true;
    livePreviewTimer_.start(kLivePreviewDelayMs);
    return;
  }
  // The first change after the controls rested: its preview at once, and
  // the changes that follow within the delay gathered.
  livePreviewPending_ = false;
  livePreviewTimer_.start(kLivePreviewDelayMs);
  // A refusal is said as the timer's would be, and the change itself stands.
  app::Guarded([this] { BuildBesideView(app::PreviewOf(ReadPanelSettings())); });
}

void TdlgKestrin::BuildFullDepthBesideView() {
  // Up to the preview depth the preview was the full build.
  if (ReadPanelSettings().Depth <= app::kPreviewDepth) return;
  // The preview of the same controls, still under way, is shown first: the
  // full depth follows it rather than cancel it.
  if (BuildingBesideView()) {
    fullDepthAfterPreview_ = true;
    return;
  }
  BuildBesideView(ReadPanelSettings());
}

void TdlgKestrin::BuildBesideView(const app::PanelSettings& settings) {
  if (Building || Exporting) return;
  fullDepthAfterPreview_ = false;
  app::StandaloneLandscape::Sources sources;
  try {
    // Refused before it starts; the landscape on show stays, and so would an
    // older build of other settings, which this one was to replace.
    EnsureBuildFits(settings, /*mayTakeItsPlace=*/false);
    sources = WorkerBuildSources(settings);
  } catch (...) {
    CancelBuildBesideView();
    ThrowCurrentBuildFailure(settings.Depth);
  }
  // What the landscape will be exported as: the controls as they are, at the
  // depth it is built at.
  besideKept_ = ReadKeptSettings();
  besideKept_.SetPosition(app::PanelControlNamed("seDepth"), settings.Depth);
  besideJob_ = Worker.Submit({.Settings = settings,
                              .Sources = std::move(sources),
                              .Keep = {.LandCoverClasses = true},
                              .OnDone =
                                  [this] {
                                    // Told on the worker; the landscape is taken on this thread.
                                    QMetaObject::invokeMethod(
                                        this, [this] { app::Guarded([this] { BesideBuildEnded(); }); },
                                        Qt::QueuedConnection);
                                  },
                              // A build no deeper than a preview is over in tens of
                              // milliseconds on both cores and wanted on screen at
                              // once; a deeper one keeps to one core, so that the
                              // view keeps flying meanwhile.
                              .Cores = settings.Depth <= app::kPreviewDepth ? app::WorkerCores::Both
                                                                              : app::WorkerCores::One});
  pbBesideBuild->setValue(0);
  pbBesideBuild->show();
  besideProgressTimer_.start();
}

bool TdlgKestrin::BuildingBesideView() const { return besideJob_ != nullptr; }

void TdlgKestrin::BesideBuildEnded() {
  // The notice of a job that a newer one replaced, or of one taken already.
  if (!besideJob_ || !besideJob_->Done()) return;
  const std::shared_ptr<app::BuildJob> job = std::move(besideJob_);
  besideProgressTimer_.stop();
  pbBesideBuild->hide();
  // "Apply" and an export stop the worker before they start; a landscape
  // finished meanwhile is not theirs to lose.
  if (Building || Exporting) return;
  std::unique_ptr<app::StandaloneLandscape> built;
  try {
    built = job->TakeResult();
  } catch (const app::OperationCancelled&) {
    return;  // the landscape on show stays
  } catch (...) {
    fullDepthAfterPreview_ = false;
    ThrowCurrentBuildFailure(besideKept_.Panel().Depth);
  }
  if (!built) return;
  // "Apply" has something to do while the panel differs from what is on show
  // (a preview's depth, or a change made while it was built).
  btApply->setEnabled(app::KeptSettings(besideKept_.Panel(), {}) != app::KeptSettings(ReadPanelSettings(), {}));
  // A copy: a change of the controls handled while the landscape is taken
  // over may start the next build, which sets besideKept_ anew.
  const app::KeptSettings kept = besideKept_;
  AdoptBuiltLandscape(*built, kept, CameraOnAdoption::OverTheSameMapPoint);
  if (fullDepthAfterPreview_) BuildFullDepthBesideView();
}

void TdlgKestrin::CancelBuildBesideView() {
  Worker.CancelAllAndWait();
  besideJob_.reset();
  besideProgressTimer_.stop();
  if (pbBesideBuild) pbBesideBuild->hide();
}

void TdlgKestrin::StopBuildsBesideView() {
  fullDepthAfterPreview_ = false;
  livePreviewTimer_.stop();
  liveFullTimer_.stop();
  CancelBuildBesideView();
}
