#include "export/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include "export/atomic_file.h"
#include "export/large_buffer.h"
#include "landscape/progress.h"

namespace exporting {
namespace {

constexpr int kCompressionLevel = 1;  // zlib's fastest

// What libpng's callbacks reach: where the bytes go (a file or memory), the
// text of the error that stopped libpng and of the warning before it.
struct PngSink {
  AtomicFile* file;
  std::vector<std::uint8_t>* memory;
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
  if (sink->memory) {
    try {
      sink->memory->insert(sink->memory->end(), data, data + size);
    } catch (const std::bad_alloc&) {
      png_error(png, "out of memory");
    }
    return;
  }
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
               const std::function<void(int, std::uint8_t*)>& fillRow, png_byte* row, bool yieldPerRow) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
  // Fast compression: landscapes are large (a depth-10 texture is 50 MB of
  // pixels), and the fastest level with the "Up" filter alone writes them
  // three times faster than libpng's defaults for files about a tenth larger.
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width), static_cast<png_uint_32>(layout.Height),
               layout.BitDepth, ColourTypeOf(layout.Colour), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < layout.Height; ++y) {
    fillRow(y, row);
    png_write_row(png, row);
    // A large picture keeps the window alive, and a cancel reaches it.
    if (yieldPerRow) landscape::YieldToUserInterface();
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

namespace {

// Runs libpng over every row into sink; throws WriteError naming name.
void EncodeInto(PngSink& sink, const std::string& name, const PngLayout& layout,
                const std::function<void(int y, std::uint8_t* row)>& fillRow, bool yieldPerRow) {
  if (layout.BitDepth != 8 && layout.BitDepth != 16) throw WriteError(name, "PNG samples have 8 or 16 bits here");
  std::vector<png_byte> row(PngRowBytes(layout));
  const PngWriter writer(&sink);
  if (!writer.Info()) throw WriteError(name, "out of memory");
  if (!WriteRows(writer.Png(), writer.Info(), &sink, layout, fillRow, row.data(), yieldPerRow))
    throw WriteError(name, sink.message);
}

}  // namespace

void WritePngFile(const std::string& path, const PngLayout& layout,
                  const std::function<void(int y, std::uint8_t* row)>& fillRow) {
  AtomicFile file(path);
  PngSink sink{&file, nullptr, {}, {}};
  EncodeInto(sink, path, layout, fillRow, true);
  file.Commit();
}

std::vector<std::uint8_t> EncodePng(const std::string& name, const PngLayout& layout,
                                    const std::function<void(int y, std::uint8_t* row)>& fillRow) {
  std::vector<std::uint8_t> bytes;
  // Room for the pixels as they are, which compressed pictures rarely exceed.
  ReserveLarge(bytes, PngRowBytes(layout) * static_cast<std::size_t>(layout.Height < 0 ? 0 : layout.Height));
  PngSink sink{nullptr, &bytes, {}, {}};
  EncodeInto(sink, name, layout, fillRow, false);
  return bytes;
}

}  // namespace exporting
