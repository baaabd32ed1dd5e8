#include "export/height_files.h"

#include <OpenEXR/IexBaseExc.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "export/atomic_file.h"
#include "export/map_rows.h"
#include "export/png_file.h"
#include "landscape/progress.h"

namespace exporting {
namespace {

// OpenEXR writes through a stream that it may seek back on (the table of line
// offsets comes last but stands first): the file is made in memory and then
// written whole.
class MemoryExrStream : public Imf::OStream {
 public:
  MemoryExrStream() : Imf::OStream("memory") {}
  void write(const char c[], int n) override {
    if (n <= 0) return;
    const std::size_t end = position_ + static_cast<std::size_t>(n);
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, c, static_cast<std::size_t>(n));
    position_ = end;
  }
  uint64_t tellp() override { return position_; }
  void seekp(uint64_t pos) override { position_ = static_cast<std::size_t>(pos); }
  const std::vector<char>& Bytes() const { return bytes_; }

 private:
  std::vector<char> bytes_;
  std::size_t position_ = 0;
};

// Rows handed to OpenEXR at a time: whole ZIP blocks of 16 rows, with a yield
// after each batch.
constexpr int kExrRowsPerBatch = 64;

}  // namespace

HeightBounds BoundsOf(const landscape::tMapOfSingle& heights) {
  const std::size_t count = static_cast<std::size_t>(heights.Side()) * static_cast<std::size_t>(heights.Side());
  if (count == 0) return {};
  const auto [lowest, highest] = std::minmax_element(heights.Data(), heights.Data() + count);
  return {*lowest, *highest};
}

std::uint16_t HeightSample(float h, const HeightBounds& bounds) {
  const long double range = static_cast<long double>(bounds.Highest) - bounds.Lowest;
  if (!(range > 0)) return 0;
  // rint rounds as nearbyint does (halves to even), in one instruction
  // instead of a library call that keeps the inexact flag.
  const long double v = std::rint((static_cast<long double>(h) - bounds.Lowest) / range * 65535.0L);
  if (!(v > 0)) return 0;
  // Through a double, which holds the whole number exactly: the conversion of
  // an extended value to an integer switches the x87 rounding mode there and
  // back, which on some processors costs several times the formula.
  return v >= 65535.0L ? 65535 : static_cast<std::uint16_t>(static_cast<double>(v));
}

void WriteHeightsPng16(AtomicFile& file, const landscape::tMapOfSingle& heights, const HeightBounds& bounds) {
  const int side = heights.Side();
  WritePng(file, {side, side, 16, PngColour::Grey}, MapRows(heights, 2, [&](float h, std::uint8_t* out) {
                 const std::uint16_t v = HeightSample(h, bounds);
                 out[0] = static_cast<std::uint8_t>(v >> 8);  // PNG stores samples big-endian
                 out[1] = static_cast<std::uint8_t>(v);
               }));
}

void WriteHeightsR16(AtomicFile& file, const landscape::tMapOfSingle& heights, const HeightBounds& bounds) {
  const int side = heights.Side();
  const auto fill = MapRows(heights, 2, [&](float h, std::uint8_t* out) {
    const std::uint16_t v = HeightSample(h, bounds);
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
  });
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(side) * 2 * kMapRowsPerBand);
  for (int y = 0; y < side && !file.Failed(); y += kMapRowsPerBand) {
    const int count = std::min(kMapRowsPerBand, side - y);
    fill(y, count, rows.data());
    file.Append(rows.data(), static_cast<std::size_t>(side) * 2 * count);
    landscape::YieldToUserInterface();
  }
}

void WriteHeightsExr(AtomicFile& file, const landscape::tMapOfSingle& heights) {
  const int side = heights.Side();
  MemoryExrStream stream;
  try {
    Imf::Header header(side, side);
    header.compression() = Imf::ZIP_COMPRESSION;
    header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
    Imf::OutputFile exr(stream, header);
    // A map column is contiguous: along x the next pixel is a column further,
    // along y the next float.
    Imf::FrameBuffer frame;
    frame.insert("Y", Imf::Slice(Imf::FLOAT, const_cast<char*>(reinterpret_cast<const char*>(heights.Data())),
                                 sizeof(float) * static_cast<std::size_t>(side), sizeof(float)));
    exr.setFrameBuffer(frame);
    for (int y = 0; y < side; y += kExrRowsPerBatch) {
      exr.writePixels(std::min(kExrRowsPerBatch, side - y));
      landscape::YieldToUserInterface();
    }
  } catch (const Iex::BaseExc& e) {
    throw WriteError(file.Path(), e.what());
  } catch (const std::bad_alloc&) {
    throw WriteError(file.Path(), "out of memory");
  }
  file.Append(stream.Bytes().data(), stream.Bytes().size());
}

}  // namespace exporting
