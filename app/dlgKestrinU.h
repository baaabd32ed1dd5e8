#pragma once
// The main window: the 3D view of the landscape above the tabbed parameter
// panel and a strip with the camera-position label, the undo and redo
// buttons, the settings-file buttons, "Export…" and "Apply". It shows one
// landscape at a time, builds it at the first activation and on every "Apply"
// (beside the one shown, which it replaces once built), exports its files, and
// flies the camera over it.
//
// The implementation is split by concern: dlgKestrinU.cpp (life cycle and
// landscape requests), dlgKestrinU_panel.cpp (the parameter panel),
// dlgKestrinU_history.cpp (undo and redo of the panel),
// dlgKestrinU_settings.cpp (settings files and the reset to the defaults),
// dlgKestrinU_export.cpp (the export of the built landscape's files),
// dlgKestrinU_view.cpp (camera, scale, mouse look, fly-over, caption),
// dlgKestrinU_map.cpp (the overview map over the view).
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/async_timer.h"
#include "app/core/build_worker.h"
#include "app/core/control_history.h"
#include "app/core/land_cover_classes.h"
#include "app/core/landscape_build.h"
#include "app/core/landscape_export.h"
#include "app/core/panel_controls.h"
#include "app/core/panel_layout.h"
#include "app/core/settings_file.h"
#include "app/core/texture_image_search.h"
#include "landscape/rzGLRandomHDS.h"
#include "platform/material_library.h"
#include "platform/terrain_renderer.h"

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class TdlgExport;
class TdlgSeedGallery;

namespace platform::gl {
class TGLSceneViewer;
}
namespace app {
class TRadioGroup;
class TSpinEdit;
}

class TdlgKestrin : public QWidget {
  Q_OBJECT
 public:
  explicit TdlgKestrin(QWidget* parent = nullptr);
  // FormDestroy: frees the landscape.
  ~TdlgKestrin() override;

  // --- Scene and timers ---
  platform::TGLMaterialLibrary GLMaterialLibrary1;
  platform::TGLTerrainRenderer TerrainRenderer1;
  platform::gl::TGLSceneViewer* SceneViewer1 = nullptr;  // camera, fog and the dummy cube's scale live here
  app::TAsyncTimer AsyncTimer1;  // fly-over, 1 ms, enabled only while the view is active
  QTimer Timer1;                 // frame-rate caption, 1000 ms, from creation on

