/*
 * Draws the overview map with one shader program whose fragment stage either samples the picture
 * texture or paints a flat colour, chosen by a uniform. Draw takes the picture anew only when the
 * overlay's Version differs from the one last uploaded. It then builds every shape of the frame
 * into one vertex list already in clip space and streams that list into the single buffer. Vertex
 * counts recorded between the shapes mark out the border, picture, wedge, rim and dot, each drawn
 * by its own call, back to front. The constructor records the vertex layout in the vertex array
 * once, so Draw only binds it.
 */
#include "platform/gl/map_overlay_drawer.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace platform::gl {
namespace {

// Positions pass straight through, since Shapes has already turned framebuffer pixels into clip
// space.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;    // clip space
layout(location = 1) in vec2 aPicture;     // picture coordinates
out vec2 vPicture;
void main() {
  vPicture = aPicture;
  gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec2 vPicture;
uniform sampler2D uPicture;
uniform int uTextured;                     // 1: the picture; 0: uColor
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  fragColor = uTextured != 0 ? vec4(texture(uPicture, vPicture).rgb, 1.0) : uColor;
}
)";

// Sizes in view pixels; the wedge's length is a part of the square's side.
constexpr double kBorder = 2;
constexpr double kDotRadius = 3.5;
constexpr double kDotRim = 1.5;
// At a side of 400 framebuffer pixels the wedge reaches 72 pixels from the dot.
constexpr double kWedgeLengthPerSide = 0.18;
constexpr int kDiscSegments = 16;
constexpr int kWedgeSegments = 12;

// One 16-byte record feeds both attributes: x, y to location 0, and s, t from offset 8 to location
// 1.
struct Vertex {
  float x, y, s, t;
};

// Vertices in framebuffer pixels from the top-left, turned into clip space.
class Shapes {
 public:
  Shapes(int width, int height) : width_(width), height_(height) {}

  // The top edge gets t = 0, the first uploaded row, which is the picture's top row, so the
  // picture stands upright.
  void Quad(double left, double top, double right, double bottom) {
    Add(left, top, 0, 0), Add(right, top, 1, 0), Add(left, bottom, 0, 1);
    Add(right, top, 1, 0), Add(right, bottom, 1, 1), Add(left, bottom, 0, 1);
  }
  // A fan of triangles from (x, y) along the arc from angle `from` to `to`.
  void Fan(double x, double y, double radius, double from, double to, int segments) {
    // Each segment adds three vertices of its own rather than sharing a fan centre, so fans join
    // the quads in one GL_TRIANGLES list; their texture coordinates are unused because flat
    // colours draw them.
    for (int k = 0; k < segments; ++k) {
      const double a = from + (to - from) * k / segments, b = from + (to - from) * (k + 1) / segments;
      Add(x, y, 0, 0);
      // With y growing downwards, a rising angle turns from +x towards +y, matching Heading's
      // measure from +u towards +v.
      Add(x + radius * std::cos(a), y + radius * std::sin(a), 0, 0);
      Add(x + radius * std::cos(b), y + radius * std::sin(b), 0, 0);
    }
  }
  int Count() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vertex>& Vertices() const { return vertices_; }

 private:
  void Add(double x, double y, float s, float t) {
    // For a width of 800, x = 200 gives -0.5; for a height of 600, y = 150 gives +0.5, since clip
    // y points up.
    vertices_.push_back({static_cast<float>(2 * x / width_ - 1), static_cast<float>(1 - 2 * y / height_), s, t});
  }
  double width_, height_;
  std::vector<Vertex> vertices_;
};

}  // namespace

MapOverlayDrawer::MapOverlayDrawer(QOpenGLFunctions_3_3_Core& gl) : gl_(gl) {
  program_ = std::make_unique<QOpenGLShaderProgram>();
  if (!program_->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
      !program_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) || !program_->link())
    throw std::runtime_error("The map shaders did not build: " + program_->log().toStdString());
  uTextured_ = program_->uniformLocation("uTextured");
  uColor_ = program_->uniformLocation("uColor");
  uPicture_ = program_->uniformLocation("uPicture");
  gl_.glGenVertexArrays(1, &vertexArray_);
  gl_.glGenBuffers(1, &vertexBuffer_);
  gl_.glGenTextures(1, &texture_);
  gl_.glBindVertexArray(vertexArray_);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  gl_.glEnableVertexAttribArray(0);
  gl_.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  gl_.glEnableVertexAttribArray(1);
  gl_.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
  // The attribute pointers already refer to vertexBuffer_, so the buffer can be unbound without
  // changing the vertex array.
  gl_.glBindVertexArray(0);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

MapOverlayDrawer::~MapOverlayDrawer() {
  gl_.glDeleteTextures(1, &texture_);
  gl_.glDeleteBuffers(1, &vertexBuffer_);
  gl_.glDeleteVertexArrays(1, &vertexArray_);
}

