#include "landscape/jpeg_loader.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "landscape/input_file.h"
#include "landscape/jpeg_failure.h"
#include "landscape/memory_budget.h"

namespace landscape {
namespace {

// Failures, and damaged data (a truncated file, a bad Huffman code), which
// libjpeg reports by a warning after which it carries on and makes up the
// missing pixels, both come back through longjmp to the functions that call
// setjmp (ReadHeader, ReadPixels).

// A progressive file may carry any number of scans, and each one costs a pass
// over the whole image; real encoders write about ten.
constexpr int kMaxScans = 500;

// Plain data, zeroed on creation, so that jpeg_destroy_decompress is safe
// whether or not jpeg_create_decompress got through.
struct JpegDecoder {
  jpeg_decompress_struct info;
  JpegFailure failure;
  jpeg_progress_mgr progress;
};

// Level -1 is a warning about damaged data; higher levels are trace output.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) JumpWithLibraryMessage(info);
}

void OnProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    JpegFailure* failure = FailureOf(info);
    std::snprintf(failure->message, sizeof failure->message, "more than %d scans", kMaxScans);
    std::longjmp(failure->jump, 1);
  }
}

// Where the compressed bytes come from: an open file, or else a buffer; size
// is the whole input's either way.
struct JpegInput {
  std::FILE* file = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

constexpr std::uint64_t kBytesPerGB = 1000000000;

// A number of bytes in gigabytes with one decimal, rounded up when up.
std::string Gigabytes(std::uint64_t bytes, bool up) {
  const std::uint64_t tenths = bytes / (kBytesPerGB / 10) + (up && bytes % (kBytesPerGB / 10) != 0 ? 1 : 0);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Why the picture the header claims cannot be decoded here, or "", decided
// from the header alone, before any pixel is made.
// - Its pixels, and for a progressive file the coefficients held for every
//   block, need more memory than the process may still take.
// - Its first scan needs more bytes than the input has. Each block of the
//   first scan carries at least one Huffman code of at least one bit (the
//   first scan of a component is its DC scan; an AC scan first is refused by
//   the library), so a file holds at least a bit per block of it. Arithmetic
//   coding has no such floor and is not judged so.
std::string ClaimRefusal(const jpeg_decompress_struct& info, std::uint64_t inputBytes, std::uint64_t allowance) {
  const std::uint64_t width = info.image_width, height = info.image_height;
  const std::string claimed = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  std::uint64_t needed = width * height * 3;
  if (info.progressive_mode || info.buffered_image) {
    for (int c = 0; c < info.num_components; ++c) {
      const jpeg_component_info& component = info.comp_info[c];
      needed += static_cast<std::uint64_t>(component.width_in_blocks) * component.height_in_blocks * DCTSIZE2 *
                sizeof(JCOEF);
    }
  }
  if (needed > allowance)
    return "its " + claimed + " would need " + Gigabytes(needed, true) + " GB, more than the " +
           Gigabytes(allowance, false) + " GB this process may still take";
  if (info.arith_code) return "";
  // The library counts a scan's MCUs only when decoding starts; the header
  // has given the sampling factors and each component's blocks.
  std::uint64_t blocks = 0;
  if (info.comps_in_scan == 1) {
    blocks = static_cast<std::uint64_t>(info.cur_comp_info[0]->width_in_blocks) * info.cur_comp_info[0]->height_in_blocks;
  } else {
    const auto roundedUp = [](std::uint64_t a, std::uint64_t b) { return b == 0 ? 0 : (a + b - 1) / b; };
    const std::uint64_t mcus = roundedUp(width, static_cast<std::uint64_t>(info.max_h_samp_factor) * DCTSIZE) *
                               roundedUp(height, static_cast<std::uint64_t>(info.max_v_samp_factor) * DCTSIZE);
    std::uint64_t blocksPerMcu = 0;
    for (int c = 0; c < info.comps_in_scan; ++c)
      blocksPerMcu += static_cast<std::uint64_t>(info.cur_comp_info[c]->h_samp_factor) * info.cur_comp_info[c]->v_samp_factor;
    blocks = mcus * blocksPerMcu;
  }
  if (inputBytes < blocks / 8)
    return "its " + std::to_string(inputBytes) + " bytes cannot hold the " + claimed + " its header claims";
  return "";
}

// Creates the decompressor over the input and reads the headers up to the
// first scan. False with the reason in decoder->failure.message on failure.
bool ReadHeader(JpegDecoder* decoder, const JpegInput& input) {
  decoder->info.err = jpeg_std_error(&decoder->failure.manager);
  decoder->failure.manager.error_exit = JumpOnJpegError;
  decoder->failure.manager.emit_message = OnMessage;
  if (setjmp(decoder->failure.jump)) return false;
  jpeg_create_decompress(&decoder->info);
  decoder->progress.progress_monitor = OnProgress;
  decoder->info.progress = &decoder->progress;
  if (input.file) {
    jpeg_stdio_src(&decoder->info, input.file);
  } else {
    jpeg_mem_src(&decoder->info, input.data, static_cast<unsigned long>(input.size));
  }
  jpeg_read_header(&decoder->info, TRUE);
  return true;
}

// Decodes every row straight into pixels (rowBytes apart, row 0 at the top) as
// blue, green, red bytes, then reads the rest of the file up to its end
// marker. The decoder keeps its defaults otherwise: no scaling, the accurate
// integer DCT, smooth chroma upsampling. Expects a width x height image.
bool ReadPixels(JpegDecoder* decoder, std::uint8_t* pixels, std::size_t rowBytes, int width, int height) {
  if (setjmp(decoder->failure.jump)) return false;
  decoder->info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&decoder->info);
  if (decoder->info.output_components != 3 || static_cast<int>(decoder->info.output_width) != width ||
      static_cast<int>(decoder->info.output_height) != height) {
    std::snprintf(decoder->failure.message, sizeof decoder->failure.message, "unexpected output format");
    return false;
  }
  while (decoder->info.output_scanline < decoder->info.output_height) {
    JSAMPROW row = pixels + decoder->info.output_scanline * rowBytes;
    if (jpeg_read_scanlines(&decoder->info, &row, 1) != 1) {
      std::snprintf(decoder->failure.message, sizeof decoder->failure.message, "decoding stopped early");
      return false;
    }
  }
  jpeg_finish_decompress(&decoder->info);
  return true;
}

class DecoderOwner {
 public:
  DecoderOwner() : decoder_(new JpegDecoder()) {}
  ~DecoderOwner() {
    jpeg_destroy_decompress(&decoder_->info);
    delete decoder_;
  }
  DecoderOwner(const DecoderOwner&) = delete;
  DecoderOwner& operator=(const DecoderOwner&) = delete;
  JpegDecoder* get() const { return decoder_; }

