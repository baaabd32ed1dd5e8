// Writes the JPEG loader's test corpus: a few small valid files and broken
// variants of them, each broken in one known way. Run it with the corpus
// folder (tests/data/jpeg) as its argument; the files are committed, so this
// is needed only to change them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/jpeg_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 16 x 8 colour gradient: red grows to the right, green downwards.
Bytes SmallColourJpeg() {
  platform::TBitmap24 image(16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) image.SetPixel(x, y, (x * 16) | ((y * 32) << 8) | (96 << 16));
  return tools::EncodeJpeg(image, {.quality = 90, .fullChroma = false});
}

Bytes SmallGreyJpeg() {
  std::vector<std::uint8_t> grey(8 * 8);
  for (int i = 0; i < 64; ++i) grey[i] = static_cast<std::uint8_t>(i * 4);
  return tools::EncodeJpeg(grey.data(), 8, 8, tools::JpegSamples::kGrey, {});
}

Bytes SmallCmykJpeg() {
  std::vector<std::uint8_t> cmyk(8 * 8 * 4, 40);
  return tools::EncodeJpeg(cmyk.data(), 8, 8, tools::JpegSamples::kCmyk, {});
}

// Offset of the first byte after the header of the first marker segment with
// the given code (0xDA: start of scan, 0xC0: frame, 0xC4: Huffman table).
std::size_t SegmentBody(const Bytes& jpeg, std::uint8_t code) {
  std::size_t at = 2;  // after the start-of-image marker
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    if (jpeg[at + 1] == code) return at + 4;
    at += 2 + length;
  }
  throw std::runtime_error("marker not found");
}

std::size_t ScanDataStart(const Bytes& jpeg) {
  const std::size_t body = SegmentBody(jpeg, 0xDA);
  const std::size_t length = (jpeg[body - 2] << 8) | jpeg[body - 1];
  return body - 2 + length;
}

Bytes WithWrongMagic(Bytes jpeg) {
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  jpeg.erase(jpeg.begin(), jpeg.begin() + 2);
  jpeg.insert(jpeg.begin(), png.begin(), png.end());
  return jpeg;
}

Bytes Cut(const Bytes& jpeg, std::size_t size) { return Bytes(jpeg.begin(), jpeg.begin() + size); }

// Runs of one-bits (stuffed 0xFF bytes) are no code of the standard tables.
Bytes WithBadHuffmanCodes(Bytes jpeg) {
  const std::size_t scan = ScanDataStart(jpeg);
  for (std::size_t i = scan; i + 1 < scan + 8; i += 2) {
    jpeg[i] = 0xFF;
    jpeg[i + 1] = 0x00;
  }
  return jpeg;
}

// The first table claims 255 codes of length 1, more than any table holds.
Bytes WithBogusHuffmanTable(Bytes jpeg) {
  const std::size_t table = SegmentBody(jpeg, 0xC4);
  jpeg[table + 1] = 0xFF;
  return jpeg;
}

Bytes WithFrameSize(Bytes jpeg, int width, int height) {
  const std::size_t frame = SegmentBody(jpeg, 0xC0);
  jpeg[frame + 1] = static_cast<std::uint8_t>(height >> 8);
  jpeg[frame + 2] = static_cast<std::uint8_t>(height);
  jpeg[frame + 3] = static_cast<std::uint8_t>(width >> 8);
  jpeg[frame + 4] = static_cast<std::uint8_t>(width);
  return jpeg;
}

void Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::string folder = argv[1];
    const Bytes colour = SmallColourJpeg();
    Write(folder, "valid_colour.jpg", colour);
    Write(folder, "valid_grey.jpg", SmallGreyJpeg());
    Write(folder, "empty.jpg", {});
    Write(folder, "wrong_magic.jpg", WithWrongMagic(colour));
    Write(folder, "truncated_header.jpg", Cut(colour, SegmentBody(colour, 0xC0)));
    Write(folder, "truncated_scan.jpg", Cut(colour, (ScanDataStart(colour) + colour.size()) / 2));
    Write(folder, "corrupt_huffman_data.jpg", WithBadHuffmanCodes(colour));
    Write(folder, "corrupt_huffman_table.jpg", WithBogusHuffmanTable(colour));
    Write(folder, "too_wide.jpg", WithFrameSize(colour, 16385, 8));
    Write(folder, "too_tall.jpg", WithFrameSize(colour, 16, 20000));
    Write(folder, "claims_16384_square.jpg", WithFrameSize(colour, 16384, 16384));
    Write(folder, "cmyk.jpg", SmallCmykJpeg());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
