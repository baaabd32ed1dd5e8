/*
 * Encodes pixels to an in-memory JPEG with libjpeg, whose errors longjmp back into WriteJpeg
 * through JpegFailure. EncoderOwner keeps the encoder on the heap and releases it in its
 * destructor, so cleanup happens whether WriteJpeg returns normally or jumps out. EncodeJpeg
 * copies libjpeg's buffer into a vector before the owner frees it.
 */
#include "tools/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "landscape/jpeg_failure.h"

namespace tools {
namespace {

using landscape::JpegFailure;

struct JpegEncoder {
  jpeg_compress_struct info;
  JpegFailure failure;  // jumps back to WriteJpeg, which holds no C++ object with a destructor
  unsigned char* output;  // malloc'ed by libjpeg's memory destination
  unsigned long outputSize;
};

bool WriteJpeg(JpegEncoder* encoder, const std::uint8_t* samples, int width, int height, JpegSamples layout,
               const JpegWriteOptions* options) {
  encoder->info.err = jpeg_std_error(&encoder->failure.manager);
  encoder->failure.manager.error_exit = landscape::JumpOnJpegError;
  // setjmp returns nonzero when error_exit jumps back. Returning false then leaves all cleanup to
  // EncoderOwner.
  if (setjmp(encoder->failure.jump)) return false;
  jpeg_create_compress(&encoder->info);
  // libjpeg allocates the output buffer with malloc and sets output and outputSize as it writes.
  jpeg_mem_dest(&encoder->info, &encoder->output, &encoder->outputSize);
  encoder->info.image_width = static_cast<JDIMENSION>(width);
  encoder->info.image_height = static_cast<JDIMENSION>(height);
  switch (layout) {
    case JpegSamples::kBgr:
      encoder->info.input_components = 3;
      encoder->info.in_color_space = JCS_EXT_BGR;
      break;
    case JpegSamples::kGrey:
      encoder->info.input_components = 1;
      encoder->info.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegSamples::kCmyk:
      encoder->info.input_components = 4;
      encoder->info.in_color_space = JCS_CMYK;
      break;
  }
  // jpeg_set_defaults derives the component setup from in_color_space, so it must come after the
  // switch, and jpeg_set_quality must come after it.
  jpeg_set_defaults(&encoder->info);
  jpeg_set_quality(&encoder->info, options->quality, TRUE);
  encoder->info.optimize_coding = TRUE;
  // Sampling factors of 1 on every component keep colour at full resolution; libjpeg's defaults
  // halve chroma both ways.
  if (options->fullChroma) {
    for (int c = 0; c < encoder->info.num_components; ++c) {
      encoder->info.comp_info[c].h_samp_factor = 1;
      encoder->info.comp_info[c].v_samp_factor = 1;
    }
  }
  if (options->progressive) jpeg_simple_progression(&encoder->info);
  jpeg_start_compress(&encoder->info, TRUE);
  // Bytes per input row: 100 pixels of BGR give 300.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * encoder->info.input_components;
  while (encoder->info.next_scanline < encoder->info.image_height) {
    // libjpeg's row type is non-const, hence the cast on the caller's const samples.
    JSAMPROW row = const_cast<JSAMPROW>(samples + encoder->info.next_scanline * rowBytes);
    jpeg_write_scanlines(&encoder->info, &row, 1);
  }
  jpeg_finish_compress(&encoder->info);
  return true;
}

class EncoderOwner {
 public:
  // new JpegEncoder() value-initialises the struct, so output starts null and free() on it does
  // nothing when encoding never got that far.
  EncoderOwner() : encoder_(new JpegEncoder()) {}
  ~EncoderOwner() {
    jpeg_destroy_compress(&encoder_->info);
    std::free(encoder_->output);
    delete encoder_;
  }
  EncoderOwner(const EncoderOwner&) = delete;
  EncoderOwner& operator=(const EncoderOwner&) = delete;
  JpegEncoder* get() const { return encoder_; }

 private:
  JpegEncoder* encoder_;
};

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const std::uint8_t* samples, int width, int height, JpegSamples layout,
                                     const JpegWriteOptions& options) {
  // Sizes that are zero or negative are refused before libjpeg is involved.
  if (width <= 0 || height <= 0) throw std::runtime_error("Cannot encode an empty image as JPEG");
  EncoderOwner owner;
  JpegEncoder* encoder = owner.get();
  if (!WriteJpeg(encoder, samples, width, height, layout, &options)) {
    throw std::runtime_error(std::string("Cannot encode JPEG: ") + encoder->failure.message);
  }
  // The bytes are copied out here because the owner's destructor frees libjpeg's buffer.
  return std::vector<std::uint8_t>(encoder->output, encoder->output + encoder->outputSize);
}

std::vector<std::uint8_t> EncodeJpeg(const platform::TBitmap24& image, const JpegWriteOptions& options) {
  return EncodeJpeg(image.Bytes().data(), image.Width(), image.Height(), JpegSamples::kBgr, options);
}

}  // namespace tools