  // --- Controls ---
  QTabWidget* PageControl1 = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* lblDebug = nullptr;
  QLabel* lblStatus = nullptr;  // beside the camera position: what an operation did, for a few seconds
  QPushButton* btOpenSettings = nullptr;   // "Open settings…", Ctrl+O
  QPushButton* btSaveSettings = nullptr;   // "Save settings…", Ctrl+S
  QPushButton* btResetSettings = nullptr;  // "Reset", Ctrl+R: every control to its default
  QPushButton* btExport = nullptr;  // "Export…", Ctrl+E: enabled while a built landscape is idle
  QPushButton* btApply = nullptr;
  QCheckBox* ckLive = nullptr;             // "Live", Alt+L: builds follow the controls
  QProgressBar* pbBesideBuild = nullptr;   // thin bar: the build beside the view under way
  QToolButton* btUndo = nullptr;  // Ctrl+Z: the panel one step back
  QToolButton* btRedo = nullptr;  // Ctrl+Shift+Z, Ctrl+Y: one step forward again
  QSlider* DummyTrackbar = nullptr;  // focus sink behind the view
  // Topography
  app::TSpinEdit* seDepth = nullptr;
  app::TSpinEdit* seSeed = nullptr;
  QToolButton* btSeeds = nullptr;  // "Seeds…", Ctrl+G, under the Seed box: the seed gallery
  QSlider* tbRoughness = nullptr;
  QSlider* tbAmplitude = nullptr;
  QCheckBox* ckSea = nullptr;
  QSlider* tbSeaLevel = nullptr;
  QSlider* tbTransparency = nullptr;
  QCheckBox* ckCyclic = nullptr;
  QCheckBox* ckIsometric = nullptr;
  QSlider* tbScaleX = nullptr;
  QSlider* tbScaleY = nullptr;
  QSlider* tbScaleZ = nullptr;
  QLabel* lblScaleY = nullptr;
  QLabel* lblScaleZ = nullptr;
  QSlider* tbIsland = nullptr;
  // Erosion
  QCheckBox* ckSeaErosion = nullptr;
  QSlider* tbBeachHeight = nullptr;
  QCheckBox* ckRainErosion = nullptr;
  QSlider* tbErosionRate = nullptr;
  QSlider* tbDepositionRate = nullptr;
  QCheckBox* ckLifeErosion = nullptr;
  QSlider* tbRobustness = nullptr;
  QCheckBox* ckStepped = nullptr;
  app::TSpinEdit* seStepCount = nullptr;
  QSlider* tbRiverErosion = nullptr;
  QSlider* tbErosionAge = nullptr;
  QSlider* tbSlopeLimit = nullptr;
  // Lighting
  QCheckBox* ckLighting = nullptr;
  QCheckBox* ckShadows = nullptr;
  QSlider* tbSunHeight = nullptr;
  QSlider* tbIntensity = nullptr;
  QSlider* tbAmbient = nullptr;
  // Texture
  QCheckBox* ckTexture = nullptr;
  QSlider* tbTextureScale = nullptr;
  QGroupBox* grpStrata = nullptr;
  QSlider* tbSnow = nullptr;
  QSlider* tbSteep = nullptr;
  app::TRadioGroup* rgTextureQuality = nullptr;
  QGroupBox* grpRivers = nullptr;
  QCheckBox* ckRivers = nullptr;
  QSlider* tbRiverSize = nullptr;
  QGroupBox* grpDefaultTexture = nullptr;
  QLineEdit* edDefaultTexture = nullptr;
  QToolButton* btDefaultTexture = nullptr;
  // View
  QSlider* tbFocalLength = nullptr;
  QSlider* tbDepthOfView = nullptr;
  QCheckBox* ckFog = nullptr;
  QSlider* tbFogStart = nullptr;
  QCheckBox* ckMap = nullptr;  // the overview map shown; M toggles it
  // Credits
  QPlainTextEdit* mmCredits = nullptr;
  QSlider* TrackBar1 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QSlider* TrackBar3 = nullptr;
  QSlider* TrackBar4 = nullptr;

  // --- Window state ---
  std::int32_t MouseAnchorX = 0;
  std::int32_t MouseAnchorY = 0;
  float CameraAltitude = 0;  // height above the ground, in landscape height units
  bool Activated = false;
  std::uint32_t LastTick = 0;
  bool ViewActive = false;
  std::unique_ptr<landscape::tGLFractalHDS> Landscape;
  // The splat layer of each texel of Landscape, recorded by its build's scheme.
  app::LandCoverClassMap CoverClasses;
  // The controls' settings that made Landscape, kept for its export.
  std::optional<app::KeptSettings> BuiltSettings;
  // A build is running; nothing may free or rebuild the landscape meanwhile.
  bool Building = false;
  // The landscape the running build makes, beside Landscape; null when no
  // build runs.
  const landscape::tGLFractalHDS* LandscapeBeingBuilt = nullptr;
  // The landscape whose steps the progress dialog shows: the one being built,
  // otherwise the one on screen (an export's).
  const landscape::tGLFractalHDS* LandscapeAtWork() const {
    return LandscapeBeingBuilt ? LandscapeBeingBuilt : Landscape.get();
  }
  // An export is running; the landscape must stay as it is meanwhile.
  bool Exporting = false;
  // Builds beside the view (the seed gallery's pictures): the window's one way
  // off its own thread. "Apply" cancels them and waits before it builds.
  app::BuildWorker Worker;

