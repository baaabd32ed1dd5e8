#pragma once
// PNG files written through libpng, their pixels compressed by ISA-L's
// deflate, whole or not at all (atomic_file.h), with libpng's own error text
// in the failure instead of on the terminal. A picture is compressed in
// stripes of rows on both cores.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "export/ordered_blocks.h"

namespace exporting {

enum class PngColour { Grey, Rgb, Rgba };

struct PngLayout {
  int Width = 0;
  int Height = 0;
  int BitDepth = 8;  // 8 or 16; 16-bit samples are big-endian, as PNG stores them
  PngColour Colour = PngColour::Rgb;
};

// Bytes of one row of the layout: Width x channels x BitDepth / 8.
std::size_t PngRowBytes(const PngLayout& layout);

// Fills rows first .. first + count - 1 of a picture (row 0 is the top), each
// PngRowBytes bytes with the channels in the order of their names, one after
// the other into rows. It runs on two threads at once for different rows, so
// it may only read data that nothing changes meanwhile.
using PngRowsFiller = std::function<void(int first, int count, std::uint8_t* rows)>;

// Writes a non-interlaced PNG of the layout into file, leaving the commit to
// the caller. The picture is compressed in stripes of rows, formed on both
// cores; the engine's yield hook runs after each stripe (and may throw to
// cancel). The stripes depend on the layout alone, so the file's bytes depend
// on nothing but the pixels. Throws WriteError "cannot write <path>:
// <reason>", the reason being libpng's message or the system's (a full disk);
// an exception from fill is passed on.
void WritePng(AtomicFile& file, const PngLayout& layout, const PngRowsFiller& fill);

// WritePng into path, committed: a failure leaves no file.
void WritePngFile(const std::string& path, const PngLayout& layout, const PngRowsFiller& fill);

// The same PNG as WritePngFile writes, as bytes in memory: for a file that
// embeds a picture, or one picture written as several files. With
// BlockSharing::ThisThreadOnly it is compressed on the calling thread alone
// and never yields, so it may run on a helper thread. A failure throws
// WriteError naming name; an exception from fill is passed on.
std::vector<std::uint8_t> EncodePng(const std::string& name, const PngLayout& layout, const PngRowsFiller& fill,
                                    BlockSharing sharing = BlockSharing::BothCores);

}  // namespace exporting
