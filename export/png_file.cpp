#include "export/png_file.h"

#include <immintrin.h>
#include <isa-l/igzip_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "export/atomic_file.h"
#include "export/large_buffer.h"

namespace exporting {
namespace {

// Fast compression: landscapes are large (a depth-10 texture is 50 MB of
// pixels). ISA-L's deflate at its level 2 with the "Up" filter alone writes
// them about four times faster than zlib's fastest level, and smaller; the
// data is the same standard deflate stream any PNG reader inflates.
constexpr int kCompressionLevel = 2;
constexpr std::size_t kLevelBufferBytes = ISAL_DEF_LVL2_DEFAULT;
constexpr int kWindowBits = 15;  // deflate's largest window, 32 KB
static_assert(kWindowBits == ISAL_DEF_MAX_HIST_BITS);
// The zlib stream's two header bytes for that window: deflate with a 32 KB
// window (0x78), a fast compression and no dictionary (0x01).
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr std::uint8_t kFilterNone = 0, kFilterUp = 2;

// The filtered rows are compressed in segments of whole rows, each on its own
// (its deflate data ends on a byte boundary and the next segment's continues
// the stream). Segments this small cost the compression little and make it
// faster: four times as large ones make the depth-10 texture 0.03 % smaller
// and take a quarter longer. A row longer than a segment is cut into segments
// of this size.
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

#if defined(__x86_64__)
__attribute__((target("avx"))) void ClearUpperHalves() { _mm256_zeroupper(); }
#endif

// ISA-L's vector code may return with the upper halves of the AVX registers
// still in use; until they are cleared, each SSE instruction of this program
// (built for plain x86-64) waits on them, which made the filling of the next
// stripe's rows two to three times slower. Clears them where there are any.
void AfterIsal() {
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) ClearUpperHalves();
#endif
}

// Compresses stripes of a picture, with its own scratch rows and deflate
// state, so that each thread has one.
class StripeCompressor {
 public:
  StripeCompressor(const std::string& name, const PngLayout& layout, const PngRowsFiller& fill)
      : name_(name),
        layout_(layout),
        fill_(fill),
        rowBytes_(PngRowBytes(layout)),
        rows_(StripeRows(layout)),
        stream_(std::make_unique<isal_zstream>()),
        levelBuffer_(kLevelBufferBytes) {
    raw_.resize((static_cast<std::size_t>(rows_) + 1) * rowBytes_);
    filtered_.resize(static_cast<std::size_t>(rows_) * (rowBytes_ + 1));
  }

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
    stripe.Adler = isal_adler32(1, filtered_.data(), stripe.FilteredBytes);

    // Room for the header and, for each segment, its bytes as they are (the
    // stored blocks deflate falls back to) with room to spare for block
    // headers and the empty block that ends it on a byte boundary.
    const std::size_t segmentBytes =
        std::min(kSegmentBytes, static_cast<std::size_t>(SegmentRows(layout_)) * (rowBytes_ + 1));
    const std::size_t segments = (stripe.FilteredBytes + segmentBytes - 1) / segmentBytes;
    const std::size_t room =
        sizeof kZlibHeader + segments * (segmentBytes + segmentBytes / 8 + 2 * ISAL_DEF_MAX_HDR_SIZE);
    if (stripe.Bytes.size() < room) stripe.Bytes.resize(room);
    stripe.Size = 0;
    if (first == 0) {
      std::memcpy(stripe.Bytes.data(), kZlibHeader, sizeof kZlibHeader);
      stripe.Size = sizeof kZlibHeader;
    }
    isal_zstream& s = *stream_;
    for (std::size_t from = 0; from < stripe.FilteredBytes; from += segmentBytes) {
      const std::size_t bytes = std::min(segmentBytes, stripe.FilteredBytes - from);
      const bool end = last && from + bytes == stripe.FilteredBytes;
      // Raw deflate data: the stream's header and checksum are the picture's,
      // not the segment's.
      isal_deflate_init(&s);
      s.level = kCompressionLevel;
      s.level_buf = levelBuffer_.data();
      s.level_buf_size = static_cast<std::uint32_t>(levelBuffer_.size());
      s.hist_bits = kWindowBits;
      s.gzip_flag = IGZIP_DEFLATE;
      s.flush = SYNC_FLUSH;
      s.end_of_stream = end ? 1 : 0;
      s.next_in = filtered_.data() + from;
      s.avail_in = static_cast<std::uint32_t>(bytes);
      s.next_out = stripe.Bytes.data() + stripe.Size;
      s.avail_out = static_cast<std::uint32_t>(room - stripe.Size);
      // Complete once every byte is taken and the stream ended (the last
      // segment) or flushed to a byte boundary (the others).
      if (isal_deflate(&s) != COMP_OK || s.avail_in != 0 ||
          s.internal_state.state != (end ? ZSTATE_END : ZSTATE_NEW_HDR))
        throw WriteError(name_, "the picture's compression failed");
      stripe.Size = room - s.avail_out;
    }
    AfterIsal();
  }

 private:
  const std::string& name_;
  const PngLayout& layout_;
  const PngRowsFiller& fill_;
  std::size_t rowBytes_;
  int rows_;
  std::vector<std::uint8_t> raw_, filtered_;
  std::unique_ptr<isal_zstream> stream_;  // a few hundred kilobytes
  std::vector<std::uint8_t> levelBuffer_;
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
          // zlib joins the stripes' checksums (ISA-L has no such function).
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