 private:
  JpegDecoder* decoder_;
};

[[noreturn]] void FailDecoding(const std::string& name, const std::string& reason) {
  throw std::runtime_error("Cannot decode JPEG file " + name + ": " + reason);
}

std::unique_ptr<platform::TBitmap24> Decode(const JpegInput& input, const std::string& nameForMessages, int maxSide,
                                            std::uint64_t memoryAllowance) {
  DecoderOwner owner;
  JpegDecoder* decoder = owner.get();
  if (!ReadHeader(decoder, input)) FailDecoding(nameForMessages, decoder->failure.message);

  const J_COLOR_SPACE space = decoder->info.jpeg_color_space;
  if (space == JCS_CMYK || space == JCS_YCCK) FailDecoding(nameForMessages, "CMYK images are not supported");
  const JDIMENSION width = decoder->info.image_width;
  const JDIMENSION height = decoder->info.image_height;
  const int limit = maxSide < kMaxJpegSide ? maxSide : kMaxJpegSide;
  if (width > static_cast<JDIMENSION>(limit) || height > static_cast<JDIMENSION>(limit)) {
    FailDecoding(nameForMessages, std::to_string(width) + " x " + std::to_string(height) +
                                      " pixels is larger than " + std::to_string(limit) + " pixels a side");
  }

  if (const std::string refusal = ClaimRefusal(decoder->info, input.size, memoryAllowance); !refusal.empty())
    FailDecoding(nameForMessages, refusal);

  auto bitmap = std::make_unique<platform::TBitmap24>(static_cast<int>(width), static_cast<int>(height));
  if (!ReadPixels(decoder, bitmap->ScanLine(0), bitmap->RowBytes(), bitmap->Width(), bitmap->Height())) {
    FailDecoding(nameForMessages, decoder->failure.message);
  }
  return bitmap;
}

[[noreturn]] void FailReading(const std::string& name, const std::string& reason) {
  throw std::runtime_error("Cannot read file " + name + ": " + reason);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::unique_ptr<platform::TBitmap24> LoadJpegBitmapFromMemory(const std::uint8_t* data, std::size_t size,
                                                              const std::string& nameForMessages, int maxSide,
                                                              std::optional<std::uint64_t> memoryAllowance) {
  return Decode(JpegInput{nullptr, data, size}, nameForMessages, maxSide,
                memoryAllowance ? *memoryAllowance : AvailableMemoryBytes());
}

std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(const std::string& fileName) {
  InputFile input(fileName);
  return LoadJpegBitmap(input, fileName);
}

std::unique_ptr<platform::TBitmap24> LoadJpegBitmap(InputFile& input, const std::string& fileName) {
  if (input.Missing()) throw std::runtime_error("Cannot open file " + fileName);
  if (!input.Opened()) FailReading(fileName, input.Problem());
  if (input.Size() > kMaxJpegFileBytes) {
    FailReading(fileName, "its " + std::to_string(input.Size()) + " bytes are more than a picture of at most " +
                              std::to_string(kMaxJpegSide) + " x " + std::to_string(kMaxJpegSide) +
                              " pixels needs");
  }
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(input.Descriptor(), "rb"));
  if (!file) FailReading(fileName, std::strerror(errno));
  input.Release();  // the stream closes it now
  return Decode(JpegInput{file.get(), nullptr, static_cast<std::size_t>(input.Size())}, fileName, kMaxJpegSide,
                AvailableMemoryBytes());
}

}  // namespace landscape