  // Platform queries, replaceable by tests: the millisecond tick count and the
  // asynchronous key state (true when the virtual key is down or was pressed
  // since the previous query).
  std::function<std::uint32_t()> TickCount;
  std::function<bool(int vk)> KeyDown;
  // Where the picture dialog of btDefaultTextureClick comes from; returns the
  // chosen file or an empty string when cancelled. Replaceable by tests.
  std::function<QString()> PickPictureFile;
  // Where "Open settings…" and "Save settings…" get their file; return an
  // empty string when cancelled. Replaceable by tests.
  std::function<QString()> PickSettingsFileToOpen;
  std::function<QString()> PickSettingsFileToSave;
  // Runs the seed gallery until it closes. Replaceable by tests, which drive
  // the dialog instead.
  std::function<void(TdlgSeedGallery& dialog)> RunSeedGallery;
  // Runs the export dialog; returns whether the user chose "Export".
  // Replaceable by tests, which fill the dialog in instead.
  std::function<bool(TdlgExport& dialog)> RunExportDialog;
  // Shows a warning about something that was still done (a settings file's
  // unknown entries). Replaceable by tests.
  std::function<void(const QString& message)> ShowWarning;
  // The folders searched for the seven texture images and for a default
  // texture given by its bare name, in order ("" is the working folder).
  std::vector<std::string> ImageFolders = app::TextureImageFolders();

  // --- Life cycle (these may throw; the window's event handling reports) ---
  void FormCreate();
  // Builds at the first activation; re-applies camera and scale every time.
  void FormActivate();
  // Returns false when closing must wait for a running build to end.
  bool FormClose();
  void FormDestroy();

  // --- Landscape requests ---
  // Replaces the landscape by a new one built from the controls. Ignored while
  // a build runs. The worker's builds are cancelled first, and the program's
  // build turn is held until the build has ended. A build that the memory
  // cannot hold is refused before anything is freed; one that fails or is
  // cancelled leaves the landscape that was on screen (the message of a
  // failure says so), or, when there was none or its memory was needed for
  // the build, the view empty.
  void btApplyClick();
  // One build of build, prepared from the controls, with progress dialog, wait
  // cursor and texture images; the landscape on screen is detached meanwhile
  // and attached again afterwards, on every path. Returns whether build was
  // built (the caller then adopts it); a cancel returns false with "Apply"
  // enabled, a failure is passed on.
  bool BuildReplacement(app::StandaloneLandscape& build);
  // Where the camera goes when a landscape is adopted.
  enum class CameraOnAdoption {
    WhereTheBuildPlacesIt,  // "Apply": over the new landscape as its build says
    OverTheSameMapPoint,    // a build beside the view: the same point of the map, heading and altitude kept
  };
  // The one way a built landscape comes on screen, whoever built it ("Apply",
  // a build beside the view, "Live"): the one there before is freed with its
  // materials, build's landscape, materials and splat layers move in
  // (app::MoveIntoView), kept becomes the settings it was built from, the
  // camera goes as camera says, the view settings follow the new map's size
  // and the overview map is made anew; "Apply" is the caller's. The view shows it when it
  // is active. Throws what making the map picture throws, the landscape
  // adopted all the same.
  void AdoptBuiltLandscape(app::StandaloneLandscape& build, const app::KeptSettings& kept, CameraOnAdoption camera);
  // The memory check of every landscape the window builds to show, made
  // before anything is freed or started: a build from settings shown in the
  // view. mayTakeItsPlace: the landscape on screen may be freed before the
  // build ("Apply"), so its memory counts as available, and the result says
  // whether it must be; otherwise (a build beside the view, which keeps it on
  // show until the new one is done) its memory stays taken. Throws
  // landscape::NotEnoughMemoryError.
  landscape::BuildRoom EnsureBuildFits(const app::PanelSettings& settings, bool mayTakeItsPlace) const;
  void SetViewActive(bool active);
  void btDefaultTextureClick();

