#include "export/png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "export/atomic_file.h"
#include "export/large_buffer.h"

namespace exporting {
namespace {

// Fast compression: landscapes are large (a depth-10 texture is 50 MB of
// pixels), and zlib's fastest level with the "Up" filter alone writes them
// three times faster than libpng's defaults for files about a tenth larger.
constexpr int kCompressionLevel = 1;
constexpr int kWindowBits = 15;  // zlib's largest window, 32 KB
constexpr int kMemoryLevel = 8;  // zlib's default
// The zlib stream's two header bytes for that window and level: deflate with
// a 32 KB window (0x78), the fastest compression and no dictionary (0x01).
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr std::uint8_t kFilterNone = 0, kFilterUp = 2;

// The filtered rows are compressed in segments of whole rows, each on its own
// (its deflate data ends on a byte boundary and the next segment's continues
// the stream), within zlib's 64 KB window: past it, zlib slides the window, a
// pass over its whole hash table for every further 32 KB, which doubles the
// time of a depth-10 splat map. Segments this small cost the compression
// little: the depth-10 texture grows by 0.1 %, the splat maps by 4 % (but by
// 2 % more for the texture were they cut within rows). A row longer than a
// segment is cut into segments of this size.
constexpr std::size_t kSegmentBytes = 63 * 1024;
// Segments a stripe of rows holds, handed from one thread to the other at a
// time.
constexpr int kSegmentsPerStripe = 4;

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

// libpng's steps below return false when libpng reports an error, its text
// then in sink->message. They hold no object with a destructor, since
// libpng's errors jump back into them.

// The signature and the header chunk.
bool StartPng(png_structp png, png_infop info, PngSink* sink, const PngLayout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width), static_cast<png_uint_32>(layout.Height),
               layout.BitDepth, ColourTypeOf(layout.Colour), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

// A data chunk holding pieces of the zlib stream, one after the other.
struct Piece {
  const std::uint8_t* Data;
  std::size_t Size;
};
bool WriteDataChunk(png_structp png, const Piece* pieces, int count) {
  if (setjmp(png_jmpbuf(png))) return false;
  std::size_t size = 0;
  for (int k = 0; k < count; ++k) size += pieces[k].Size;
  png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"), size);
  for (int k = 0; k < count; ++k) png_write_chunk_data(png, pieces[k].Data, pieces[k].Size);
  png_write_chunk_end(png);
  return true;
}

bool EndPng(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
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

// The "Up" filter of a row of bytes: each byte less the byte above it.
void FilterUp(const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes, std::uint8_t* out) {
  for (std::size_t b = 0; b < bytes; ++b) out[b] = static_cast<std::uint8_t>(row[b] - above[b]);
}

// Rows a segment of the layout holds: as many filtered rows as fit in
// kSegmentBytes, at least one.
int SegmentRows(const PngLayout& layout) {
  return static_cast<int>(std::max<std::size_t>(1, kSegmentBytes / (PngRowBytes(layout) + 1)));
}

int StripeRows(const PngLayout& layout) { return kSegmentsPerStripe * SegmentRows(layout); }

// One stripe compressed: its part of the deflate data (its segments'), the
// Adler-32 checksum of its filtered bytes and their count.
struct Stripe {
  std::vector<std::uint8_t> Bytes;
  std::size_t Size = 0;
  uLong Adler = 0;
  std::size_t FilteredBytes = 0;
};

// Compresses stripes of a picture, with its own scratch rows and deflate
// state, so that each thread has one.
class StripeCompressor {
 public:
  StripeCompressor(const std::string& name, const PngLayout& layout, const PngRowsFiller& fill)
      : name_(name), layout_(layout), fill_(fill), rowBytes_(PngRowBytes(layout)), rows_(StripeRows(layout)) {
    raw_.resize((static_cast<std::size_t>(rows_) + 1) * rowBytes_);
    filtered_.resize(static_cast<std::size_t>(rows_) * (rowBytes_ + 1));
    // Raw deflate data: the stream's header and checksum are the picture's,
    // not the stripe's.
    const int status =
        deflateInit2(&stream_, kCompressionLevel, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status != Z_OK) throw WriteError(name_, "zlib cannot compress the picture");
  }
  ~StripeCompressor() { deflateEnd(&stream_); }
  StripeCompressor(const StripeCompressor&) = delete;
  StripeCompressor& operator=(const StripeCompressor&) = delete;

  // Stripe k: rows k x rows_ onwards. The first stripe's data starts with the
  // zlib header, and the last one's last segment ends the deflate stream; the
  // other segments end on a byte boundary without ending it.
  void operator()(std::size_t k, Stripe& stripe) {
    const int first = static_cast<int>(k) * rows_;
    const int count = std::min(rows_, layout_.Height - first);
    const bool last = first + count == layout_.Height;
    // The row above the stripe as well, which its first row's filter needs.
    const int above = first > 0 ? 1 : 0;
    fill_(first - above, count + above, raw_.data());
    std::uint8_t* out = filtered_.data();
    for (int r = 0; r < count; ++r) {
      const std::uint8_t* row = raw_.data() + static_cast<std::size_t>(r + above) * rowBytes_;
      if (first + r == 0) {
        *out++ = kFilterNone;
        std::memcpy(out, row, rowBytes_);
      } else {
        *out++ = kFilterUp;
        FilterUp(row, row - rowBytes_, rowBytes_, out);
      }
      out += rowBytes_;
    }
    stripe.FilteredBytes = static_cast<std::size_t>(out - filtered_.data());
    stripe.Adler = adler32_z(adler32_z(0, nullptr, 0), filtered_.data(), stripe.FilteredBytes);

    // Room for the header and, for each segment, the worst case of deflate and
    // the empty block that ends it on a byte boundary.
    const std::size_t segmentBytes =
        std::min(kSegmentBytes, static_cast<std::size_t>(SegmentRows(layout_)) * (rowBytes_ + 1));
    const std::size_t segments = (stripe.FilteredBytes + segmentBytes - 1) / segmentBytes;
    const std::size_t room = sizeof kZlibHeader + segments * (deflateBound(&stream_, segmentBytes) + 16);
    if (stripe.Bytes.size() < room) stripe.Bytes.resize(room);
    stripe.Size = 0;
    if (first == 0) {
      std::memcpy(stripe.Bytes.data(), kZlibHeader, sizeof kZlibHeader);
      stripe.Size = sizeof kZlibHeader;
    }
    for (std::size_t from = 0; from < stripe.FilteredBytes; from += segmentBytes) {
      const std::size_t bytes = std::min(segmentBytes, stripe.FilteredBytes - from);
      const bool end = last && from + bytes == stripe.FilteredBytes;
      deflateReset(&stream_);
      stream_.next_in = filtered_.data() + from;
      stream_.avail_in = static_cast<uInt>(bytes);
      stream_.next_out = stripe.Bytes.data() + stripe.Size;
      stream_.avail_out = static_cast<uInt>(room - stripe.Size);
      const int status = deflate(&stream_, end ? Z_FINISH : Z_SYNC_FLUSH);
      if (status != (end ? Z_STREAM_END : Z_OK) || stream_.avail_in != 0 || stream_.avail_out == 0)
        throw WriteError(name_, "zlib could not compress the picture");
      stripe.Size = room - stream_.avail_out;
    }
  }

 private:
  const std::string& name_;
  const PngLayout& layout_;
  const PngRowsFiller& fill_;
  std::size_t rowBytes_;
  int rows_;
  std::vector<std::uint8_t> raw_, filtered_;
  z_stream stream_{};
};

// Writes the picture into sink; throws WriteError naming name. libpng frames
// the chunks; the stripes, compressed on both cores, are its data chunks, one
// a stripe.
void EncodeInto(PngSink& sink, const std::string& name, const PngLayout& layout, const PngRowsFiller& fill,
                BlockSharing sharing) {
  if (layout.BitDepth != 8 && layout.BitDepth != 16) throw WriteError(name, "PNG samples have 8 or 16 bits here");
  const PngWriter writer(&sink);
  if (!writer.Info()) throw WriteError(name, "out of memory");
  if (!StartPng(writer.Png(), writer.Info(), &sink, layout)) throw WriteError(name, sink.message);
  const std::size_t rows = static_cast<std::size_t>(StripeRows(layout));
  const std::size_t stripes = (static_cast<std::size_t>(layout.Height) + rows - 1) / rows;
  std::size_t written = 0;
  uLong adler = adler32_z(0, nullptr, 0);
  bool failed = false;
  try {
    FormBlocksInOrder<Stripe>(
        stripes, [&] { return StripeCompressor(name, layout, fill); },
        [&](const Stripe& stripe) {
          adler = adler32_combine(adler, stripe.Adler, static_cast<z_off_t>(stripe.FilteredBytes));
          // The stream ends with its checksum, big-endian.
          const std::uint8_t checksum[4] = {static_cast<std::uint8_t>(adler >> 24),
                                            static_cast<std::uint8_t>(adler >> 16),
                                            static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
          const Piece pieces[2] = {{stripe.Bytes.data(), stripe.Size}, {checksum, ++written == stripes ? 4u : 0u}};
          failed = !WriteDataChunk(writer.Png(), pieces, 2);
          return !failed;
        },
        sharing);
  } catch (const std::bad_alloc&) {
    throw WriteError(name, "out of memory");
  }
  if (failed || !EndPng(writer.Png())) throw WriteError(name, sink.message);
}

}  // namespace

std::size_t PngRowBytes(const PngLayout& layout) {
  return static_cast<std::size_t>(layout.Width < 0 ? 0 : layout.Width) * ChannelsOf(layout.Colour) *
         (layout.BitDepth / 8);
}

void WritePng(AtomicFile& file, const PngLayout& layout, const PngRowsFiller& fill) {
  PngSink sink{&file, nullptr, {}, {}};
  EncodeInto(sink, file.Path(), layout, fill, BlockSharing::BothCores);
}

void WritePngFile(const std::string& path, const PngLayout& layout, const PngRowsFiller& fill) {
  AtomicFile file(path);
  WritePng(file, layout, fill);
  file.Commit();
}

std::vector<std::uint8_t> EncodePng(const std::string& name, const PngLayout& layout, const PngRowsFiller& fill,
                                    BlockSharing sharing) {
  std::vector<std::uint8_t> bytes;
  // Room for the pixels as they are, which compressed pictures rarely exceed.
  ReserveLarge(bytes, PngRowBytes(layout) * static_cast<std::size_t>(layout.Height < 0 ? 0 : layout.Height));
  PngSink sink{nullptr, &bytes, {}, {}};
  EncodeInto(sink, name, layout, fill, sharing);
  return bytes;
}

}  // namespace exporting