void MapOverlayDrawer::TakePicture(const MapOverlay& overlay) {
  gl_.glBindTexture(GL_TEXTURE_2D, texture_);
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 3 bytes a pixel need not fill whole words
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, overlay.PictureWidth, overlay.PictureHeight, 0, GL_RGB,
                   GL_UNSIGNED_BYTE, overlay.Rgb->data());
  // Restores GL's default of 4, so uploads elsewhere are unaffected.
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The square is mostly smaller than the picture: mipmaps keep it from shimmering.
  gl_.glGenerateMipmap(GL_TEXTURE_2D);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Draw compares this with the overlay's Version to skip uploads while the picture is unchanged.
  version_ = overlay.Version;
  hasTexture_ = true;
}

void MapOverlayDrawer::Draw(const MapOverlay& overlay, int width, int height) {
  // Shown guarantees Rgb holds bytes, so TakePicture always has data to read.
  if (!overlay.Shown() || width < 1 || height < 1) return;
  if (!hasTexture_ || version_ != overlay.Version) TakePicture(overlay);

  // A ratio of zero or below counts as 1. At ratio 2, Left 10 and Side 200 become 20 and 400
  // framebuffer pixels.
  const double r = overlay.PixelRatio > 0 ? overlay.PixelRatio : 1;
  const double left = overlay.Left * r, top = overlay.Top * r, side = overlay.Side * r;
  const double x = left + overlay.MarkerU * side, y = top + overlay.MarkerV * side;
  Shapes shapes(width, height);
  // The border as four strips around the square: nothing is filled twice.
  const double b = kBorder * r, right = left + side, bottom = top + side;
  shapes.Quad(left - b, top - b, right + b, top);
  shapes.Quad(left - b, bottom, right + b, bottom + b);
  shapes.Quad(left - b, top, left, bottom);
  shapes.Quad(right, top, right + b, bottom);
  // These counts are 24, 30, 66, 114 and 162: four border quads, the picture quad, 12 wedge
  // segments, and 16 segments for each disc.
  const int border = shapes.Count();
  shapes.Quad(left, top, left + side, top + side);
  const int picture = shapes.Count();
  const double half = overlay.FieldOfView / 2;
  shapes.Fan(x, y, kWedgeLengthPerSide * side, overlay.Heading - half, overlay.Heading + half, kWedgeSegments);
  const int wedge = shapes.Count();
  // This larger white disc is drawn before the red dot, leaving a 1.5-pixel white ring around it.
  shapes.Fan(x, y, (kDotRadius + kDotRim) * r, 0, 2 * std::numbers::pi, kDiscSegments);
  const int rim = shapes.Count();
  shapes.Fan(x, y, kDotRadius * r, 0, 2 * std::numbers::pi, kDiscSegments);
  const int dot = shapes.Count();

  gl_.glViewport(0, 0, width, height);
  gl_.glDisable(GL_DEPTH_TEST);
  // Culling is off because flipping y reverses the triangles' winding.
  gl_.glDisable(GL_CULL_FACE);
  program_->bind();
  gl_.glBindVertexArray(vertexArray_);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The list is rebuilt every frame, so it is streamed in one upload.
  gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shapes.Vertices().size() * sizeof(Vertex)),
                   shapes.Vertices().data(), GL_STREAM_DRAW);
  gl_.glActiveTexture(GL_TEXTURE0);
  gl_.glBindTexture(GL_TEXTURE_2D, texture_);
  gl_.glUniform1i(uPicture_, 0);
  auto flat = [&](float red, float green, float blue, float alpha, int first, int end) {
    gl_.glUniform1i(uTextured_, 0);
    gl_.glUniform4f(uColor_, red, green, blue, alpha);
    gl_.glDrawArrays(GL_TRIANGLES, first, end - first);
  };
  flat(0.1f, 0.1f, 0.1f, 1, 0, border);
  gl_.glUniform1i(uTextured_, 1);
  gl_.glDrawArrays(GL_TRIANGLES, border, picture - border);
  // The mapped ground shows through the wedge, which ends at the map's edge.
  gl_.glEnable(GL_SCISSOR_TEST);
  // glScissor counts rows from the bottom. With a height of 600, top 20 and side 400, the square
  // starts at row 180.
  gl_.glScissor(static_cast<GLint>(std::lround(left)), static_cast<GLint>(std::lround(height - top - side)),
                static_cast<GLsizei>(std::lround(side)), static_cast<GLsizei>(std::lround(side)));
  gl_.glEnable(GL_BLEND);
  gl_.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The wedge blends 45% white over the picture.
  flat(1, 1, 1, 0.45f, picture, wedge);
  gl_.glDisable(GL_BLEND);
  gl_.glDisable(GL_SCISSOR_TEST);
  flat(1, 1, 1, 1, wedge, rim);
  flat(0.85f, 0.1f, 0.1f, 1, rim, dot);
  gl_.glBindVertexArray(0);
  gl_.glBindBuffer(GL_ARRAY_BUFFER, 0);
  program_->release();
}

}  // namespace platform::gl