  // --- Parameter panel ---
  // A control whose change does effect changed (its typing finished, for a
  // spin box): the focus goes to the sink and the change takes effect.
  void OnControlChanged(app::ChangeEffect effect);
  // Editing of sender ended (Enter, the focus leaving it, an arrow): the focus
  // goes to the sink unless the user moved it into another spin box.
  void SpinEditFinished(const app::TSpinEdit* sender);
  // Enables the controls and shows the groups as the check boxes they follow say.
  void UpdateDependentControls();
  void PageControl1Change();
  // The panel's widget named name; throws std::logic_error when it has none.
  QWidget* PanelWidget(std::string_view name) const;
  // The panel's control positions, read as the parameter copy reads them.
  app::PanelSettings ReadPanelSettings() const;
  // The position of a control of the table, and setting it as the user would
  // (its handlers run).
  int ControlPosition(const app::PanelControl& control) const;
  void SetControlPosition(const app::PanelControl& control, int position);

  // --- Undo and redo of the panel ---
  // Makes the panel as it stands now one step of the undo history, named
  // action where the step is one of the window's own ("Reset"); a panel
  // unchanged since the last step is none. Whatever sets several controls for
  // one user action (a gallery pick) sets them inside a QuietControls scope
  // and then calls this once.
  void RecordControlStep(const QString& action = {});
  // Set the panel one step back or forward, as the history has it: the
  // controls' handlers run (a landscape control enables "Apply"), then
  // ControlsChangedByHistory is emitted. Ignored when there is no such step.
  void UndoControls();
  void RedoControls();
  // Every control's position and the default texture box.
  app::PanelPositions ReadPanelPositions() const;
  // While one lives, control changes make no steps of the undo history: the
  // window's code is setting several controls for one step.
  class QuietControls {
   public:
    explicit QuietControls(TdlgKestrin& window) : window_(window) { ++window_.quietControls_; }
    ~QuietControls() { --window_.quietControls_; }
    QuietControls(const QuietControls&) = delete;
    QuietControls& operator=(const QuietControls&) = delete;

   private:
    TdlgKestrin& window_;
  };

  // --- Builds beside the view and "Live" ---
  // Starts a build of settings on the build worker while the view keeps
  // drawing the landscape on show; the finished landscape replaces it on this
  // thread (AdoptBuiltLandscape, over the same point of the map), its tile
  // textures uploaded as the view draws them. A newer one cancels an older
  // one. Ignored while "Apply" builds or an export runs. A build the memory
  // cannot hold beside the landscape on show, or a default texture that
  // cannot be read, is refused before it starts, with the message that the
  // landscape on screen is kept; an older build is cancelled all the same.
  void BuildBesideView(const app::PanelSettings& settings);
  // The build beside the view has ended: its landscape replaces the one on
  // show, "Apply" enabled exactly when the panel's landscape settings differ
  // from those it was built from; a cancelled one leaves it, a failure is
  // passed on (saying that the landscape on screen is kept) and leaves it too.
  void BesideBuildEnded();
  // Cancels the builds beside the view and the pending live ones, and waits
  // for the worker to end them.
  void StopBuildsBesideView();
  // Cancels the build beside the view under way and waits for the worker to
  // end it; the live timers run on.
  void CancelBuildBesideView();
  // A build beside the view is under way (or its landscape not yet taken).
  bool BuildingBesideView() const;
  void ckLiveClick();

  // --- Seed gallery ---
  // Opens the gallery of the seeds after the panel's; the seed picked goes
  // into the Seed box ("Apply" enabled), and a double-clicked one is built at
  // once. Ignored while a build or an export runs.
  void btSeedsClick();
  // What a build on the worker reads besides the settings: the window's image
  // folders, the images loaded for every scheme as "Apply" loads them, and,
  // with land cover off, the default texture's pixels, read now (so this
  // throws what reading them throws).
  app::StandaloneLandscape::Sources WorkerBuildSources(const app::PanelSettings& settings) const;

