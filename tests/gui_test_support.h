#pragma once
// Fixtures shared by the GUI tests: a temporary working folder with the seven
// texture images, the program's two windows, captured failure messages, and a
// fake clock and keyboard for the fly-over.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <set>

#include "app/dlgKestrinU.h"
#include "app/dlgProgressU.h"
#include "app/error_report.h"

namespace guitest {

// A fresh temporary folder made the working folder for the fixture's life.
// With images, it holds the seven texture images: links to the repository's
// assets where they exist, small generated pictures otherwise.
class WorkingFolder {
 public:
  explicit WorkingFolder(bool withImages = true);
  ~WorkingFolder();
  QString Path() const { return dir_.path(); }
  // Makes the folder the working folder again (after a test moved elsewhere).
  void Enter() const;

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// The file names of the seven texture images.
QStringList TextureImageNames();

// Collects failure messages instead of showing message boxes.
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  QStringList Messages;

 private:
  app::ErrorReporter previous_;
};

// The program's two windows, made the way the program makes them, with a fake
// clock and keyboard.
class Program {
 public:
  Program();
  ~Program();
  TdlgKestrin& Window() { return *window_; }
  std::uint32_t Now = 0;     // the tick count the window reads
  std::set<int> HeldKeys;    // virtual keys the window sees down

 private:
  TdlgKestrin* window_;
};

// Sets the depth box and runs the window's first activation, reporting any
// failure. Returns whether it succeeded.
bool FirstBuild(TdlgKestrin& window, int depth);

// Runs the window's "Apply" as a click would, reporting any failure.
bool Apply(TdlgKestrin& window);

// A landscape's heights as orvanta-gen --heights writes them: for y, for x,
// little-endian float32.
QByteArray HeightBytes(const landscape::tGLCustomRandomHDS& landscape);

// Replaces the engine's yield hook for the life of the object.
class YieldHookOverride {
 public:
  explicit YieldHookOverride(std::function<void()> hook);
  ~YieldHookOverride();
};

}  // namespace guitest
