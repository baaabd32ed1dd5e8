#pragma once
// Draws the overview map (map_overlay.h) over the frame with OpenGL 3.3 core:
// the picture in its square with a dark border, a translucent wedge for the
// camera's field of view and a dot for the camera. Owns its program, buffers
// and the picture's texture (taken anew when the overlay's picture changes):
// create and destroy it with the context current.
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <cstdint>
#include <memory>

#include "platform/gl/map_overlay.h"

namespace platform::gl {

class MapOverlayDrawer {
 public:
  // Builds the program; throws std::runtime_error when the shaders do not build.
  explicit MapOverlayDrawer(QOpenGLFunctions_3_3_Core& gl);
  ~MapOverlayDrawer();
  MapOverlayDrawer(const MapOverlayDrawer&) = delete;
  MapOverlayDrawer& operator=(const MapOverlayDrawer&) = delete;

  // Draws overlay into the bound framebuffer of width x height pixels when it
  // is shown; leaves depth testing, blending and the scissor test off.
  void Draw(const MapOverlay& overlay, int width, int height);

 private:
  void TakePicture(const MapOverlay& overlay);

  QOpenGLFunctions_3_3_Core& gl_;
  std::unique_ptr<QOpenGLShaderProgram> program_;
  int uTextured_ = -1, uColor_ = -1, uPicture_ = -1;
  GLuint vertexArray_ = 0, vertexBuffer_ = 0, texture_ = 0;
  std::uint64_t version_ = 0;  // of the picture in texture_
  bool hasTexture_ = false;
};

}  // namespace platform::gl