  // --- Settings files ---
  void btOpenSettingsClick();
  void btSaveSettingsClick();
  // Every control of the panel and the default texture back to its default;
  // enables "Apply" without building.
  void btResetSettingsClick();
  // Sets every control the file keeps (its default where the file has no
  // entry) and enables "Apply" without building; unknown entries are shown as
  // a warning. A file that cannot be read or is refused throws a message
  // naming the file and the entry, and changes nothing.
  void OpenSettingsFile(const QString& path);
  // Writes every control's position, whole or not at all; throws naming
  // the file and the reason.
  void SaveSettingsFile(const QString& path);
  // The files named on the command line at start: opens the first, so that
  // the first build uses it; says that the others are not opened. Throws as
  // OpenSettingsFile, leaving the defaults.
  void OpenStartFiles(const QStringList& files);
  // What a settings file keeps, read from the controls.
  app::KeptSettings ReadKeptSettings() const;
  // Sets every control and the default texture box from settings.
  void ShowKeptSettings(const app::KeptSettings& settings);

  // --- Export ---
  // Asks for the folder, prefix, kinds and triangle budget (the last choices
  // shown again), then exports. Ignored unless a built landscape is idle.
  void btExportClick();
  // Writes request's files for Landscape under the progress dialog, whose
  // "Cancel" stops it between and inside files (the files finished stay, each
  // whole). A failure is passed on naming the file and the reason; a cancel is
  // not. The landscape and "Apply" are as before afterwards.
  void ExportLandscapeFiles(const app::ExportRequest& request);

  // --- 3D view and navigation ---
  void OnCameraChanged();
  void OnScaleChanged();
  void SceneViewer1MouseDown(Qt::MouseButton button, int x, int y);
  void SceneViewer1MouseMove(Qt::MouseButtons buttons, int x, int y);
  void SceneViewer1MouseEnter();
  void AsyncTimer1Timer();
  void MoveCamera(double elapsedSeconds);
  void Timer1Timer();

  // --- Overview map ---
  // Shows or hides the map as "Map" on the View page says (M toggles the box).
  void ckMapClick();
  // The map picture of the built landscape, made after every build.
  void UpdateMapPicture();
  // No picture, so no map: there is no landscape, or its build failed or was cancelled.
  void ClearMapPicture();
  // A left-button press at view pixel (x, y): on the map, the camera moves to
  // the point it shows there and a drag then moves it along; returns whether
  // the press was on the map.
  bool MapMouseDown(int x, int y);
  // The mouse dragged to (x, y) after a press on the map: the camera follows.
  void MapMouseMove(int x, int y);
  // Moves the camera over the map point at view pixel (x, y) (its nearest
  // point of the map when outside): same altitude over the ground, same
  // heading; a bounded landscape keeps it over its inner part as the fly-over
  // does.
  void MoveCameraToMapPixel(int x, int y);

