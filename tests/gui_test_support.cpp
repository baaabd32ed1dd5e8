/*
 * Builds the fixtures for the GUI tests: a temporary working folder stocked with the texture
 * images, an error-reporter swap, the two program windows wired to a test-controlled clock and key
 * set, and a swap of the engine's yield hook. Each fixture undoes its change in its destructor, so
 * fixtures must be destroyed in reverse order of creation to restore the outer state correctly.
 * HeightBytes serialises a height map so tests can compare it byte for byte with orvanta-gen
 * output.
 */
#include "gui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "app/core/texture_file_names.h"
#include "app/spin_edit.h"
#include "app/ui_yield.h"
#include "landscape/progress.h"

namespace guitest {

QStringList TextureImageNames() {
  QStringList names;
  for (const char* file : app::kTextureImageFiles) names << QString::fromLatin1(file);
  return names;
}

WorkingFolder::WorkingFolder(bool withImages) : previous_(QDir::currentPath()) {
  if (withImages) {
    // Each image gets its own colour: shade steps by 30 from 40, so the first generated picture is
    // (40, 215, 120).
    int shade = 40;
    for (const QString& name : TextureImageNames()) {
      const QString asset = QStringLiteral(ORVANTA_ASSETS_DIR "/") + name;
      const QString target = dir_.filePath(name);
      if (QFile::exists(asset)) {
        QFile::link(asset, target);
      } else {
        QImage image(32, 32, QImage::Format_RGB888);
        image.fill(QColor(shade, 255 - shade, (shade * 3) % 256));
        image.save(target, "JPG");
      }
      shade += 30;
    }
  }
  // previous_ is captured in the initialiser list before this call, so the destructor can return
  // to the folder the test started in.
  Enter();
}

// The destructor body runs before dir_ is destroyed, so the process leaves the folder before
// QTemporaryDir deletes it.
WorkingFolder::~WorkingFolder() { QDir::setCurrent(previous_); }

void WorkingFolder::Enter() const { QDir::setCurrent(dir_.path()); }

ErrorCapture::ErrorCapture() {
  // The lambda captures this, so the destructor must put back the previous reporter before
  // Messages goes away.
  previous_ = app::SetErrorReporter([this](const QString& message) { Messages << message; });
}

ErrorCapture::~ErrorCapture() { app::SetErrorReporter(previous_); }

Program::Program() {
  QApplication::setQuitOnLastWindowClosed(false);
  app::InstallUiYieldHook();
  window_ = new TdlgKestrin;
  dlgKestrin = window_;
  dlgProgress = new TdlgProgress;
  // Tests advance Now and fill HeldKeys by hand; the window reads both through these hooks.
  window_->TickCount = [this] { return Now; };
  window_->KeyDown = [this](int vk) { return HeldKeys.count(vk) > 0; };
}

// The globals are cleared along with the deletions so that nothing reaches the deleted windows
// through them.
Program::~Program() {
  delete dlgProgress;
  dlgProgress = nullptr;
  delete window_;
  dlgKestrin = nullptr;
}

bool FirstBuild(TdlgKestrin& window, int depth) {
  window.seDepth->SetValue(depth);
  return app::Guarded([&] { window.FormActivate(); });
}

bool Apply(TdlgKestrin& window) {
  return app::Guarded([&] { window.btApplyClick(); });
}

QByteArray HeightBytes(const landscape::tGLCustomRandomHDS& l) {
  QByteArray bytes;
  const int side = l.HeightMap.Side();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The loop runs y outside and x inside, so bytes are written row by row; a side of 3 gives
      // 36 bytes.
      const float h = l.HeightMap[x][y];
      char b[4];
      std::memcpy(b, &h, 4);  // the machines are little-endian
      bytes.append(b, 4);
    }
  return bytes;
}

namespace {
// The stored hook is a function-local static, and a plain function forwards to it, because the
// engine is given a function address, not a std::function.
std::function<void()>& HookOverride() {
  static std::function<void()> hook;
  return hook;
}
void CallHookOverride() {
  // The empty check keeps a call after the reset in the destructor from invoking an empty
  // std::function.
  if (HookOverride()) HookOverride()();
}
}  // namespace

YieldHookOverride::YieldHookOverride(std::function<void()> hook) {
  HookOverride() = std::move(hook);
  landscape::SetYieldHook(&CallHookOverride);
}

YieldHookOverride::~YieldHookOverride() {
  HookOverride() = nullptr;
  // This installs the application's UI hook again, not whatever hook was active before
  // construction.
  app::InstallUiYieldHook();
}

}  // namespace guitest
