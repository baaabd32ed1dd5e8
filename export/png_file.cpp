#include "export/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "export/atomic_file.h"

namespace exporting {
namespace {

// What libpng's callbacks reach: the file the bytes go to, the text of the
// error that stopped libpng and of the warning before it.
struct PngSink {
  AtomicFile* file;
  char message[512];
  char warning[256];
};

// libpng's default handler prints "libpng error: ..." and jumps back; this one
// keeps the text for the WriteError instead, with the warning that often
// gives the detail ("Invalid IHDR data (Image width is zero in IHDR)").
void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  const char* text = message ? message : "libpng error";
  if (sink->warning[0] != '\0') {
    std::snprintf(sink->message, sizeof sink->message, "%s (%s)", text, sink->warning);
  } else {
    std::snprintf(sink->message, sizeof sink->message, "%s", text);
  }
  png_longjmp(png, 1);
}

// Warnings do not stop the file and are not shown; the last one is kept for
// an error that may follow.
void OnPngWarning(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->warning, sizeof sink->warning, "%s", message ? message : "");
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->file->Append(data, size)) png_error(png, sink->file->Failure().c_str());
}

void OnPngFlush(png_structp) {}

int ColourTypeOf(PngColour colour) {
  switch (colour) {
    case PngColour::Grey: return PNG_COLOR_TYPE_GRAY;
    case PngColour::Rgb: return PNG_COLOR_TYPE_RGB;
    case PngColour::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
  }
  return PNG_COLOR_TYPE_RGB;
}

int ChannelsOf(PngColour colour) {
  switch (colour) {
    case PngColour::Grey: return 1;
    case PngColour::Rgb: return 3;
    case PngColour::Rgba: return 4;
  }
  return 3;
}

// Writes the header and every row; false when libpng reports an error, its
// text then in sink->message. Holds no object with a destructor, since
// libpng's errors jump back here.
bool WriteRows(png_structp png, png_infop info, PngSink* sink, const PngLayout& layout,
               const std::function<void(int, std::uint8_t*)>& fillRow, png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width), static_cast<png_uint_32>(layout.Height),
               layout.BitDepth, ColourTypeOf(layout.Colour), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < layout.Height; ++y) {
    fillRow(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

class PngWriter {
 public:
  explicit PngWriter(PngSink* sink)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

}  // namespace

std::size_t PngRowBytes(const PngLayout& layout) {
  return static_cast<std::size_t>(layout.Width < 0 ? 0 : layout.Width) * ChannelsOf(layout.Colour) *
         (layout.BitDepth / 8);
}

void WritePngFile(const std::string& path, const PngLayout& layout,
                  const std::function<void(int y, std::uint8_t* row)>& fillRow) {
  if (layout.BitDepth != 8 && layout.BitDepth != 16) throw WriteError(path, "PNG samples have 8 or 16 bits here");
  AtomicFile file(path);
  PngSink sink{&file, {}, {}};
  std::vector<png_byte> row(PngRowBytes(layout));
  {
    const PngWriter writer(&sink);
    if (!writer.Info()) throw WriteError(path, "out of memory");
    if (!WriteRows(writer.Png(), writer.Info(), &sink, layout, fillRow, row.data())) throw WriteError(path, sink.message);
  }
  file.Commit();
}

}  // namespace exporting