 signals:
  // Undo or redo has just set the panel's controls (for a preview that follows
  // them; "Apply" is already enabled where a landscape control changed).
  void ControlsChangedByHistory();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  // Makes the panel's pages from the control and layout tables.
  void BuildParameterPanel();
  // A page's item that the window makes itself (the default texture box, the
  // credits text).
  QWidget* NewOwnPanelItem(QWidget* page, const app::PanelGroup& group);
  // Points the members named after panel widgets at them.
  void FindPanelWidgets();
  // Whether a control or group follows checkBox (is enabled or shown by it).
  static bool SomethingFollows(std::string_view checkBox);
  // The settings-file buttons, added to the bottom strip left of "Apply".
  void AddSettingsButtons(QHBoxLayout* strip);
  // "Seeds…" under the Seed box (placed by the layout table): its key and handler.
  void ConnectSeedGallery();
  // "Export…", added to the bottom strip left of "Apply".
  void AddExportButton(QHBoxLayout* strip);
  // "Export…" enabled exactly when a landscape is built and nothing runs.
  void UpdateExportButton();
  // The start and end of a build or an export: the progress dialog titled
  // task, whose "Cancel" asks the operation to stop, the wait cursor, and the
  // view stopped; at the end all undone on every path, and a close asked for
  // meanwhile carried out.
  // viewStays: the view keeps drawing the landscape and flying over it (an
  // export, which only reads the landscape); otherwise both stop, as nothing
  // may read the maps while a build changes them.
  void BeginOperation(const QString& task, bool viewStays = false);
  void EndOperation();
  void ConnectPanelHandlers();
  // What a change of a control with that effect does, without the undo step.
  void TakeEffect(app::ChangeEffect effect);
  // The undo and redo buttons, added to the bottom strip, and their keys.
  void AddHistoryButtons(QHBoxLayout* strip);
  // The buttons enabled and their tooltips naming the step, as the history stands.
  void UpdateHistoryButtons();
  // A control changed by the user: a step of the history, unless a slider is
  // still being dragged (its release makes the step) or the window's code is
  // setting the controls.
  void RecordUserChange();
  // Sets every control and the default texture box to positions.
  void ShowPanelPositions(const app::PanelPositions& positions);
  // "Live" and the bar of the build beside the view, added to the bottom strip left of "Apply".
  void AddLiveControls(QHBoxLayout* strip);
  // With "Live" on, a landscape control changed: the preview and the full
  // build are (re)started after their delays.
  void ScheduleLiveBuilds();
  // With "Live", the controls have rested: their full-depth build starts
  // beside the view, or once the preview under way is shown.
  void BuildFullDepthBesideView();
  // The "View" page's camera, fog and detail applied for the landscape on show.
  void ApplyViewControls();
  void SetUpScene();
  // Asks for a frame, the overview map's square and marker brought up to date.
  void RedrawView();
  // The map's square in the view and the camera's marker on it.
  void UpdateMapMarker();
  // Keeps the camera over the inner part of a bounded landscape.
  void KeepCameraOverLandscape();
  // A parameter control changed: "Apply" has something to do.
  void MarkParametersChanged();
  // Frees the landscape, then the materials that nothing uses any more (its
  // tile textures, an earlier "Default").
  void FreeLandscape();
  // After a build that failed: "Apply" enabled again, and message thrown as
  // the failure, saying that the landscape on screen is kept when there is one.
  [[noreturn]] void ThrowBuildFailure(const QString& message);
  // The same for the exception being handled, a landscape of depth failing:
  // running out of memory said as such.
  [[noreturn]] void ThrowCurrentBuildFailure(int depth);
  // The default texture file to read: a bare name is searched like the images.
  QString DefaultTexturePath() const;

  bool closeRequested_ = false;
  bool mapDragging_ = false;  // the left button went down on the map and is still held
  bool outerSizeFixed_ = false;
  QString settingsFolder_;  // where the settings dialogs open: the last file's folder
  bool cursorSet_ = false;  // the wait cursor of BeginOperation is on
  // The export dialog's last choices, shown again by the next one.
  app::ExportRequest exportChoices_;
  // A control changed during an export: "Apply" is enabled when it ends.
  bool applyPendingAfterExport_ = false;
  QTimer statusShown_;          // empties lblStatus when its message has been shown long enough
  QString frameRateLine_;       // the caption of the last second in which frames were drawn
  qint64 framesAtCaption_ = 0;  // the view's frames drawn when that caption was made
  // The panel's positions, step by step, for undo and redo.
  app::ControlHistory controlHistory_;
  int quietControls_ = 0;  // QuietControls scopes alive
  int changeDepth_ = 0;    // control handlers running, one inside another
  // "Live": the preview build starts when the first runs out, the full-depth
  // one when the second does; every change restarts both.
  QTimer livePreviewTimer_;
  QTimer liveFullTimer_;
  QTimer besideProgressTimer_;  // the bar follows the build beside the view
  std::shared_ptr<app::BuildJob> besideJob_;
  bool livePreviewPending_ = false;     // changes came while the preview timer ran
  bool fullDepthAfterPreview_ = false;  // the rest came while the preview was under way
  app::KeptSettings besideKept_;  // what the build beside the view is built from
};

// The single main window, created at program start.
extern TdlgKestrin* dlgKestrin;
